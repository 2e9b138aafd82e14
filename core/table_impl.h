#ifndef ZOLVIK_CORE_TABLE_IMPL_H_
#define ZOLVIK_CORE_TABLE_IMPL_H_

// The table component's insides, shared by the files that implement it (table.cc: orders, view,
// navigation and row access; sorted_rows.cc: the lookup's reading of the sorted view;
// table_changes.cc: adding, changing and deleting entries; table_storage.cc: loading, saving,
// creating and closing). Not for other users: table.h is the component's interface.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/entry_store.h"
#include "core/order_list.h"
#include "core/table.h"
#include "core/table_view.h"
#include "core/view_filter.h"

namespace zolvik {

// A table: its entry store, its view over the store with the cursor, and the listener told of
// what the view shows. The functions here keep the view and the cursor true to the store after
// every change of either.
struct Table::Impl : table_detail::TableView, table_detail::EntryStore {
  explicit Impl(std::string table_name) : EntryStore(std::move(table_name)) {}

  TableListener* listener = nullptr;

  // --- the view over the store ---
  int orderField() const { return order < 0 ? -1 : findField(declared[order].field); }
  // The same, known without a search when the view is a range of that order's ranks.
  int viewOrderField() const { return view_kind == ViewKind::kRange ? view_field : orderField(); }
  // The first row in [from, to) of a view sorted by `field` whose relation to the probe does not
  // satisfy `keep`.
  template <typename Relation>
  int64_t rowPartition(int field, const PrefixProbe& probe, Relation keep, int64_t from,
                       int64_t to) const {
    if (view_kind == ViewKind::kRange) {
      const size_t rank = partitionByProbe(static_cast<size_t>(field), probe, keep,
                                           view_lo + static_cast<size_t>(from),
                                           view_lo + static_cast<size_t>(to));
      return static_cast<int64_t>(rank - view_lo);
    }
    const auto text_of = [&](uint32_t entry) { return text(entry, static_cast<size_t>(field)); };
    const auto first = view_list.begin() + from;
    const auto last = view_list.begin() + to;
    return std::partition_point(first, last, [&](uint32_t entry) {
             return keep(probe.relation(entry, InlineKey(text_of(entry).value_or("")), text_of));
           }) -
           view_list.begin();
  }
  // --- view ---
  bool filterActive() const { return filtered && filter.has_value(); }
  size_t viewSize() const {
    switch (view_kind) {
      case ViewKind::kRange: return view_hi - view_lo;
      case ViewKind::kAllEntries: return entryCount();
      case ViewKind::kList: return view_list.size();
    }
    return 0;
  }
  uint32_t entryAtRow(size_t row) const {
    switch (view_kind) {
      case ViewKind::kRange: return orders[view_field].entryAt(view_lo + row);
      case ViewKind::kAllEntries: return static_cast<uint32_t>(row);
      case ViewKind::kList: return view_list[row];
    }
    return 0;
  }
  // Sequence of the view: order view_field, or entry number when -1.
  bool listBefore(uint32_t a, uint32_t b) const {
    if (view_field < 0) return a < b;
    const int c = table_detail::CompareTexts(text(a, view_field), text(b, view_field));
    return c != 0 ? c < 0 : a < b;
  }
  bool inView(uint32_t entry) const {
    if (entry >= entryCount() || isDeleted(entry)) return false;
    if (!filterActive()) return true;
    const int field = findField(filter->field);
    return field >= 0 && table_detail::Passes(text(entry, field), *filter);
  }
  // The row of a live entry if the view holds it, else the row of the view nearest to where it
  // would stand (-1 for an empty view).
  std::pair<int64_t, bool> rowNear(uint32_t entry) const {
    const size_t size = viewSize();
    if (size == 0) return {-1, false};
    size_t place = 0;
    bool found = false;
    switch (view_kind) {
      case ViewKind::kRange: {
        const size_t rank = rankOf(view_field, entry);
        found = rank >= view_lo && rank < view_hi;
        place = rank < view_lo ? 0 : rank - view_lo;
        break;
      }
      case ViewKind::kAllEntries:
        place = entry;
        found = entry < size;
        break;
      case ViewKind::kList: {
        place = static_cast<size_t>(
            std::partition_point(view_list.begin(), view_list.end(),
                                 [&](uint32_t other) { return listBefore(other, entry); }) -
            view_list.begin());
        found = place < size && view_list[place] == entry;
        if (!found && inView(entry)) {
          const auto it = std::find(view_list.begin(), view_list.end(), entry);
          found = it != view_list.end();
          if (found) place = static_cast<size_t>(it - view_list.begin());
        }
        break;
      }
    }
    return {static_cast<int64_t>(std::min(place, size - 1)), found};
  }

