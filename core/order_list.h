#ifndef ZOLVIK_CORE_ORDER_LIST_H_
#define ZOLVIK_CORE_ORDER_LIST_H_

#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace zolvik {

// The inline key of an entry in an order: its first 7 bytes, big-endian, padded with zero bytes,
// then its length capped at 8 in the lowest byte (a null value has key 0, as the empty text). If
// the inline keys of two texts differ they order the texts the same way; equal keys with a length
// byte of 1..7 mean equal texts; otherwise the texts themselves decide.
uint64_t InlineKey(std::string_view text);

// An item to sort by an inline key, with a number of the caller's (an entry, an index).
struct KeyedItem {
  uint64_t key;
  uint32_t id;
};
// Sorts items by key, keeping the given sequence among equal keys (a radix sort: no comparisons,
// so many items cost a few passes over them).
void StableSortByKey(std::vector<KeyedItem>& items);

// One sort order of a table: entry numbers in sorted sequence, each with its inline key and a
// 64-bit payload of the caller's that travels with the item (the table keeps there where the
// entry's translation lies, so that a run of equal words finds its translations beside it). Held in
// blocks of a few hundred items under a small directory with cumulative counts, so that insert and
// erase touch one block and finding the item at a rank is logarithmic, never a shift of the whole
// order. Blocks may at first point into arrays owned elsewhere (a loaded file, used in place); a
// block is copied into its own storage the first time it changes.
//
// The list knows nothing of the texts: searches take a predicate on (entry, inline key) that must
// be true for a leading part of the items and false for the rest. Given items in some other
// sequence (a damaged but well-formed file) searches still answer a rank within bounds.
class OrderList {
 public:
  OrderList();
  ~OrderList();
  OrderList(OrderList&&) noexcept;
  OrderList& operator=(OrderList&&) noexcept;

  // Replaces the items with `count` items from external arrays, which must outlive the list or the
  // next adopt/clear. Nothing is copied.
  void adopt(const uint32_t* entries, const uint64_t* keys, const uint64_t* payloads,
             size_t count);
  void clear();
  // Leaves the `count` items to be made by `build` (which must adopt() them) when anything but
  // size() is first asked of the list, so that an order nobody reads costs nothing. The caller
  // keeps whatever `build` reads unchanged until then; every change of an entry reads the list
  // first, which makes it.
  void deferBuild(size_t count, std::function<void()> build);

  size_t size() const { return size_; }
  uint32_t entryAt(size_t rank) const;  // rank < size()
  uint64_t keyAt(size_t rank) const;
  // Starts fetching the payload at a rank, without waiting for it; rank < size().
  void prefetchPayload(size_t rank) const;
  void setPayload(size_t rank, uint64_t payload);  // rank < size()

  // The first rank whose item does not satisfy `before` (size() when all do).
  template <typename Before>
  size_t partitionPoint(Before before) const;
  // The same among the ranks [from, to) only: the first of them whose item does not satisfy
  // `before`, `to` when all do. Costs the logarithm of the range, not of the list.
  template <typename Before>
  size_t partitionPoint(Before before, size_t from, size_t to) const;
  // partitionPoint of several lists at once: ranks[i] = lists[i]->partitionPoint(befores[i]). The
  // steps of the searches are interleaved so that their cache misses overlap.
  template <typename Before>
  static void partitionPoints(size_t n, const OrderList* const* lists, const Before* befores,
                              size_t* ranks);

  void insert(size_t rank, uint32_t entry, uint64_t key, uint64_t payload);  // rank <= size()
  void erase(size_t rank);                                 // rank < size()

  // The ranks [first, last) of the items whose inline key's first two bytes, read as one number,
  // lie in [low, high) (high at most 0x10000). Answered from the first rank of every two-byte
  // value, kept for lists of kLeadIndexItems items or more: made with the list when it is adopted,
  // kept up by insert and erase, and made again by one pass over the keys at the first call after
  // any other change; nullopt for smaller lists. A view of a one- or
  // two-character prefix, which every lookup narrows to first, is then one read, not two searches.
  std::optional<std::pair<size_t, size_t>> rangeOfLeadingBytes(uint32_t low, uint32_t high) const;

