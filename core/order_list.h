#ifndef ZOLVIK_CORE_ORDER_LIST_H_
#define ZOLVIK_CORE_ORDER_LIST_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace zolvik {

// The inline key of an entry in an order: its first 7 bytes, big-endian, padded with zero bytes,
// then its length capped at 8 in the lowest byte (a null value has key 0, as the empty text). If
// the inline keys of two texts differ they order the texts the same way; equal keys with a length
// byte of 1..7 mean equal texts; otherwise the texts themselves decide.
uint64_t InlineKey(std::string_view text);

// One sort order of a table: entry numbers in sorted sequence, each with its inline key. Held in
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
  void adopt(const uint32_t* entries, const uint64_t* keys, size_t count);
  void clear();

  size_t size() const { return size_; }
  uint32_t entryAt(size_t rank) const;  // rank < size()
  uint64_t keyAt(size_t rank) const;

  // The first rank whose item does not satisfy `before` (size() when all do).
  template <typename Before>
  size_t partitionPoint(Before before) const;

  void insert(size_t rank, uint32_t entry, uint64_t key);  // rank <= size()
  void erase(size_t rank);                                 // rank < size()

  // Calls visit(entries, keys, count) for each block in order.
  template <typename Visit>
  void forEachBlock(Visit visit) const;

  // A linear search for an entry; size() when absent. For lists whose items are out of order.
  size_t findEntry(uint32_t entry) const;

 private:
  static constexpr uint32_t kBlockItems = 256;     // items per block as adopted and after a split
  static constexpr uint32_t kBlockCapacity = 512;  // a block reaching this is split in two

  struct OwnedItems {
    uint32_t entries[kBlockCapacity];
    uint64_t keys[kBlockCapacity];
  };
  struct Block {
    const uint32_t* entries = nullptr;
    const uint64_t* keys = nullptr;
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
  size_t blockStart(size_t block) const;

  std::vector<Block> blocks_;
  // The last item of each block, in dense arrays so that finding a block touches no block.
  std::vector<uint64_t> last_keys_;
  std::vector<uint32_t> last_entries_;
  // Fenwick tree over the block counts: cumulative counts and rank lookup in O(log blocks).
  std::vector<size_t> tree_;
  size_t size_ = 0;
  // The last block located, so that a walk through consecutive ranks costs no tree search.
  mutable size_t hint_block_ = 0;
  mutable size_t hint_start_ = 0;
  mutable bool hint_valid_ = false;
};

template <typename Before>
size_t OrderList::partitionPoint(Before before) const {
  // The block holding the answer is the first whose last item is not `before`.
  size_t lo = 0;
  size_t hi = blocks_.size();
  while (lo < hi) {
    const size_t mid = lo + (hi - lo) / 2;
    if (before(last_entries_[mid], last_keys_[mid])) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  if (lo == blocks_.size()) return size_;
  const Block& block = blocks_[lo];
  uint32_t first = 0;
  uint32_t last = block.count;
  while (first < last) {
    const uint32_t mid = first + (last - first) / 2;
    if (before(block.entries[mid], block.keys[mid])) {
      first = mid + 1;
    } else {
      last = mid;
    }
  }
  return blockStart(lo) + first;
}

template <typename Visit>
void OrderList::forEachBlock(Visit visit) const {
  for (const Block& block : blocks_) visit(block.entries, block.keys, size_t{block.count});
}

}  // namespace zolvik

#endif  // ZOLVIK_CORE_ORDER_LIST_H_