  // Recomputes the view after a change of order, filter or entries. The current entry stays
  // current if the view holds it, else its nearest neighbour in the view becomes current. A
  // caller that knows the current entry's rank in a field's order passes it to save a search.
  void rebuildView(int known_field = -1, size_t known_rank = 0) {
    computeView();
    if (has_current && view_kind == ViewKind::kRange && known_field == view_field) {
      if (known_rank >= view_lo && known_rank < view_hi) {
        current_row = static_cast<int64_t>(known_rank - view_lo);
      } else {
        setRow(known_rank < view_lo ? 0 : static_cast<int64_t>(known_rank - view_lo));
      }
    } else if (has_current && !isDeleted(current)) {
      placeCurrent(current);
    } else {
      setRow(0);
    }
  }
  // The same, with the first entry of the new view current: no search for the old one.
  void rebuildViewAtFirst() {
    computeView();
    setRow(0);
  }
  // The rows of the view for the current order and filter; the current entry is left to the
  // caller.
  void computeView() {
    computeView(orderField(), filterActive() ? findField(filter->field) : -1);
  }
  // The same with the fields of the current order and of the active filter already found.
  void computeView(int order_field, int filter_field) {
    view_list.clear();
    view_field = order_field;
    if (filterActive() && filter_field < 0) {
      view_kind = ViewKind::kList;  // no entry has that field, so none passes
    } else if (view_field >= 0 && (!filterActive() || filter_field == view_field)) {
      view_kind = ViewKind::kRange;
      if (filterActive()) {
        std::tie(view_lo, view_hi) = rangeOf(view_field, filter->constant, filter->prefix);
      } else {
        view_lo = 0;
        view_hi = orders[view_field].size();
      }
    } else if (view_field < 0 && !filterActive() && deleted.empty()) {
      view_kind = ViewKind::kAllEntries;
    } else {
      view_kind = ViewKind::kList;
      const auto consider = [&](uint32_t entry) {
        if (filter_field < 0 || table_detail::Passes(text(entry, filter_field), *filter)) {
          view_list.push_back(entry);
        }
      };
      if (filter_field >= 0) {
        // Only the entries the filter passes, found in the filter field's own order and then put
        // in the view's sequence: a lookup's filter holds a few thousand entries, the table may
        // hold a million, and each change of direction comes through here once.
        const auto [lo, hi] =
            rangeOf(static_cast<size_t>(filter_field), filter->constant, filter->prefix);
        view_list.reserve(hi - lo);
        for (size_t rank = lo; rank < hi; ++rank) {
          consider(orders[static_cast<size_t>(filter_field)].entryAt(rank));
        }
        std::sort(view_list.begin(), view_list.end(),
                  [this](uint32_t a, uint32_t b) { return listBefore(a, b); });
      } else if (view_field >= 0) {
        orders[view_field].forEachBlock([&](const uint32_t* entries, const uint64_t*, size_t n) {
          for (size_t i = 0; i < n; ++i) consider(entries[i]);
        });
      } else {
        const uint32_t count = entryCount();
        for (uint32_t entry = 0; entry < count; ++entry) {
          if (!isDeleted(entry)) consider(entry);
        }
      }
    }
  }

  // Makes a row current (clamped into the view); none for an empty view.
  void setRow(int64_t row) {
    const size_t size = viewSize();
    if (size == 0) {
      has_current = false;
      current_row = -1;
      return;
    }
    row = std::clamp<int64_t>(row, 0, static_cast<int64_t>(size) - 1);
    has_current = true;
    current_row = row;
    current = entryAtRow(static_cast<size_t>(row));
  }
  // Makes an entry current, or its nearest neighbour when the view does not hold it.
  void placeCurrent(uint32_t entry) {
    const auto [row, found] = rowNear(entry);
    if (found) {
      has_current = true;
      current = entry;
      current_row = row;
    } else {
      setRow(row);
    }
  }

  // --- notifications ---
  void notifyReset() const {
    if (listener != nullptr) listener->viewReset();
  }
  // Tells the listener if the current entry or the end flag differs from before.
  void notifyIfMoved(bool had_current, uint32_t before, bool eof_before) const {
    if (listener == nullptr) return;
    if (had_current != has_current || (has_current && before != current) || eof_before != eof) {
      listener->currentMoved();
    }
  }  // Runs a move of the current entry and then tells the listener if it or the end flag changed.
  template <typename Move>
  void moveCurrent(Move move) {
    const bool had_current = has_current;
    const uint32_t before = current;
    const bool eof_before = eof;
    move();
    notifyIfMoved(had_current, before, eof_before);
  }


  // --- pending change ---
  // Ends a pending addition or change: stored if a field was set, else dropped.
  void endPending() {
    if (!pending.active) return;
    if (pending.modified) {
      post();
    } else {
      pending = Pending();
    }
  }
  void post();
  void appendBatch(int first_field, int second_field, size_t count, const Table::PairAt& pair_at);
  // Merges the entries [first_new, last_new], all added after the items of order `f`, into it;
  // the rank of last_new there.
  size_t mergeIntoOrder(size_t f, uint32_t first_new, uint32_t last_new);
  void removeEntry(uint32_t entry);

  // --- open and close ---
  void closeContents();
  void openContents();
};

}  // namespace zolvik

#endif  // ZOLVIK_CORE_TABLE_IMPL_H_