  // Calls visit(entries, keys, count) for each block in order.
  template <typename Visit>
  void forEachBlock(Visit visit) const;
  // Calls visit(entries, keys, payloads, count) for each block in order.
  template <typename Visit>
  void forEachBlockWithPayloads(Visit visit) const;
  // Calls visit(entries, keys, payloads, count) for the items of the ranks [from, to), a block's
  // part at a time.
  template <typename Visit>
  void forEachInRange(size_t from, size_t to, Visit visit) const;

  // A linear search for an entry; size() when absent. For lists whose items are out of order.
  size_t findEntry(uint32_t entry) const;

  // Starts fetching the list's own members that a search and a range of leading bytes read, so
  // that a caller about to search can overlap their cache misses with other work.
  void prefetchMembers() const;

 private:
  static constexpr uint32_t kBlockItems = 256;     // items per block as adopted and after a split
  static constexpr uint32_t kBlockCapacity = 512;  // a block reaching this is split in two

  struct OwnedItems {
    uint32_t entries[kBlockCapacity];
    uint64_t keys[kBlockCapacity];
    uint64_t payloads[kBlockCapacity];
  };
  struct Block {
    const uint32_t* entries = nullptr;
    const uint64_t* keys = nullptr;
    const uint64_t* payloads = nullptr;
    uint32_t count = 0;
    std::unique_ptr<OwnedItems> owned;  // set once the block has its own copy
  };
  struct Position {
    size_t block;
    size_t start;  // rank of the block's first item
  };

  Position locate(size_t rank) const;  // rank < size()
  OwnedItems& own(Block& block);
  void noteLast(size_t block);
  void rebuildCounts();
  void addCount(size_t block, int64_t delta);
  size_t blockStart(size_t block) const {
    return uniform() ? block * kBlockItems : starts_[block];
  }
  // Whether the blocks are as adopted, all of kBlockItems but the last: then a rank's block is a
  // division away, with no search in (and no cache miss on) the block starts.
  bool uniform() const { return uniform_version_ == version_; }
  // The first block in [lo, hi) whose last item does not satisfy `before`; hi when all do.
  template <typename Before>
  size_t findBlock(const Before& before, size_t lo, size_t hi) const;
  // The first offset in [first, last) of a block whose item does not satisfy `before`.
  template <typename Before>
  uint32_t searchBlock(const Before& before, const Block& block, uint32_t first,
                       uint32_t last) const {
    return searchItems(before, block.entries, block.keys, first, last);
  }
  // The same over a block's arrays; in a uniform list they are found without reading the block.
  template <typename Before>
  uint32_t searchItems(const Before& before, const uint32_t* entries, const uint64_t* keys,
                       uint32_t first, uint32_t last) const;

  // Makes the items of a deferred build. Asked for by const readers too: the list is the same
  // before and after, only made.
  void settle() const {
    if (build_) const_cast<OrderList*>(this)->runBuild();
  }
  void runBuild();
  std::function<void()> build_;

  static constexpr size_t kLeadIndexItems = 4096;
  void buildLeadIndex() const;
  bool leadIndexCurrent() const { return !lead_index_.empty() && lead_version_ == version_; }
  // After an insert (+1) or erase (-1) of an item with `key`, with version_ already counted:
  // the first ranks of the two-byte values above the item's move with it.
  void shiftLeadIndex(uint64_t key, int delta);

