#ifndef ZOLVIK_CORE_TABLE_VIEW_H_
#define ZOLVIK_CORE_TABLE_VIEW_H_

// What a table shows, shared by the files that implement the table (table_impl.h). Not for other
// users: table.h is the table's interface.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/view_filter.h"

namespace zolvik::table_detail {

// The view of a table and its cursor: the declared orders and the one selected, the filter (these
// settings are kept while the table is closed), the rows the view holds and the current entry.
// Plain data: Table::Impl computes it over the entry store.
struct TableView {
  struct DeclaredOrder {
    std::string name;
    std::string field;
  };
  // The view: a range of ranks in the current order, the entries in file order (row = entry
  // number, while nothing was deleted), or an explicit list for the rarer filters.
  enum class ViewKind { kRange, kAllEntries, kList };

  // --- settings, kept while closed ---
  std::vector<DeclaredOrder> declared;
  int order = -1;  // index into declared, or -1
  std::string filter_text;
  std::optional<ViewFilter> filter;  // nullopt for the empty filter text
  bool filtered = false;

  // --- view and cursor ---
  ViewKind view_kind = ViewKind::kAllEntries;
  int view_field = -1;     // the order the view follows, -1 for file order
  size_t view_lo = 0;      // kRange: the ranks [view_lo, view_hi)
  size_t view_hi = 0;
  std::vector<uint32_t> view_list;  // kList
  bool has_current = false;
  uint32_t current = 0;
  int64_t current_row = -1;
  bool eof = true;
};

}  // namespace zolvik::table_detail

#endif  // ZOLVIK_CORE_TABLE_VIEW_H_
