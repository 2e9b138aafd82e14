/*
 * Keeps a table's order, filter and current entry consistent with one another, all of it state
 * held in Impl. On an open table, a change of order or filter is checked first, then stored, then
 * the view is recomputed, the end flag set from whether there is a current entry, and the listener
 * told of a reset. On a closed table the choice is only stored. Navigation ends a pending change
 * before it moves, because storing that change can alter the view.
 */
#include "core/table.h"

#include <algorithm>

#include "core/errors.h"
#include "core/letter_folding.h"
#include "core/order_list.h"
#include "core/table_impl.h"
#include "core/view_filter.h"

namespace zolvik {

using table_detail::CompareTexts;
using table_detail::PrefixProbe;
using table_detail::Text;

Table::Table(std::string name) : impl_(std::make_unique<Impl>(std::move(name))) {}
// Defined here, where Impl is a complete type, because destroying the unique_ptr needs its full
// definition.
Table::~Table() = default;

const std::string& Table::name() const { return impl_->name; }

void Table::declareOrder(const std::string& order_name, const std::string& field_name) {
  // A second declaration under the same name replaces the field in place. The order keeps its
  // position in the list, which is what the selected order is remembered by.
  for (Impl::DeclaredOrder& order : impl_->declared) {
    if (EqualIgnoringAsciiCase(order.name, order_name)) {
      order.field = field_name;
      return;
    }
  }
  impl_->declared.push_back({order_name, field_name});
}

bool Table::isOpen() const { return impl_->open; }

uint64_t Table::changeCount() const { return impl_->change_count; }

const std::vector<FieldDef>& Table::fields() const { return impl_->fields; }

int Table::fieldIndex(std::string_view field_name) const {
  return impl_->fieldIndex(field_name);
}

int Table::findField(std::string_view field_name) const { return impl_->findField(field_name); }

namespace {

// The declared order of that name (without regard to case), -1 for "", or the table's error.
template <typename Impl>
int DeclaredOrderIndex(const Impl& t, const std::string& order_name) {
  // -1 stands for no order throughout, so callers test index >= 0 before they use it on the
  // declared list.
  if (order_name.empty()) return -1;
  for (size_t i = 0; i < t.declared.size(); ++i) {
    if (EqualIgnoringAsciiCase(t.declared[i].name, order_name)) return static_cast<int>(i);
  }
  throw t.tableError("Index '" + order_name + "' not found");
}

}  // namespace

void Table::selectOrderAndFilterText(const std::string& order_name, const std::string& text) {
  Impl& t = *impl_;
  if (!t.open || !t.filtered) {
    // The filter text does not change the view now: nothing is computed twice.
    selectOrder(order_name);
    setFilterText(text);
    return;
  }
  // Each lookup that can throw comes before the first assignment below, so an unknown order, an
  // unknown field or an unparsable text leaves the old order and filter in place. An unknown order
  // name is found even before the pending change is ended.
  const int index = DeclaredOrderIndex(t, order_name);
  t.endPending();
  // Called only for its error when the file lacks the field; the index itself is not needed here.
  if (index >= 0) t.fieldIndex(t.declared[index].field);
  std::optional<ViewFilter> parsed;
  if (!text.empty()) parsed = ParseViewFilter(text);
  if (parsed) t.fieldIndex(parsed->field);
  t.order = index;
  t.filter_text = text;
  t.filter = std::move(parsed);
  t.rebuildViewAtFirst();
  t.eof = !t.has_current;
  t.notifyReset();
}

void Table::selectOrderAndPrefixFilter(const std::string& order_name,
                                       std::string_view field_name, std::string_view prefix) {
  Impl& t = *impl_;
  // The short way below needs an open, filtered table and a non-empty prefix on an acceptable
  // field name. Everything else goes through the text form and its parsing.
  if (!t.open || !t.filtered || prefix.empty() || !IsFilterFieldName(field_name)) {
    selectOrderAndFilterText(order_name, PrefixFilterText(field_name, prefix));
    return;
  }
  // What parsing PrefixFilterText(field_name, prefix) gives, checked as selectOrderAndFilterText
  // checks it, without building anything new.
  const int index = DeclaredOrderIndex(t, order_name);
  t.endPending();
  // Both fields are looked up before the order and filter are overwritten, since either lookup may
  // throw. computeView then takes the indexes, which saves finding them again.
  const int order_field = index >= 0 ? t.fieldIndex(t.declared[index].field) : -1;
  const int filter_field = t.fieldIndex(field_name);
  t.order = index;
  AssignPrefixFilterText(t.filter_text, field_name, prefix);
  // An existing filter object is reused and its strings assigned in place, so repeated lookups can
  // keep the memory already held. The prefix flag must be set each time, because the reused filter
  // may have been an equality.
  if (!t.filter) t.filter.emplace();
  t.filter->field.assign(field_name);
  t.filter->constant.assign(prefix);
  t.filter->prefix = true;
  t.computeView(order_field, filter_field);
  t.setRow(0);
  t.eof = !t.has_current;
  t.notifyReset();
}

void Table::selectOrder(const std::string& order_name) {
  Impl& t = *impl_;
  const int index = DeclaredOrderIndex(t, order_name);
  if (!t.open) {
    t.order = index;
    return;
  }
  t.endPending();
  // Selecting the order already in use still ends a pending change, but neither rebuilds the view
  // nor reports a reset here.
  if (index == t.order) return;
  if (index >= 0) t.fieldIndex(t.declared[index].field);  // the file must have the field
  t.order = index;
  t.rebuildView();
  t.eof = !t.has_current;
  t.notifyReset();
}

const std::string& Table::currentOrder() const {
  // The function returns a reference, so the empty name needs an object that outlives the call.
  static const std::string kNone;
  return impl_->order < 0 ? kNone : impl_->declared[impl_->order].name;
}

void Table::setFilterText(const std::string& text) {
  Impl& t = *impl_;
  // Parsed into a local first: a text that is refused throws while the old text and filter are
  // still intact. An empty text leaves no filter at all.
  std::optional<ViewFilter> parsed;
  if (!text.empty()) parsed = ParseViewFilter(text);
  // The field is checked only when the filter takes effect now; otherwise setFiltered checks it
  // when filtering is turned on.
  if (t.open && t.filtered && parsed) t.fieldIndex(parsed->field);
  t.filter_text = text;
  t.filter = std::move(parsed);
  if (t.open && t.filtered) {
    t.rebuildViewAtFirst();
    t.eof = !t.has_current;
    t.notifyReset();
  }
}

const std::string& Table::filterText() const { return impl_->filter_text; }

void Table::setFiltered(bool on) {
  Impl& t = *impl_;
  if (!t.open) {
    t.filtered = on;
    return;
  }
  t.endPending();
  // Taken after endPending, which may itself store an entry and move the current one, so the
  // comparison below covers only the move made here.
  const bool had_current = t.has_current;
  const uint32_t before = t.current;
  const bool eof_before = t.eof;
  if (on != t.filtered) {
    if (on && t.filter) t.fieldIndex(t.filter->field);
    t.filtered = on;
    t.rebuildViewAtFirst();
    t.eof = !t.has_current;
    t.notifyReset();
    return;
  }
  // The setting did not change, so the rows stay as they are and only the position returns to the
  // first one.
  t.setRow(0);
  t.eof = !t.has_current;
  t.notifyIfMoved(had_current, before, eof_before);
}

bool Table::filtered() const { return impl_->filtered; }

void Table::first() {
  Impl& t = *impl_;
  t.requireOpen();
  t.endPending();
  t.moveCurrent([&t] {
    t.setRow(0);
    t.eof = !t.has_current;
  });
}

void Table::next() {
  Impl& t = *impl_;
  t.requireOpen();
  t.endPending();
  t.moveCurrent([&t] {
    // With three rows, next() goes from row 0 to 1 and 2; a further call leaves row 2 current and
    // sets only the end flag. An empty view also ends in the else branch.
    if (t.has_current && static_cast<size_t>(t.current_row) + 1 < t.viewSize()) {
      t.setRow(t.current_row + 1);
      t.eof = false;
    } else {
      t.eof = true;  // past the last entry, which stays current
    }
  });
}

void Table::last() {
  Impl& t = *impl_;
  t.requireOpen();
  t.endPending();
  t.moveCurrent([&t] {
    // The size is made signed before the subtraction, so an empty view asks for row -1 rather than
    // a huge number.
    t.setRow(static_cast<int64_t>(t.viewSize()) - 1);
    t.eof = !t.has_current;
  });
}

bool Table::eof() const {
  impl_->requireOpen();
  return impl_->eof;
}

int64_t Table::recordCount() const {
  impl_->requireOpen();
  return static_cast<int64_t>(impl_->viewSize());
}

std::string Table::fieldText(std::string_view field_name) const {
  return fieldValue(field_name).value_or(std::string());
}

std::optional<std::string> Table::fieldValue(std::string_view field_name) const {
  const Impl& t = *impl_;
  // The name is looked up before anything else, so an unknown field throws even when there is no
  // entry to read.
  const int field = t.fieldIndex(field_name);
  // Pending values come before the stored ones, and before the test for a current entry, so a new
  // entry can be read back while the view is still empty.
  if (t.pending.active) return t.pending.values[field];
  if (!t.has_current) return std::nullopt;
  const Text value = t.text(t.current, field);
  if (!value) return std::nullopt;
  // A copy, which stays usable after the table changes, unlike the view that valueAtRow returns.
  return std::string(*value);
}

std::optional<Bookmark> Table::bookmark() const {
  const Impl& t = *impl_;
  if (!t.open || !t.has_current) return std::nullopt;
  return Bookmark{t.current, t.generation};
}

void Table::gotoBookmark(const std::optional<Bookmark>& b) {
  if (!b) return;
  Impl& t = *impl_;
  t.requireOpen();
  t.endPending();
  // The generation is compared first, since an entry number from an earlier load may now mean
  // another entry. An entry outside the present view, for example one the filter hides, is refused
  // too.
  if (b->generation != t.generation || !t.inView(b->entry)) {
    throw t.tableError("Record not found");
  }
  t.moveCurrent([&t, &b] {
    t.placeCurrent(b->entry);
    t.eof = false;
  });
}

bool Table::findKey(std::string_view key) {
  Impl& t = *impl_;
  t.requireOpen();
  t.endPending();
  const int field = t.orderField();
  if (field < 0) throw t.tableError("No index currently active");
  size_t row;
  size_t size = t.viewSize();
  if (t.view_kind == Impl::ViewKind::kRange) {
    const PrefixProbe probe(key);
    // The rank counts in the whole order, so it is clamped into the view's range before it becomes
    // a row. With the view at ranks 100 to 200, rank 40 gives row 0, and rank 250 gives row 100,
    // which is past the end.
    const size_t rank = t.partitionByProbe(field, probe, [](int r) { return r < 0; });
    row = std::clamp(rank, t.view_lo, t.view_hi) - t.view_lo;
  } else {
    row = static_cast<size_t>(
        std::partition_point(t.view_list.begin(), t.view_list.end(),
                             [&](uint32_t entry) {
                               return CompareTexts(t.text(entry, field), key) < 0;
                             }) -
        t.view_list.begin());
  }
  // The search finds the first text not before the key, which may be a longer one: "abc" for "ab"
  // when "ab" is absent. Hence the exact comparison. Text(key) holds a value even for an empty
  // key, so a null field never matches.
  if (row >= size || t.text(t.entryAtRow(row), field) != Text(key)) return false;
  t.moveCurrent([&t, row] {
    t.setRow(static_cast<int64_t>(row));
    t.eof = false;
  });
  return true;
}

int64_t Table::currentRow() const {
  const Impl& t = *impl_;
  return t.open && t.has_current ? t.current_row : -1;
}

void Table::moveToRow(int64_t row) {
  Impl& t = *impl_;
  t.requireOpen();
  t.endPending();
  // Set directly, not inside moveCurrent as the other moves are, because row access for the grid
  // does not notify.
  t.setRow(row);
  t.eof = !t.has_current;
}

std::optional<std::string_view> Table::valueAtRow(int64_t row, int field_index) const {
  const Impl& t = *impl_;
  // Unlike recordCount, this does not throw on a closed table but answers nullopt, as for any row
  // or field out of range.
  if (!t.open || row < 0 || static_cast<size_t>(row) >= t.viewSize() || field_index < 0 ||
      static_cast<size_t>(field_index) >= t.fields.size()) {
    return std::nullopt;
  }
  return t.text(t.entryAtRow(static_cast<size_t>(row)), static_cast<size_t>(field_index));
}

// Only the pointer is passed on and the table does not own the listener, so it must be replaced or
// set to nullptr before the listener is destroyed.
void Table::setListener(TableListener* listener) { impl_->listener = listener; }

TableListener* Table::listener() const { return impl_->listener; }

}  // namespace zolvik