  std::vector<Block> blocks_;
  // Counts the changes of the items, so that the lead index knows when it is out of date.
  uint64_t version_ = 0;
  uint64_t uniform_version_ = ~uint64_t{0};  // the version that adopt() left
  // The arrays adopt() was given: while the list is uniform they hold its entries and keys in
  // sequence (a block copied on its own since holds the same), so a rank is one read away.
  const uint32_t* flat_entries_ = nullptr;
  const uint64_t* flat_keys_ = nullptr;
  // lead_index_[v]: the first rank whose key's first two bytes are v or more (65537 ranks), made
  // for version lead_version_.
  mutable std::vector<uint32_t> lead_index_;
  mutable uint64_t lead_version_ = 0;
  // The last item of each block, in dense arrays so that finding a block touches no block.
  std::vector<uint64_t> last_keys_;
  std::vector<uint32_t> last_entries_;
  // The last item of every kGroupBlocks-th block (and of the last block): a search of the whole
  // list first finds its group here, in a few cache lines, and then reads one group's part of
  // the arrays above instead of bisecting all of them.
  static constexpr size_t kGroupBlocks = 64;
  std::vector<uint64_t> group_last_keys_;
  std::vector<uint32_t> group_last_entries_;
  void rebuildGroups();
  // The rank of each block's first item, and size() at the end: a search that ends in a block
  // knows its rank with one read. An insert or erase adds to the entries after its block, a few
  // thousand at a million items, which costs less than one cache miss of a tree would.
  std::vector<uint32_t> starts_ = {0};
  size_t size_ = 0;
  // The last block located, so that a walk through consecutive ranks costs no search.
  mutable size_t hint_block_ = 0;
  mutable bool hint_valid_ = false;
};

inline void Prefetch(const void* address) {
#if defined(__GNUC__)
  __builtin_prefetch(address);
#else
  (void)address;
#endif
}

inline void OrderList::prefetchMembers() const {
  // The members span two cache lines from the list's start.
  const char* start = reinterpret_cast<const char*>(this);
  Prefetch(start);
  Prefetch(start + std::min<size_t>(64, sizeof(OrderList) - 1));
}

