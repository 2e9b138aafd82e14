/*
 * Builds sort keys, sorts by them and keeps a sorted list in blocks under directories of block
 * starts and last items. Items arrive through adopt(), directly or from a deferred build that the
 * readers and editors trigger through settle(). Insert and erase copy a borrowed block before
 * changing it, then bring the starts, the last items and the lead index back in step. version_
 * ties these together: a change of items raises it, which ends the uniform shortcuts and makes a
 * lead index stale unless it is shifted along.
 */
#include "core/order_list.h"

#include <algorithm>
#include <cstring>

namespace zolvik {

// "ab" gives 0x6162000000000002: the bytes fill the key from the top and the length sits in the
// lowest byte. The length makes "a" sort before "a" followed by a zero byte, whose padded bytes
// are the same.
uint64_t InlineKey(std::string_view text) {
  uint64_t key = std::min<size_t>(text.size(), 8);
  const size_t n = std::min<size_t>(text.size(), 7);
  // The cast to unsigned char keeps bytes of 0x80 and above from being sign-extended, which would
  // set all the bits above them.
  for (size_t i = 0; i < n; ++i) {
    key |= uint64_t{static_cast<unsigned char>(text[i])} << (56 - 8 * i);
  }
  return key;
}

// Sorts by one byte at a time, lowest first. Each pass keeps the sequence of equal bytes, so the
// order made by the lower bytes survives under the higher ones.
void StableSortByKey(std::vector<KeyedItem>& items) {
  std::vector<KeyedItem> buffer(items.size());
  for (int shift = 0; shift < 64; shift += 8) {
    size_t counts[257] = {};
    for (const KeyedItem& item : items) ++counts[((item.key >> shift) & 0xFF) + 1];
    // A byte that all keys share orders nothing.
    if (items.empty() || counts[((items[0].key >> shift) & 0xFF) + 1] == items.size()) continue;
    // Counts were stored one slot up, so the running sum leaves in counts[b] the first place for
    // byte b. Bytes 5, 3, 5 give counts[3] = 0 and counts[5] = 1: the 3 goes to place 0, the fives
    // to 1 and 2.
    for (int b = 1; b < 257; ++b) counts[b] += counts[b - 1];
    for (const KeyedItem& item : items) buffer[counts[(item.key >> shift) & 0xFF]++] = item;
    items.swap(buffer);
  }
}

OrderList::OrderList() = default;
OrderList::~OrderList() = default;
OrderList::OrderList(OrderList&&) noexcept = default;
OrderList& OrderList::operator=(OrderList&&) noexcept = default;

void OrderList::deferBuild(size_t count, std::function<void()> build) {
  // Must come first, since clear() resets both the build and the size set below.
  clear();
  build_ = std::move(build);
  size_ = count;
}

void OrderList::runBuild() {
  // The function is moved out before it runs: adopt() calls clear(), which resets build_ and would
  // otherwise destroy the function while it is running. With build_ empty, settle() also doesn't
  // start it a second time.
  const std::function<void()> build = std::move(build_);
  build_ = nullptr;
  build();
}

void OrderList::adopt(const uint32_t* entries, const uint64_t* keys, const uint64_t* payloads,
                      size_t count) {
  clear();
  version_ += 1;
  // Rounds up: 600 items make three blocks of 256, 256 and 88.
  blocks_.reserve((count + kBlockItems - 1) / kBlockItems);
  for (size_t start = 0; start < count; start += kBlockItems) {
    Block block;
    block.entries = entries + start;
    block.keys = keys + start;
    block.payloads = payloads + start;
    block.count = static_cast<uint32_t>(std::min<size_t>(kBlockItems, count - start));
    blocks_.push_back(std::move(block));
  }
  size_ = count;
  last_keys_.assign(blocks_.size(), 0);
  last_entries_.assign(blocks_.size(), 0);
  // The group arrays are still empty here, so noteLast fills only the per-block arrays;
  // rebuildCounts then makes the groups from them.
  for (size_t i = 0; i < blocks_.size(); ++i) noteLast(i);
  rebuildCounts();
  // Set after the last change of version_, so that uniform() holds until the next insert, erase or
  // clear.
  uniform_version_ = version_;
  flat_entries_ = entries;
  flat_keys_ = keys;
  // Made here, with the list, rather than by the first lookup after a load or an import, which
  // the user would feel (a pass over every key: milliseconds at ten million items).
  if (size_ >= kLeadIndexItems) buildLeadIndex();
}

void OrderList::clear() {
  build_ = nullptr;
  blocks_.clear();
  last_keys_.clear();
  last_entries_.clear();
  group_last_keys_.clear();
  group_last_entries_.clear();
  starts_.assign(1, 0);
  size_ = 0;
  // Makes the lead index stale and ends uniform(), so the old flat arrays are no longer read.
  version_ += 1;
  hint_valid_ = false;
}

void OrderList::rebuildCounts() {
  const size_t n = blocks_.size();
  starts_.assign(n + 1, 0);
  for (size_t i = 0; i < n; ++i) starts_[i + 1] = starts_[i] + blocks_[i].count;
  // Blocks may have been added or removed, so the remembered index may now name another block or
  // none.
  hint_valid_ = false;
  rebuildGroups();
}

void OrderList::rebuildGroups() {
  const size_t groups = (blocks_.size() + kGroupBlocks - 1) / kGroupBlocks;
  group_last_keys_.resize(groups);
  group_last_entries_.resize(groups);
  for (size_t g = 0; g < groups; ++g) {
    // With 130 blocks the three groups end at blocks 63, 127 and 129.
    const size_t last = std::min(blocks_.size(), (g + 1) * kGroupBlocks) - 1;
    group_last_keys_[g] = last_keys_[last];
    group_last_entries_[g] = last_entries_[last];
  }
}

void OrderList::addCount(size_t block, int64_t delta) {
  const auto d = static_cast<uint32_t>(delta);  // wraps for a negative delta, as intended
  // The block's own start stays; the final element, the total, moves too.
  for (size_t i = block + 1; i < starts_.size(); ++i) starts_[i] += d;
}

// In a uniform list rank 600 is in block 2, which starts at 512. Otherwise the starts decide: with
// {0, 256, 600}, rank 300 falls in block 1.
OrderList::Position OrderList::locate(size_t rank) const {
  if (uniform()) {
    const size_t block = rank / kBlockItems;
    return {block, block * kBlockItems};
  }
  if (hint_valid_) {
    // Consecutive walks stay in the same block or step to a neighbour.
    const size_t h = hint_block_;
    if (rank >= starts_[h] && rank < starts_[h + 1]) return {h, starts_[h]};
    if (h + 1 < blocks_.size() && rank >= starts_[h + 1] && rank < starts_[h + 2]) {
      hint_block_ = h + 1;
      return {h + 1, starts_[h + 1]};
    }
    if (h > 0 && rank < starts_[h] && rank >= starts_[h - 1]) {
      hint_block_ = h - 1;
      return {h - 1, starts_[h - 1]};
    }
  }
  // The last block whose start is not past the rank (empty blocks are passed over).
  const size_t block =
      static_cast<size_t>(std::upper_bound(starts_.begin() + 1, starts_.end(), rank) -
                          starts_.begin()) - 1;
  hint_block_ = block;
  hint_valid_ = true;
  return {block, starts_[block]};
}

uint32_t OrderList::entryAt(size_t rank) const {
  settle();
  if (uniform()) return flat_entries_[rank];
  const Position p = locate(rank);
  return blocks_[p.block].entries[rank - p.start];
}

uint64_t OrderList::keyAt(size_t rank) const {
  settle();
  if (uniform()) return flat_keys_[rank];
  const Position p = locate(rank);
  return blocks_[p.block].keys[rank - p.start];
}

void OrderList::prefetchPayload(size_t rank) const {
  settle();
  // Goes through the block even in a uniform list, because a changed payload lies in the block's
  // own copy and not in the adopted array.
  const Position p = locate(rank);
  Prefetch(blocks_[p.block].payloads + (rank - p.start));
}

void OrderList::setPayload(size_t rank, uint64_t payload) {
  settle();
  const Position p = locate(rank);
  Block& block = blocks_[p.block];
  // version_ stays as it is: entries and keys don't change, so the flat arrays and the lead index
  // remain right.
  own(block).payloads[rank - p.start] = payload;
}

void OrderList::noteLast(size_t index) {
  const Block& block = blocks_[index];
  if (block.count == 0) return;
  last_entries_[index] = block.entries[block.count - 1];
  last_keys_[index] = block.keys[block.count - 1];
  // Only the last block of a group, or of the list, is mirrored in the group arrays. After a split
  // the group may not exist yet; rebuildCounts adds it.
  if ((index + 1) % kGroupBlocks == 0 || index + 1 == blocks_.size()) {
    const size_t group = index / kGroupBlocks;
    if (group < group_last_keys_.size()) {
      group_last_keys_[group] = last_keys_[index];
      group_last_entries_[group] = last_entries_[index];
    }
  }
}

OrderList::OwnedItems& OrderList::own(Block& block) {
  if (!block.owned) {
    std::unique_ptr<OwnedItems> items(new OwnedItems);  // left uninitialised: filled below
    if (block.count > 0) {
      std::memcpy(items->entries, block.entries, block.count * sizeof(uint32_t));
      std::memcpy(items->keys, block.keys, block.count * sizeof(uint64_t));
      std::memcpy(items->payloads, block.payloads, block.count * sizeof(uint64_t));
    }
    block.owned = std::move(items);
    // The pointers lead into the heap copy, so they stay valid when the vector moves the Block
    // itself.
    block.entries = block.owned->entries;
    block.keys = block.owned->keys;
    block.payloads = block.owned->payloads;
  }
  return *block.owned;
}

void OrderList::insert(size_t rank, uint32_t entry, uint64_t key, uint64_t payload) {
  settle();
  // Read before version_ is raised, after which the index would look stale.
  const bool lead_current = leadIndexCurrent();
  version_ += 1;
  // The items of every later two-byte value move one rank on; kept up here so that the lookup
  // after a word is added does not make the whole index again.
  if (lead_current) shiftLeadIndex(key, 1);
  if (blocks_.empty()) {
    Block block;
    own(block);
    blocks_.push_back(std::move(block));
    last_keys_.push_back(0);
    last_entries_.push_back(0);
    rebuildCounts();
  }
  size_t index;
  size_t offset;
  // An append can't use locate, which needs a rank below size(). A rank on a block boundary goes
  // to the front of the later block.
  if (rank >= size_) {
    index = blocks_.size() - 1;
    offset = blocks_[index].count;
  } else {
    const Position p = locate(rank);
    index = p.block;
    offset = rank - p.start;
  }
  Block& block = blocks_[index];
  OwnedItems& items = own(block);
  // There is room for one more, since a block is split as soon as it reaches its capacity.
  const size_t tail = block.count - offset;
  std::memmove(items.entries + offset + 1, items.entries + offset, tail * sizeof(uint32_t));
  std::memmove(items.keys + offset + 1, items.keys + offset, tail * sizeof(uint64_t));
  std::memmove(items.payloads + offset + 1, items.payloads + offset, tail * sizeof(uint64_t));
  items.entries[offset] = entry;
  items.keys[offset] = key;
  items.payloads[offset] = payload;
  block.count += 1;
  size_ += 1;
  if (offset + 1 == block.count) noteLast(index);  // only an item put last changes the last item

  if (block.count < kBlockCapacity) {
    addCount(index, 1);
    return;
  }
  // Split the full block in two halves so that later inserts find room again.
  Block upper;
  OwnedItems& upper_items = own(upper);
  // 512 items split into 256 and 256.
  const uint32_t keep = block.count / 2;
  const uint32_t moved = block.count - keep;
  std::memcpy(upper_items.entries, items.entries + keep, moved * sizeof(uint32_t));
  std::memcpy(upper_items.keys, items.keys + keep, moved * sizeof(uint64_t));
  std::memcpy(upper_items.payloads, items.payloads + keep, moved * sizeof(uint64_t));
  upper.count = moved;
  block.count = keep;
  const auto after = static_cast<std::ptrdiff_t>(index) + 1;
  // This may move the blocks, so `block` must not be used afterwards; both counts are therefore
  // set above.
  blocks_.insert(blocks_.begin() + after, std::move(upper));
  last_keys_.insert(last_keys_.begin() + after, 0);
  last_entries_.insert(last_entries_.begin() + after, 0);
  noteLast(index);
  noteLast(index + 1);
  rebuildCounts();
}

void OrderList::erase(size_t rank) {
  settle();
  const bool lead_current = leadIndexCurrent();
  version_ += 1;
  const Position p = locate(rank);
  Block& block = blocks_[p.block];
  const size_t offset = rank - p.start;
  // The key has to be read before the items below are moved over it.
  if (lead_current) shiftLeadIndex(block.keys[offset], -1);
  OwnedItems& items = own(block);
  const size_t tail = block.count - offset - 1;
  std::memmove(items.entries + offset, items.entries + offset + 1, tail * sizeof(uint32_t));
  std::memmove(items.keys + offset, items.keys + offset + 1, tail * sizeof(uint64_t));
  std::memmove(items.payloads + offset, items.payloads + offset + 1, tail * sizeof(uint64_t));
  block.count -= 1;
  size_ -= 1;
  // An emptied block is removed, since the searches compare against each block's last item and it
  // has none.
  if (block.count == 0) {
    const auto at = static_cast<std::ptrdiff_t>(p.block);
    blocks_.erase(blocks_.begin() + at);
    last_keys_.erase(last_keys_.begin() + at);
    last_entries_.erase(last_entries_.begin() + at);
    rebuildCounts();
  } else {
    // The count is already reduced, so equality means that the last item was the one removed.
    if (offset == block.count) noteLast(p.block);
    addCount(p.block, -1);
  }
}

std::optional<std::pair<size_t, size_t>> OrderList::rangeOfLeadingBytes(uint32_t low,
                                                                        uint32_t high) const {
  settle();
  if (size_ < kLeadIndexItems) return std::nullopt;
  if (!leadIndexCurrent()) buildLeadIndex();
  low = std::min<uint32_t>(low, 0x10000);
  // A `high` below `low` becomes `low`, giving an empty range. The prefix "a" is asked for as
  // 0x6100 to 0x6200.
  high = std::clamp<uint32_t>(high, low, 0x10000);
  return std::make_pair(size_t{lead_index_[low]}, size_t{lead_index_[high]});
}

void OrderList::buildLeadIndex() const {
  lead_index_.resize(0x10001);
  uint32_t next = 0;  // the first value whose rank is not known yet
  uint32_t rank = 0;
  forEachBlock([&](const uint32_t*, const uint64_t* keys, size_t count) {
    for (size_t i = 0; i < count; ++i, ++rank) {
      // Leading values 5, 5, 9 give rank 0 for values up to 5, rank 2 for 6 to 9 and rank 3 above.
      // A value smaller than an earlier one writes nothing, so the ranks never fall.
      const auto lead = static_cast<uint32_t>(keys[i] >> 48);
      while (next <= lead) lead_index_[next++] = rank;
    }
  });
  while (next <= 0x10000) lead_index_[next++] = rank;
  lead_version_ = version_;
}

// An element counts the items whose leading value is below its own, so an item affects only the
// elements above its value. The caller raises version_ first, because the index is stamped with it
// at the end.
void OrderList::shiftLeadIndex(uint64_t key, int delta) {
  const auto lead = static_cast<uint32_t>(key >> 48);
  if (delta > 0) {
    for (uint32_t v = lead + 1; v <= 0x10000; ++v) lead_index_[v] += 1;
  } else {
    // Never below 0, so that the ranks stay within the list also when a damaged file's items are
    // out of order.
    for (uint32_t v = lead + 1; v <= 0x10000; ++v) lead_index_[v] -= lead_index_[v] > 0 ? 1 : 0;
  }
  lead_version_ = version_;
}

// Reads the entries block by block; if an entry occurs twice, the lower rank is returned.
size_t OrderList::findEntry(uint32_t entry) const {
  settle();
  size_t start = 0;
  for (const Block& block : blocks_) {
    for (uint32_t i = 0; i < block.count; ++i) {
      if (block.entries[i] == entry) return start + i;
    }
    start += block.count;
  }
  return size_;
}

}  // namespace zolvik
