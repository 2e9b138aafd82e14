/*
 * Answers positional reads and binary searches on a table's current view through a reference to
 * the table's internals, holding no state of its own. A view is either a contiguous range of ranks
 * in one order (kRange), where a row becomes a rank by adding view_lo, or another kind reached
 * entry by entry through entryAtRow. A closed table counts as zero rows with no ordering field, so
 * calls on it return empty results instead of throwing. The bulk read and the prefetch methods
 * exist to overlap cache misses.
 */
#include "core/sorted_rows.h"

#include <algorithm>

#include "core/order_list.h"
#include "core/table_impl.h"

namespace zolvik {

using table_detail::PrefixProbe;
using table_detail::Text;

SortedRows::SortedRows(const Table& table) : t_(*table.impl_) {}

int64_t SortedRows::size() const { return t_.open ? static_cast<int64_t>(t_.viewSize()) : 0; }

std::optional<std::string_view> SortedRows::valueAt(int64_t row, int field_index) const {
  const Table::Impl& t = t_;
  // The checks run before the casts to size_t, so a field index of -1, as findField gives for an
  // unknown name, ends here as nullopt.
  if (!t.open || row < 0 || static_cast<size_t>(row) >= t.viewSize() || field_index < 0 ||
      static_cast<size_t>(field_index) >= t.fields.size()) {
    return std::nullopt;
  }
  return t.text(t.entryAtRow(static_cast<size_t>(row)), static_cast<size_t>(field_index));
}

std::pair<int64_t, int64_t> SortedRows::withPrefix(std::string_view prefix, int64_t from,
                                                  int64_t to) const {
  const Table::Impl& t = t_;
  const int64_t size = t.open ? static_cast<int64_t>(t.viewSize()) : 0;
  // The order of the two clamps matters: `to` is bounded below by the already clamped `from`, so a
  // reversed or oversized request becomes an empty range. With 10 rows, [12, 5) becomes [10, 10).
  from = std::clamp<int64_t>(from, 0, size);
  to = std::clamp<int64_t>(to, from, size);
  const int field = t.open ? t.viewOrderField() : -1;
  if (field < 0 || from == to) return {from, from};
  // Searched among the rows asked for only: a lookup narrows its range character by character.
  const PrefixProbe probe(prefix);
  // The probe gives a negative result for texts before the prefix, 0 for texts that begin with it
  // and a positive one after. For "ab" over "aa", "ab", "abc", "b" the first search stops at row 1
  // and the second, starting there, at row 3.
  const int64_t begin = t.rowPartition(field, probe, [](int r) { return r < 0; }, from, to);
  const int64_t end = t.rowPartition(field, probe, [](int r) { return r <= 0; }, begin, to);
  return {begin, end};
}

int64_t SortedRows::firstNotBefore(std::string_view text, int64_t from, int64_t to) const {
  const Table::Impl& t = t_;
  const int64_t size = t.open ? static_cast<int64_t>(t.viewSize()) : 0;
  from = std::clamp<int64_t>(from, 0, size);
  to = std::clamp<int64_t>(to, from, size);
  const int field = t.open ? t.viewOrderField() : -1;
  // Without an ordering field the answer is the same as when every row comes before the text.
  if (field < 0 || from == to) return to;
  // What comes before every text that begins with `text` is what comes before `text` itself.
  return t.rowPartition(field, PrefixProbe(text), [](int r) { return r < 0; }, from, to);
}

void SortedRows::valuesAt(int64_t begin, int64_t end, int field_index,
                          std::vector<std::optional<std::string_view>>& out) const {
  const Table::Impl& t = t_;
  const int64_t size = t.open ? static_cast<int64_t>(t.viewSize()) : 0;
  begin = std::clamp<int64_t>(begin, 0, size);
  end = std::clamp<int64_t>(end, begin, size);
  // Earlier contents of `out` are kept. The new slots are made before the field is checked, so a
  // bad field index still yields one nullopt per row and the caller's row offsets stay aligned.
  const size_t start = out.size();
  out.resize(start + static_cast<size_t>(end - begin));
  if (begin == end || field_index < 0 || static_cast<size_t>(field_index) >= t.fields.size()) {
    return;
  }
  const size_t field = static_cast<size_t>(field_index);
  if (t.view_kind == Table::Impl::ViewKind::kRange && field == t.companionField(t.view_field)) {
    // The order carries these texts' records beside its items: no entry's record is read, and
    // the texts of a run of equal words, laid out in this order when saved, lie together.
    size_t i = start;
    t.orders[t.view_field].forEachInRange(
        t.view_lo + static_cast<size_t>(begin), t.view_lo + static_cast<size_t>(end),
        [&](const uint32_t*, const uint64_t*, const uint64_t* payloads, size_t n) {
          // The order hands over its items in runs, so k restarts with each run while i goes on
          // through `out`.
          for (size_t k = 0; k < n; ++k, ++i) {
            const Text value = t.textOf(table_detail::UnpackRef(payloads[k]));
            if (value) Prefetch(value->data());
            out[i] = value;
          }
        });
    return;
  }
  // Two passes: the first only works out where each record lies and starts fetching it, the second
  // reads the records and starts fetching their texts. Joining them would make each row wait for
  // its own record.
  std::vector<const TextRef*> refs;
  refs.reserve(static_cast<size_t>(end - begin));
  const auto note = [&](uint32_t entry) {
    const TextRef* r = &t.ref(entry, field);
    Prefetch(r);
    refs.push_back(r);
  };
  if (t.view_kind == Table::Impl::ViewKind::kRange) {
    t.orders[t.view_field].forEachInRange(
        t.view_lo + static_cast<size_t>(begin), t.view_lo + static_cast<size_t>(end),
        [&](const uint32_t* entries, const uint64_t*, const uint64_t*, size_t n) {
          for (size_t i = 0; i < n; ++i) note(entries[i]);
        });
  } else {
    for (int64_t row = begin; row < end; ++row) note(t.entryAtRow(static_cast<size_t>(row)));
  }
  // The refs were noted in row order, so refs[i] belongs to row begin + i.
  for (size_t i = 0; i < refs.size(); ++i) {
    const Text value = t.textOf(*refs[i]);
    if (value) Prefetch(value->data());
    out[start + i] = value;
  }
}

void SortedRows::prefetchSelection() const {
  const Table::Impl& t = t_;
  Prefetch(t.declared.data());
  Prefetch(t.fields.data());
  Prefetch(t.filter_text.data());
  // The first two orders' own members (the lookup's).
  for (size_t f = 0; f < t.orders.size() && f < 2; ++f) t.orders[f].prefetchMembers();
}

void SortedRows::prefetchValueAt(int64_t row, int field_index) const {
  const Table::Impl& t = t_;
  // Only a hint: for a view that is not a range it does nothing, and valuesAt gives the same
  // values without it.
  if (!t.open || t.view_kind != Table::Impl::ViewKind::kRange || row < 0 ||
      static_cast<size_t>(row) >= t.viewSize() || field_index < 0 ||
      static_cast<size_t>(field_index) >= t.fields.size()) {
    return;
  }
  const size_t rank = t.view_lo + static_cast<size_t>(row);
  if (static_cast<size_t>(field_index) == t.companionField(t.view_field)) {
    t.orders[t.view_field].prefetchPayload(rank);
  } else {
    Prefetch(&t.ref(t.orders[t.view_field].entryAt(rank), static_cast<size_t>(field_index)));
  }
}

bool SortedRows::mayHoldSmallLetters() const { return t_.small_letters; }

int SortedRows::field() const { return t_.open ? t_.orderField() : -1; }

uint64_t SortedRows::keyAt(int64_t row) const {
  const Table::Impl& t = t_;
  const int field = t.open ? t.viewOrderField() : -1;
  // 0 is also what a null value gives below, so the key alone does not tell a null from a row
  // outside the view.
  if (field < 0 || row < 0 || static_cast<size_t>(row) >= t.viewSize()) return 0;
  if (t.view_kind == Table::Impl::ViewKind::kRange) {
    return t.orders[field].keyAt(t.view_lo + static_cast<size_t>(row));
  }
  // A view that is not a range has its key computed from the text, which costs reading the record
  // and the text.
  const Text value = t.text(t.entryAtRow(static_cast<size_t>(row)), static_cast<size_t>(field));
  return value ? InlineKey(*value) : 0;
}

}  // namespace zolvik