template <typename Before>
size_t OrderList::findBlock(const Before& before, size_t lo, size_t hi) const {
  while (lo < hi) {
    const size_t mid = lo + (hi - lo) / 2;
    // The directory is often not in cache: fetch what either next step reads, so that the misses
    // of consecutive steps overlap.
    Prefetch(last_keys_.data() + lo + (mid - lo) / 2);
    Prefetch(last_keys_.data() + mid + 1 + (hi - mid - 1) / 2);
    if (before(last_entries_[mid], last_keys_[mid])) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return lo;
}

template <typename Before>
uint32_t OrderList::searchItems(const Before& before, const uint32_t* entries,
                                const uint64_t* keys, uint32_t first, uint32_t last) const {
  while (first < last) {
    const uint32_t mid = first + (last - first) / 2;
    Prefetch(keys + first + (mid - first) / 2);
    Prefetch(keys + mid + 1 + (last - mid - 1) / 2);
    if (before(entries[mid], keys[mid])) {
      first = mid + 1;
    } else {
      last = mid;
    }
  }
  return first;
}

template <typename Before>
size_t OrderList::partitionPoint(Before before) const {
  settle();
  // The block holding the answer is the first whose last item is not `before`; its group is the
  // first group whose last item is not.
  size_t lo = 0;
  size_t hi = group_last_keys_.size();
  while (lo < hi) {
    const size_t mid = lo + (hi - lo) / 2;
    if (before(group_last_entries_[mid], group_last_keys_[mid])) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  if (lo == group_last_keys_.size()) return size_;
  const size_t group_end = std::min(blocks_.size(), (lo + 1) * kGroupBlocks) - 1;
  const size_t index = findBlock(before, lo * kGroupBlocks, group_end);
  const Block& block = blocks_[index];
  // The next locate is most likely near the answer.
  hint_block_ = index;
  hint_valid_ = true;
  return blockStart(index) + searchBlock(before, block, 0, block.count);
}

template <typename Before>
size_t OrderList::partitionPoint(Before before, size_t from, size_t to) const {
  settle();
  to = to < size_ ? to : size_;
  if (from >= to) return to;
  const size_t first_block = locate(from).block;
  size_t end_block = first_block;  // the block holding rank to - 1
  if (uniform()) {
    end_block = (to - 1) / kBlockItems;
  } else if (to > starts_[first_block + 1]) {
    // Ranges of one search are mostly short: gallop from the first block, then bisect.
    size_t step = 1;
    size_t lo = first_block + 1;
    size_t hi = lo;
    while (hi < blocks_.size() && starts_[hi + 1] < to) {
      lo = hi + 1;
      hi = std::min(blocks_.size() - 1, hi + step);
      step *= 2;
    }
    while (lo < hi) {  // the first block in [lo, hi] that ends at or after `to`
      const size_t mid = lo + (hi - lo) / 2;
      if (starts_[mid + 1] < to) {
        lo = mid + 1;
      } else {
        hi = mid;
      }
    }
    end_block = lo;
  }
  const size_t index = findBlock(before, first_block, end_block);
  hint_block_ = index;
  hint_valid_ = true;
  const size_t start = blockStart(index);
  const uint32_t first = index == first_block ? static_cast<uint32_t>(from - start) : 0;
  if (uniform()) {
    // The block's items lie in the adopted arrays: one read less before the search starts.
    const uint32_t last = index == end_block
                              ? static_cast<uint32_t>(to - start)
                              : static_cast<uint32_t>(std::min<size_t>(kBlockItems, size_ - start));
    return start + searchItems(before, flat_entries_ + start, flat_keys_ + start, first, last);
  }
  const Block& block = blocks_[index];
  const uint32_t last =
      index == end_block ? static_cast<uint32_t>(to - start) : block.count;
  return start + searchBlock(before, block, first, last);
}

template <typename Before>
void OrderList::partitionPoints(size_t n, const OrderList* const* lists, const Before* befores,
                                size_t* ranks) {
  struct Search {
    size_t block;
    uint32_t first;
    uint32_t last;
  };
  // Tables have few fields; more than that costs one allocation.
  Search few[4];
  std::vector<Search> many(n > 4 ? n : 0);
  Search* searches = n > 4 ? many.data() : few;
  size_t active = 0;
  for (size_t i = 0; i < n; ++i) {
    const OrderList& list = *lists[i];
    list.settle();
    size_t lo = 0;
    size_t hi = list.blocks_.size();
    while (lo < hi) {
      const size_t mid = lo + (hi - lo) / 2;
      if (befores[i](list.last_entries_[mid], list.last_keys_[mid])) {
        lo = mid + 1;
      } else {
        hi = mid;
      }
    }
    searches[i] = {lo, 0, lo == list.blocks_.size() ? 0 : list.blocks_[lo].count};
    if (searches[i].first < searches[i].last) ++active;
  }
  while (active > 0) {
    active = 0;
    for (size_t i = 0; i < n; ++i) {
      Search& search = searches[i];
      if (search.first >= search.last) continue;
      const Block& block = lists[i]->blocks_[search.block];
      const uint32_t mid = search.first + (search.last - search.first) / 2;
      Prefetch(block.keys + search.first + (mid - search.first) / 2);
      Prefetch(block.keys + mid + 1 + (search.last - mid - 1) / 2);
      if (befores[i](block.entries[mid], block.keys[mid])) {
        search.first = mid + 1;
      } else {
        search.last = mid;
      }
      if (search.first < search.last) ++active;
    }
  }
  for (size_t i = 0; i < n; ++i) {
    const OrderList& list = *lists[i];
    ranks[i] = searches[i].block == list.blocks_.size()
                   ? list.size_
                   : list.blockStart(searches[i].block) + searches[i].first;
  }
}

template <typename Visit>
void OrderList::forEachBlock(Visit visit) const {
  settle();
  for (const Block& block : blocks_) visit(block.entries, block.keys, size_t{block.count});
}

template <typename Visit>
void OrderList::forEachBlockWithPayloads(Visit visit) const {
  settle();
  for (const Block& block : blocks_) {
    visit(block.entries, block.keys, block.payloads, size_t{block.count});
  }
}

template <typename Visit>
void OrderList::forEachInRange(size_t from, size_t to, Visit visit) const {
  settle();
  to = std::min(to, size_);
  if (from >= to) return;
  const Position start = locate(from);
  size_t block = start.block;
  size_t offset = from - start.start;
  for (size_t left = to - from; left > 0; ++block, offset = 0) {
    const Block& items = blocks_[block];
    const size_t n = std::min<size_t>(items.count - offset, left);
    visit(items.entries + offset, items.keys + offset, items.payloads + offset, n);
    left -= n;
  }
}

}  // namespace zolvik

#endif  // ZOLVIK_CORE_ORDER_LIST_H_
