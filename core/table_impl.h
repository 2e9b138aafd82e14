#ifndef ZOLVIK_CORE_TABLE_IMPL_H_
#define ZOLVIK_CORE_TABLE_IMPL_H_

// The table component's insides, shared by the files that implement it (table.cc: orders, view,
// navigation and row access; table_changes.cc: adding, changing and deleting entries;
// table_storage.cc: loading, saving, creating and closing). Not for other users: table.h is the
// component's interface.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "core/letter_folding.h"
#include "core/order_list.h"
#include "core/table.h"
#include "core/table_file.h"
#include "core/view_filter.h"

namespace zolvik {
namespace table_detail {

using Text = std::optional<std::string_view>;

// Byte order, a null value before every text (the empty text included).
inline int CompareTexts(const Text& a, const Text& b) {
  if (!a || !b) return (a ? 1 : 0) - (b ? 1 : 0);
  const int c = a->compare(*b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Where an entry's text stands against a probe text P: before every text that begins with P,
// beginning with P, or after them all. Those three are contiguous in a sorted order, so both ends
// of a prefix range, and the first text not less than P, are partition points. The inline key
// settles most comparisons without touching the text.
class PrefixProbe {
 public:
  static constexpr int kBefore = -1;
  static constexpr int kBeginsWith = 0;
  static constexpr int kAfter = 1;

  explicit PrefixProbe(std::string_view probe) : probe_(probe) {
    const size_t m = std::min<size_t>(probe.size(), 7);
    mask_ = m == 0 ? 0 : ~uint64_t{0} << (64 - 8 * m);
    key_ = InlineKey(probe) & mask_;
    // With no zero byte among them, bytes that equal the probe's are the text's own (the padding
    // of a short text is zero), so a probe of up to 7 bytes is then decided by the key alone.
    decisive_ = m > 0 && probe.size() <= 7 && probe.find('\0') == std::string_view::npos;
  }

  template <typename TextOf>
  int relation(uint32_t entry, uint64_t key, const TextOf& text_of) const {
    if (mask_ != 0) {
      const uint64_t head = key & mask_;
      if (head < key_) return kBefore;
      if (head > key_) return kAfter;
      if (decisive_) return kBeginsWith;
    }
    const Text text = text_of(entry);
    if (!text) return kBefore;
    if (text->substr(0, probe_.size()) == probe_) return kBeginsWith;
    return *text < probe_ ? kBefore : kAfter;
  }

 private:
  std::string_view probe_;
  uint64_t mask_;
  uint64_t key_;
  bool decisive_;
};

// A text reference as an order's payload: the same 8 bytes as a record in the file, the offset in
// the low half, the length in the high one.
inline uint64_t PackRef(const TextRef& r) { return uint64_t{r.offset} | uint64_t{r.length} << 32; }
inline TextRef UnpackRef(uint64_t payload) {
  return {static_cast<uint32_t>(payload), static_cast<uint32_t>(payload >> 32)};
}

inline bool Passes(const Text& text, const ViewFilter& filter) {
  if (!text) return false;  // a field without a value never passes
  if (filter.prefix) return text->substr(0, filter.constant.size()) == filter.constant;
  return *text == filter.constant;
}

}  // namespace table_detail

// Everything a table holds: its settings (kept while closed), its contents (the loaded file used
// in place, the entries added since, the orders), the view and the cursor, and a pending change.
struct Table::Impl {
  using Text = table_detail::Text;
  using PrefixProbe = table_detail::PrefixProbe;
  struct DeclaredOrder {
    std::string name;
    std::string field;
  };
  // An entry being added or changed, stored by post().
  struct Pending {
    bool active = false;
    bool is_new = false;
    bool modified = false;
    uint32_t entry = 0;
    std::vector<std::optional<std::string>> values;
  };
  // The view: a range of ranks in the current order, the entries in file order (row = entry
  // number, while nothing was deleted), or an explicit list for the rarer filters.
  enum class ViewKind { kRange, kAllEntries, kList };

  explicit Impl(std::string table_name) : name(std::move(table_name)) {}

  // --- settings, kept while closed ---
  std::string name;
  std::vector<DeclaredOrder> declared;
  int order = -1;  // index into declared, or -1
  std::string filter_text;
  std::optional<ViewFilter> filter;  // nullopt for the empty filter text
  bool filtered = false;
  TableListener* listener = nullptr;

  // --- contents, while open ---
  bool open = false;
  uint64_t generation = 0;
  std::vector<FieldDef> fields;
  LargeBytes file_bytes;  // the loaded file, used in place
  size_t file_size = 0;
  bool unchanged_since_load = false;  // the loaded bytes are still the whole table
  // Counts every stored change (post, delete, batch) over the table's life, never reset, so that a
  // caller can tell whether the table changed since it noted the count.
  uint64_t change_count = 0;
  TextRef* loaded_records = nullptr;
  uint32_t loaded_count = 0;
  const char* file_arena = nullptr;
  uint32_t file_arena_size = 0;
  std::vector<TextRef> added_records;  // entries loaded_count.., field by field
  std::string added_arena;  // texts stored since the load; offsets continue the file's arena
  // False while no stored text (the replaced ones included) holds a letter a to z, so that
  // upper-casing changes no text.
  bool small_letters = true;
  uint64_t garbage_bytes = 0;  // arena bytes no live entry refers to (changed or deleted texts)
  std::vector<uint8_t> deleted;  // by entry; empty until the first delete
  uint32_t live_count = 0;
  // One per field, every live entry in each. Each item's payload is the reference of the entry's
  // text in the order's companion field (companionField), kept up by every change: a lookup in
  // the order reads the translations of a run of equal words from the order itself.
  std::vector<OrderList> orders;
  // The arrays that orders rebuilt by appendBatch (or given payloads at the load of a file made
  // before the orders held them) were adopted from, by field.
  std::vector<std::vector<uint32_t>> batch_entries;
  std::vector<std::vector<uint64_t>> batch_keys;
  std::vector<std::vector<uint64_t>> batch_payloads;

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
  Pending pending;

  // --- errors ---
  Error tableError(const std::string& text) const { return Error(name + ": " + text); }
  Error closedError() const {
    return tableError("Cannot perform this operation on a closed dataset");
  }
  Error fieldNotFound(std::string_view field) const {
    return tableError("Field '" + std::string(field) + "' not found");
  }
  void requireOpen() const {
    if (!open) throw closedError();
  }

  // --- entries ---
  uint32_t entryCount() const {
    return loaded_count +
           static_cast<uint32_t>(fields.empty() ? 0 : added_records.size() / fields.size());
  }
  bool isDeleted(uint32_t entry) const { return !deleted.empty() && deleted[entry] != 0; }
  TextRef& ref(uint32_t entry, size_t field) {
    return entry < loaded_count
               ? loaded_records[size_t{entry} * fields.size() + field]
               : added_records[size_t{entry - loaded_count} * fields.size() + field];
  }
  const TextRef& ref(uint32_t entry, size_t field) const {
    return const_cast<Impl*>(this)->ref(entry, field);
  }
  Text text(uint32_t entry, size_t field) const { return textOf(ref(entry, field)); }
  // The field whose texts order `field` carries beside its items, and the field whose order
  // carries the texts of `field` (table_file.h).
  size_t companionField(size_t field) const { return CompanionField(field, fields.size()); }
  size_t carrierField(size_t field) const { return CarrierField(field, fields.size()); }
  uint64_t payloadOf(uint32_t entry, size_t field) const {
    return table_detail::PackRef(ref(entry, companionField(field)));
  }
  Text textOf(const TextRef& r) const {
    if (r.length == kNullLength) return std::nullopt;
    if (r.offset < file_arena_size) return std::string_view(file_arena + r.offset, r.length);
    return std::string_view(added_arena.data() + (r.offset - file_arena_size), r.length);
  }
  TextRef storeText(const std::optional<std::string>& value) {
    if (!value) return {0, kNullLength};
    if (value->empty()) return {0, 0};
    const uint64_t offset = uint64_t{file_arena_size} + added_arena.size();
    added_arena += *value;
    small_letters = small_letters || HasSmallAscii(*value);
    return {static_cast<uint32_t>(offset), static_cast<uint32_t>(value->size())};
  }
  int findField(std::string_view field) const {
    for (size_t i = 0; i < fields.size(); ++i) {
      if (EqualIgnoringAsciiCase(fields[i].name, field)) return static_cast<int>(i);
    }
    return -1;
  }
  int fieldIndex(std::string_view field) const {
    const int index = findField(field);
    if (index < 0) throw fieldNotFound(field);
    return index;
  }
  int orderField() const { return order < 0 ? -1 : findField(declared[order].field); }
  // The same, known without a search when the view is a range of that order's ranks.
  int viewOrderField() const { return view_kind == ViewKind::kRange ? view_field : orderField(); }

  // --- orders ---
  // Whether an item of a field's order comes before (text, entry) in that order.
  struct ComesBefore {
    const Impl* table;
    size_t field;
    Text value;
    uint32_t entry;
    uint64_t key;
    bool key_decides_equality;  // equal keys with a length byte of 1..7 mean equal texts

    ComesBefore(const Impl* t, size_t f, const Text& v, uint32_t e)
        : table(t), field(f), value(v), entry(e), key(v ? InlineKey(*v) : 0) {
      key_decides_equality = (key & 0xFF) != 0 && (key & 0xFF) < 8;
    }
    bool operator()(uint32_t other, uint64_t other_key) const {
      if (other_key != key) return other_key < key;
      if (!key_decides_equality) {
        const int c = table_detail::CompareTexts(table->text(other, field), value);
        if (c != 0) return c < 0;
      }
      return other < entry;
    }
  };
  // The rank at which (text, entry) belongs in a field's order.
  size_t placeInOrder(size_t field, const Text& value, uint32_t entry) const {
    return orders[field].partitionPoint(ComesBefore(this, field, value, entry));
  }
  // Reused by every post, so that adding an entry allocates nothing for its search.
  std::vector<const OrderList*> scratch_lists;
  std::vector<ComesBefore> scratch_places;
  std::vector<size_t> scratch_ranks;

  // The rank of a live entry in a field's order. A binary search; if the stored order was not
  // sorted (a crafted file) the search can miss, and a linear search answers instead.
  size_t rankOf(size_t field, uint32_t entry) const {
    const OrderList& list = orders[field];
    const size_t rank = placeInOrder(field, text(entry, field), entry);
    if (rank < list.size() && list.entryAt(rank) == entry) return rank;
    return list.findEntry(entry);
  }
  template <typename Relation>
  size_t partitionByProbe(size_t field, const PrefixProbe& probe, Relation keep) const {
    const auto text_of = [this, field](uint32_t entry) { return text(entry, field); };
    return orders[field].partitionPoint([&](uint32_t entry, uint64_t key) {
      return keep(probe.relation(entry, key, text_of));
    });
  }
  // The same among the ranks [from, to) of the order.
  template <typename Relation>
  size_t partitionByProbe(size_t field, const PrefixProbe& probe, Relation keep, size_t from,
                          size_t to) const {
    const auto text_of = [this, field](uint32_t entry) { return text(entry, field); };
    return orders[field].partitionPoint(
        [&](uint32_t entry, uint64_t key) { return keep(probe.relation(entry, key, text_of)); },
        from, to);
  }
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
  // The ranks of the entries whose field begins with (or equals) `constant`, order `field`.
  std::pair<size_t, size_t> rangeOf(size_t field, const std::string& constant, bool prefix) const {
    // A prefix of one or two bytes is decided by the first two bytes of the inline keys (a zero
    // byte there would also stand for a shorter text, so such a prefix is searched).
    if (prefix && !constant.empty() && constant.size() <= 2 && constant.front() != '\0' &&
        constant.back() != '\0') {
      const uint32_t lead = uint32_t{static_cast<unsigned char>(constant[0])} << 8;
      const auto range =
          constant.size() == 1
              ? orders[field].rangeOfLeadingBytes(lead, lead + 0x100)
              : orders[field].rangeOfLeadingBytes(
                    lead | static_cast<unsigned char>(constant[1]),
                    (lead | static_cast<unsigned char>(constant[1])) + 1);
      if (range) return *range;
    }
    const PrefixProbe probe(constant);
    const size_t lo = partitionByProbe(field, probe, [](int r) { return r < 0; });
    size_t hi;
    if (prefix) {
      hi = partitionByProbe(field, probe, [](int r) { return r <= 0; });
    } else {
      // The texts equal to the constant end where those not less than constant + "\0" begin.
      const std::string successor = constant + '\0';
      hi = partitionByProbe(field, PrefixProbe(successor), [](int r) { return r < 0; });
    }
    return {lo, std::max(lo, hi)};  // an unsorted order must not give a negative range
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

  // --- saving ---
  // The live texts in a new arena, placed where a lookup reads them: a lookup in a field's order
  // reads the translations of a run of equal words from the next field (the other one of two),
  // so each field's texts are laid out in the sorted order of the field before it, cyclically.
  // The translations of a word held hundreds of times then lie together instead of scattered over
  // the whole arena. `records` gets the new records in file order, renumbered when some were
  // deleted (`renumbered` then maps each entry to its new number). Throws FileCreateError naming
  // `path` when the texts exceed the format.
  void layOutArena(const std::vector<uint32_t>& renumbered, const std::string& path,
                   std::vector<TextRef>& records, std::string& arena) const;

  // --- open and close ---
  void closeContents();
  void openContents();
};

}  // namespace zolvik

#endif  // ZOLVIK_CORE_TABLE_IMPL_H_
