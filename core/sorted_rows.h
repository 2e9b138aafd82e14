#ifndef ZOLVIK_CORE_SORTED_ROWS_H_
#define ZOLVIK_CORE_SORTED_ROWS_H_

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "core/table.h"

namespace zolvik {

// A read-only handle on the rows of a table's view, for the searches that rely on the view being
// sorted by the current order's field (the lookup, the import's merge). It reads the view as it
// is at each call, changes nothing and tells nobody; it is valid while its table lives. Rows are
// the view's entries in view order, 0-based; a closed table has none. A text it gives is valid
// until the table next changes (post, delete, load, close).
class SortedRows {
 public:
  explicit SortedRows(const Table& table);

  int64_t size() const;  // the rows of the view
  // The field that orders the view, or -1 without a current order (or while closed).
  int field() const;
  // The row's field; nullopt when null, or outside the view or the fields.
  std::optional<std::string_view> valueAt(int64_t row, int field_index) const;
  // With a current order: the InlineKey (order_list.h) of the row's ordering field, as the order
  // holds it, so a walk along the view can compare most texts without reading them (a null value
  // has the key of the empty text). 0 without a current order or outside the view.
  uint64_t keyAt(int64_t row) const;
  // With a current order: the rows in [from, to) whose ordering field begins with prefix
  // (byte-exact), as [begin, end). Rows of a view are sorted by the ordering field, so this is a
  // binary search. Null fields sort before every text.
  std::pair<int64_t, int64_t> withPrefix(std::string_view prefix, int64_t from, int64_t to) const;
  // With a current order: the first row in [from, to) whose ordering field does not come before
  // `text` in byte order (a null field comes before every text); `to` when all do. A binary
  // search, as withPrefix.
  int64_t firstNotBefore(std::string_view text, int64_t from, int64_t to) const;
  // Appends to `out` the values of a field at the rows [begin, end) (clamped into the view), in
  // row order, as valueAt gives them. The rows' records, and then their texts, are each fetched
  // in one wave, so that hundreds of rows (a common word held hundreds of times) wait for a few
  // memory latencies instead of a few per row. The field that the order carries beside its items
  // (the other of two) is read from the order, without the records.
  void valuesAt(int64_t begin, int64_t end, int field_index,
                std::vector<std::optional<std::string_view>>& out) const;
  // Starts fetching what valuesAt will read for a field at a row, without waiting for it.
  void prefetchValueAt(int64_t row, int field_index) const;
  // Starts fetching the table's own records that selecting an order and a prefix filter reads,
  // so that after other work their cache misses overlap instead of following one another.
  void prefetchSelection() const;
  // False when no text stored in the table holds a letter a to z, so that upper-casing (a to z
  // only) leaves every word as it is. Known from loading and kept up by every change; true may
  // also mean that only a text since replaced held one.
  bool mayHoldSmallLetters() const;

 private:
  const Table::Impl& t_;
};

}  // namespace zolvik

#endif  // ZOLVIK_CORE_SORTED_ROWS_H_
