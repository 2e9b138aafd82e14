#include "core/table.h"

#include <algorithm>
#include <cstring>

#include "core/atomic_file.h"
#include "core/errors.h"
#include "core/letter_folding.h"
#include "core/order_list.h"
#include "core/table_file.h"
#include "core/view_filter.h"

namespace zolvik {
namespace {

using Text = std::optional<std::string_view>;

// Byte order, a null value before every text (the empty text included).
int CompareTexts(const Text& a, const Text& b) {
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

bool Passes(const Text& text, const ViewFilter& filter) {
  if (!text) return false;  // a field without a value never passes
  if (filter.prefix) return text->substr(0, filter.constant.size()) == filter.constant;
  return *text == filter.constant;
}

}  // namespace

struct Table::Impl {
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
  std::unique_ptr<unsigned char[]> file_bytes;  // the loaded file, used in place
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
  std::vector<OrderList> orders;  // one per field, every live entry in each
  // The arrays that orders rebuilt by appendBatch were adopted from, by field.
  std::vector<std::vector<uint32_t>> batch_entries;
  std::vector<std::vector<uint64_t>> batch_keys;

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
        const int c = CompareTexts(table->text(other, field), value);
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
    const int c = CompareTexts(text(a, view_field), text(b, view_field));
    return c != 0 ? c < 0 : a < b;
  }
  bool inView(uint32_t entry) const {
    if (entry >= entryCount() || isDeleted(entry)) return false;
    if (!filterActive()) return true;
    const int field = findField(filter->field);
    return field >= 0 && Passes(text(entry, field), *filter);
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
        if (filter_field < 0 || Passes(text(entry, filter_field), *filter)) {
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

void Table::Impl::post() {
  Pending change = std::move(pending);
  pending = Pending();
  const size_t field_count = fields.size();
  uint64_t new_bytes = 0;
  for (const auto& value : change.values) new_bytes += value ? value->size() : 0;
  if (uint64_t{file_arena_size} + added_arena.size() + new_bytes > kMaxArenaSize ||
      (change.is_new && entryCount() >= kMaxEntries)) {
    throw tableError("The table is full");
  }
  uint32_t entry = change.entry;
  const int view_order = orderField();
  size_t rank_in_view_order = 0;
  const bool rank_known = change.is_new;  // a change may move other entries' ranks afterwards
  if (change.is_new) {
    entry = entryCount();
    for (size_t f = 0; f < field_count; ++f) added_records.push_back(storeText(change.values[f]));
    if (!deleted.empty()) deleted.push_back(0);
    // The places in all orders are searched together, their cache misses overlapping.
    std::vector<const OrderList*>& lists = scratch_lists;
    std::vector<ComesBefore>& places = scratch_places;
    std::vector<size_t>& ranks = scratch_ranks;
    lists.clear();
    places.clear();
    ranks.assign(field_count, 0);
    for (size_t f = 0; f < field_count; ++f) {
      lists.push_back(&orders[f]);
      places.emplace_back(this, f, text(entry, f), entry);
    }
    OrderList::partitionPoints(field_count, lists.data(), places.data(), ranks.data());
    for (size_t f = 0; f < field_count; ++f) {
      orders[f].insert(ranks[f], entry, places[f].key);
      if (static_cast<int>(f) == view_order) rank_in_view_order = ranks[f];
    }
    live_count += 1;
  } else {
    for (size_t f = 0; f < field_count; ++f) {
      const Text old_value = text(entry, f);
      const auto& new_value = change.values[f];
      if (old_value.has_value() == new_value.has_value() && (!old_value || *old_value == *new_value)) {
        continue;
      }
      orders[f].erase(rankOf(f, entry));
      if (old_value) garbage_bytes += old_value->size();
      ref(entry, f) = storeText(new_value);
      const Text value = text(entry, f);
      orders[f].insert(placeInOrder(f, value, entry), entry, value ? InlineKey(*value) : 0);
    }
  }
  unchanged_since_load = false;
  change_count += 1;
  has_current = true;
  current = entry;
  rebuildView(rank_known ? view_order : -1, rank_in_view_order);
  eof = !has_current;
  notifyReset();
}

void Table::Impl::appendBatch(int first_field, int second_field, size_t count,
                              const Table::PairAt& pair_at) {
  const size_t field_count = fields.size();
  const size_t first = static_cast<size_t>(first_field);
  const size_t second = static_cast<size_t>(second_field);
  const auto cut = [this](std::string_view text, size_t field) {
    return text.substr(0, fields[field].width);
  };
  uint64_t new_bytes = 0;
  for (size_t i = 0; i < count; ++i) {
    const auto [a, b] = pair_at(i);
    new_bytes += cut(a, first).size() + cut(b, second).size();
  }
  if (uint64_t{file_arena_size} + added_arena.size() + new_bytes > kMaxArenaSize ||
      uint64_t{entryCount()} + count > kMaxEntries) {
    throw tableError("The table is full");
  }
  const uint32_t first_new = entryCount();
  added_arena.reserve(added_arena.size() + new_bytes);
  added_records.reserve(added_records.size() + count * field_count);
  const auto store = [this](std::string_view text) -> TextRef {
    if (text.empty()) return {0, 0};
    const uint64_t offset = uint64_t{file_arena_size} + added_arena.size();
    added_arena += text;
    small_letters = small_letters || HasSmallAscii(text);
    return {static_cast<uint32_t>(offset), static_cast<uint32_t>(text.size())};
  };
  for (size_t i = 0; i < count; ++i) {
    const auto [a, b] = pair_at(i);
    for (size_t f = 0; f < field_count; ++f) {
      added_records.push_back(f == first    ? store(cut(a, first))
                              : f == second ? store(cut(b, second))
                                            : TextRef{0, kNullLength});
    }
  }
  if (!deleted.empty()) deleted.resize(entryCount(), 0);
  live_count += static_cast<uint32_t>(count);
  unchanged_since_load = false;
  change_count += 1;

  // Each order: the new entries sorted as that order sorts them, then merged with the old items
  // in one pass. An order that had no items and is not viewed is made only when it is first read:
  // a table filled from another format to be merged from is read in entry order and never sorted.
  const uint32_t last_new = entryCount() - 1;
  const int view_order = orderField();
  size_t rank_in_view_order = 0;
  batch_entries.resize(field_count);
  batch_keys.resize(field_count);
  for (size_t f = 0; f < field_count; ++f) {
    if (static_cast<int>(f) == view_order) {
      rank_in_view_order = mergeIntoOrder(f, first_new, last_new);
    } else if (orders[f].size() == 0) {
      orders[f].deferBuild(count, [this, f, first_new, last_new](OrderList&) {
        mergeIntoOrder(f, first_new, last_new);
      });
    } else {
      mergeIntoOrder(f, first_new, last_new);
    }
  }
  has_current = true;
  current = last_new;
  rebuildView(view_order, rank_in_view_order);
  eof = !has_current;
  notifyReset();
}

size_t Table::Impl::mergeIntoOrder(size_t f, uint32_t first_new, uint32_t last_new) {
  std::vector<KeyedItem> added(last_new - first_new + 1);
  for (uint32_t entry = first_new; entry <= last_new; ++entry) {
    const Text value = text(entry, f);
    added[entry - first_new] = {value ? InlineKey(*value) : 0, entry};
  }
  // Stable, so equal keys keep entry order; only keys that leave the texts open (null or empty,
  // or 8 bytes and more) need the texts.
  StableSortByKey(added);
  for (size_t begin = 0; begin < added.size();) {
    size_t end = begin + 1;
    while (end < added.size() && added[end].key == added[begin].key) ++end;
    const uint64_t length = added[begin].key & 0xFF;
    if (end - begin > 1 && (length == 0 || length >= 8)) {
      std::stable_sort(added.begin() + begin, added.begin() + end,
                       [this, f](const KeyedItem& a, const KeyedItem& b) {
                         return CompareTexts(text(a.id, f), text(b.id, f)) < 0;
                       });
    }
    begin = end;
  }
  std::vector<uint32_t> entries;
  std::vector<uint64_t> keys;
  entries.reserve(orders[f].size() + added.size());
  keys.reserve(orders[f].size() + added.size());
  size_t next_added = 0;
  size_t rank_of_last = 0;
  // Whether the next new entry goes before an old item: as ComesBefore orders them for post().
  const auto added_first = [&](uint32_t old_entry, uint64_t old_key) {
    const KeyedItem& item = added[next_added];
    if (item.key != old_key) return item.key < old_key;
    const uint64_t length = item.key & 0xFF;
    if (length == 0 || length >= 8) {
      const int c = CompareTexts(text(item.id, f), text(old_entry, f));
      if (c != 0) return c < 0;
    }
    return item.id < old_entry;
  };
  const auto take_added = [&]() {
    if (added[next_added].id == last_new) rank_of_last = entries.size();
    entries.push_back(added[next_added].id);
    keys.push_back(added[next_added].key);
    ++next_added;
  };
  orders[f].forEachBlock([&](const uint32_t* old_entries, const uint64_t* old_keys, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      while (next_added < added.size() && added_first(old_entries[i], old_keys[i])) take_added();
      entries.push_back(old_entries[i]);
      keys.push_back(old_keys[i]);
    }
  });
  while (next_added < added.size()) take_added();
  // The list is moved onto the new arrays before the arrays it may still point into are freed.
  orders[f].adopt(entries.data(), keys.data(), entries.size());
  batch_entries[f] = std::move(entries);
  batch_keys[f] = std::move(keys);
  return rank_of_last;
}

void Table::Impl::removeEntry(uint32_t entry) {
  for (size_t f = 0; f < fields.size(); ++f) {
    orders[f].erase(rankOf(f, entry));
    const uint32_t length = ref(entry, f).length;
    if (length != kNullLength) garbage_bytes += length;
  }
  if (deleted.empty()) deleted.assign(entryCount(), 0);
  deleted[entry] = 1;
  live_count -= 1;
  unchanged_since_load = false;
  change_count += 1;
}

void Table::Impl::closeContents() {
  open = false;
  generation += 1;
  fields.clear();
  file_bytes.reset();
  file_size = 0;
  unchanged_since_load = false;
  loaded_records = nullptr;
  loaded_count = 0;
  file_arena = nullptr;
  file_arena_size = 0;
  added_records = {};
  added_arena = {};
  small_letters = true;
  garbage_bytes = 0;
  deleted = {};
  live_count = 0;
  orders.clear();
  batch_entries = {};
  batch_keys = {};
  view_list = {};
  view_kind = ViewKind::kAllEntries;
  has_current = false;
  current_row = -1;
  eof = true;
  pending = Pending();
}

// Shows the contents just put in place: the kept order applies, the first entry is current.
void Table::Impl::openContents() {
  if (order >= 0 && findField(declared[order].field) < 0) {
    const std::string missing = declared[order].field;
    closeContents();
    throw fieldNotFound(missing);
  }
  open = true;
  has_current = false;
  rebuildView();
  eof = !has_current;
}

// ---------------------------------------------------------------------------------------------

Table::Table(std::string name) : impl_(std::make_unique<Impl>(std::move(name))) {}
Table::~Table() = default;

const std::string& Table::name() const { return impl_->name; }

void Table::declareOrder(const std::string& order_name, const std::string& field_name) {
  for (Impl::DeclaredOrder& order : impl_->declared) {
    if (EqualIgnoringAsciiCase(order.name, order_name)) {
      order.field = field_name;
      return;
    }
  }
  impl_->declared.push_back({order_name, field_name});
}

void Table::loadFromFile(const std::string& path) {
  Impl& t = *impl_;
  const bool was_open = t.open;
  t.closeContents();
  try {
    TableFileImage image = ReadTableFile(path);
    t.fields = std::move(image.fields);
    t.file_bytes = std::move(image.bytes);
    t.file_size = image.size;
    t.unchanged_since_load = true;
    t.loaded_records = image.records;
    t.loaded_count = image.entry_count;
    t.file_arena = image.arena;
    t.file_arena_size = image.arena_size;
    t.small_letters = image.arena_has_small_letters;
    t.live_count = image.entry_count;
    t.orders.resize(t.fields.size());
    for (size_t f = 0; f < t.fields.size(); ++f) {
      t.orders[f].adopt(image.order_entries[f], image.order_keys[f], image.entry_count);
    }
    t.openContents();
  } catch (...) {
    t.closeContents();
    if (was_open) t.notifyReset();
    throw;
  }
  t.notifyReset();
}

void Table::saveToFile(const std::string& path) const {
  const Impl& t = *impl_;
  if (!t.open) return;  // nothing to save: no file is created or changed
  if (t.unchanged_since_load) {
    WriteFileAtomically(
        path, std::string_view(reinterpret_cast<const char*>(t.file_bytes.get()), t.file_size));
    return;
  }
  // Written as pieces of the memory that holds the table: the loaded image in place, the texts
  // and entries added since, the order blocks. The texts keep their places in the arena unless a
  // quarter of it is no longer referred to; then they are packed anew. Entries are renumbered in
  // file order when some were deleted.
  const uint32_t count = t.entryCount();
  const size_t field_count = t.fields.size();
  const auto bytes_of = [](const auto* data, size_t n) {
    return std::string_view(reinterpret_cast<const char*>(data), n * sizeof(*data));
  };
  std::vector<uint32_t> renumbered;
  if (!t.deleted.empty()) {
    renumbered.resize(count);
    uint32_t next = 0;
    for (uint32_t e = 0; e < count; ++e) renumbered[e] = t.deleted[e] ? 0 : next++;
  }
  const uint64_t kept_arena = uint64_t{t.file_arena_size} + t.added_arena.size();
  const bool pack = t.garbage_bytes * 4 > kept_arena;
  std::vector<TextRef> records;  // the records, when they cannot be written where they are
  std::string packed_arena;
  if (pack) {
    // Counted, not derived from the garbage: a crafted file may let texts share bytes.
    uint64_t size = 0;
    for (uint32_t e = 0; e < count; ++e) {
      if (t.isDeleted(e)) continue;
      for (size_t f = 0; f < field_count; ++f) {
        const uint32_t length = t.ref(e, f).length;
        if (length != kNullLength) size += length;
      }
    }
    if (size > kMaxArenaSize) {
      throw FileCreateError(path, "the table is larger than the file format can hold");
    }
    packed_arena.reserve(size);
    records.reserve(size_t{t.live_count} * field_count);
    for (uint32_t e = 0; e < count; ++e) {
      if (t.isDeleted(e)) continue;
      for (size_t f = 0; f < field_count; ++f) {
        const Text value = t.text(e, f);
        if (!value) {
          records.push_back({0, kNullLength});
        } else {
          records.push_back({static_cast<uint32_t>(packed_arena.size()),
                             static_cast<uint32_t>(value->size())});
          packed_arena += *value;
        }
      }
    }
  } else if (!t.deleted.empty()) {
    records.reserve(size_t{t.live_count} * field_count);
    for (uint32_t e = 0; e < count; ++e) {
      if (t.isDeleted(e)) continue;
      for (size_t f = 0; f < field_count; ++f) records.push_back(t.ref(e, f));
    }
  }

  TableFileWriter writer(t.fields, t.live_count, pack ? packed_arena.size() : kept_arena,
                         "Cannot create file " + path);
  if (pack || !t.deleted.empty()) {
    writer.records(bytes_of(records.data(), records.size()));
  } else {
    writer.records(bytes_of(t.loaded_records, size_t{t.loaded_count} * field_count));
    writer.records(bytes_of(t.added_records.data(), t.added_records.size()));
  }
  if (pack) {
    writer.arena(packed_arena);
  } else {
    writer.arena(std::string_view(t.file_arena, t.file_arena_size));
    writer.arena(t.added_arena);
  }
  std::vector<std::vector<uint32_t>> renumbered_orders(renumbered.empty() ? 0 : field_count);
  for (size_t f = 0; f < field_count; ++f) {
    writer.orderKeys(f, {});
    t.orders[f].forEachBlock([&](const uint32_t*, const uint64_t* keys, size_t n) {
      writer.orderKeys(f, bytes_of(keys, n));
    });
    writer.orderEntries(f, {});
    if (renumbered.empty()) {
      t.orders[f].forEachBlock([&](const uint32_t* entries, const uint64_t*, size_t n) {
        writer.orderEntries(f, bytes_of(entries, n));
      });
    } else {
      std::vector<uint32_t>& entries = renumbered_orders[f];
      entries.reserve(t.live_count);
      t.orders[f].forEachBlock([&](const uint32_t* block, const uint64_t*, size_t n) {
        for (size_t i = 0; i < n; ++i) entries.push_back(renumbered[block[i]]);
      });
      writer.orderEntries(f, bytes_of(entries.data(), entries.size()));
    }
  }
  WriteFileAtomically(path, writer.finish());
}

void Table::create(const std::vector<FieldDef>& fields) {
  Impl& t = *impl_;
  CheckFieldDefinitions(fields, t.name);
  const bool was_open = t.open;
  t.closeContents();
  t.fields = fields;
  t.orders.resize(fields.size());
  t.small_letters = false;
  try {
    t.openContents();
  } catch (...) {
    if (was_open) t.notifyReset();
    throw;
  }
  t.notifyReset();
}

void Table::open() {
  if (!impl_->open) throw impl_->closedError();  // closing dropped the contents
}

void Table::close() {
  Impl& t = *impl_;
  if (!t.open) return;
  t.closeContents();
  t.notifyReset();
}

bool Table::isOpen() const { return impl_->open; }

uint64_t Table::changeCount() const { return impl_->change_count; }

const std::vector<Table::FieldDef>& Table::fields() const { return impl_->fields; }

int Table::fieldIndex(std::string_view field_name) const {
  return impl_->fieldIndex(field_name);
}

namespace {

// The declared order of that name (without regard to case), -1 for "", or the table's error.
template <typename Impl>
int DeclaredOrderIndex(const Impl& t, const std::string& order_name) {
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
  const int index = DeclaredOrderIndex(t, order_name);
  t.endPending();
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
  if (!t.open || !t.filtered || prefix.empty() || !IsFilterFieldName(field_name)) {
    selectOrderAndFilterText(order_name, PrefixFilterText(field_name, prefix));
    return;
  }
  // What parsing PrefixFilterText(field_name, prefix) gives, checked as selectOrderAndFilterText
  // checks it, without building anything new.
  const int index = DeclaredOrderIndex(t, order_name);
  t.endPending();
  const int order_field = index >= 0 ? t.fieldIndex(t.declared[index].field) : -1;
  const int filter_field = t.fieldIndex(field_name);
  t.order = index;
  AssignPrefixFilterText(t.filter_text, field_name, prefix);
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
  if (index == t.order) return;
  if (index >= 0) t.fieldIndex(t.declared[index].field);  // the file must have the field
  t.order = index;
  t.rebuildView();
  t.eof = !t.has_current;
  t.notifyReset();
}

const std::string& Table::currentOrder() const {
  static const std::string kNone;
  return impl_->order < 0 ? kNone : impl_->declared[impl_->order].name;
}

void Table::setFilterText(const std::string& text) {
  Impl& t = *impl_;
  std::optional<ViewFilter> parsed;
  if (!text.empty()) parsed = ParseViewFilter(text);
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
  const int field = t.fieldIndex(field_name);
  if (t.pending.active) return t.pending.values[field];
  if (!t.has_current) return std::nullopt;
  const Text value = t.text(t.current, field);
  if (!value) return std::nullopt;
  return std::string(*value);
}

void Table::append() {
  Impl& t = *impl_;
  t.requireOpen();
  t.endPending();
  t.pending.active = true;
  t.pending.is_new = true;
  t.pending.modified = false;
  t.pending.values.assign(t.fields.size(), std::nullopt);
}

void Table::edit() {
  Impl& t = *impl_;
  t.requireOpen();
  if (t.pending.active) return;
  if (!t.has_current) {
    append();  // nothing to change in an empty view: a new entry instead
    return;
  }
  t.pending.active = true;
  t.pending.is_new = false;
  t.pending.modified = false;
  t.pending.entry = t.current;
  t.pending.values.clear();
  for (size_t f = 0; f < t.fields.size(); ++f) {
    const Text value = t.text(t.current, f);
    t.pending.values.push_back(value ? std::optional<std::string>(*value) : std::nullopt);
  }
}

void Table::setFieldText(std::string_view field_name, std::string_view text) {
  Impl& t = *impl_;
  const int field = t.fieldIndex(field_name);
  if (!t.pending.active) throw t.tableError("Dataset not in edit or insert mode");
  t.pending.values[field] = std::string(text.substr(0, t.fields[field].width));
  t.pending.modified = true;
}

void Table::post() {
  Impl& t = *impl_;
  t.requireOpen();
  if (t.pending.active) t.post();
}

void Table::appendBatch(int first_field, int second_field,
                        const std::vector<std::pair<std::string_view, std::string_view>>& pairs) {
  appendBatch(first_field, second_field, pairs.size(), [&pairs](size_t i) { return pairs[i]; });
}

void Table::appendBatch(int first_field, int second_field, size_t count, const PairAt& pair_at) {
  Impl& t = *impl_;
  t.requireOpen();
  const int field_count = static_cast<int>(t.fields.size());
  if (first_field < 0 || first_field >= field_count || second_field < 0 ||
      second_field >= field_count || first_field == second_field) {
    throw Error("appendBatch: invalid field index");
  }
  if (count == 0) return;
  t.endPending();
  t.appendBatch(first_field, second_field, count, pair_at);
}

void Table::cancel() {
  Impl& t = *impl_;
  t.requireOpen();
  t.pending = Impl::Pending();
}

bool Table::editing() const { return impl_->pending.active; }

void Table::deleteCurrent() {
  Impl& t = *impl_;
  t.requireOpen();
  t.pending = Impl::Pending();  // a pending change of the entry goes with it
  if (!t.has_current) return;
  const int64_t row = t.current_row;
  t.removeEntry(t.current);
  t.has_current = false;
  t.rebuildView();
  t.setRow(row);  // the next entry moves up into the row; from the last row, the previous one
  t.eof = !t.has_current;
  t.notifyReset();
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
  t.setRow(row);
  t.eof = !t.has_current;
}

std::optional<std::string_view> Table::valueAtRow(int64_t row, int field_index) const {
  const Impl& t = *impl_;
  if (!t.open || row < 0 || static_cast<size_t>(row) >= t.viewSize() || field_index < 0 ||
      static_cast<size_t>(field_index) >= t.fields.size()) {
    return std::nullopt;
  }
  return t.text(t.entryAtRow(static_cast<size_t>(row)), static_cast<size_t>(field_index));
}

std::pair<int64_t, int64_t> Table::rowsWithPrefix(std::string_view prefix, int64_t from,
                                                  int64_t to) const {
  const Impl& t = *impl_;
  const int64_t size = t.open ? static_cast<int64_t>(t.viewSize()) : 0;
  from = std::clamp<int64_t>(from, 0, size);
  to = std::clamp<int64_t>(to, from, size);
  const int field = t.open ? t.viewOrderField() : -1;
  if (field < 0 || from == to) return {from, from};
  // Searched among the rows asked for only: a lookup narrows its range character by character.
  const PrefixProbe probe(prefix);
  const int64_t begin = t.rowPartition(field, probe, [](int r) { return r < 0; }, from, to);
  const int64_t end = t.rowPartition(field, probe, [](int r) { return r <= 0; }, begin, to);
  return {begin, end};
}

int64_t Table::firstRowNotBefore(std::string_view text, int64_t from, int64_t to) const {
  const Impl& t = *impl_;
  const int64_t size = t.open ? static_cast<int64_t>(t.viewSize()) : 0;
  from = std::clamp<int64_t>(from, 0, size);
  to = std::clamp<int64_t>(to, from, size);
  const int field = t.open ? t.viewOrderField() : -1;
  if (field < 0 || from == to) return to;
  // What comes before every text that begins with `text` is what comes before `text` itself.
  return t.rowPartition(field, PrefixProbe(text), [](int r) { return r < 0; }, from, to);
}

void Table::valuesAtRows(int64_t begin, int64_t end, int field_index,
                         std::vector<std::optional<std::string_view>>& out) const {
  const Impl& t = *impl_;
  const int64_t size = t.open ? static_cast<int64_t>(t.viewSize()) : 0;
  begin = std::clamp<int64_t>(begin, 0, size);
  end = std::clamp<int64_t>(end, begin, size);
  const size_t start = out.size();
  out.resize(start + static_cast<size_t>(end - begin));
  if (begin == end || field_index < 0 || static_cast<size_t>(field_index) >= t.fields.size()) {
    return;
  }
  const size_t field = static_cast<size_t>(field_index);
  std::vector<const TextRef*> refs;
  refs.reserve(static_cast<size_t>(end - begin));
  const auto note = [&](uint32_t entry) {
    const TextRef* r = &t.ref(entry, field);
    Prefetch(r);
    refs.push_back(r);
  };
  if (t.view_kind == Impl::ViewKind::kRange) {
    t.orders[t.view_field].forEachInRange(
        t.view_lo + static_cast<size_t>(begin), t.view_lo + static_cast<size_t>(end),
        [&](const uint32_t* entries, const uint64_t*, size_t n) {
          for (size_t i = 0; i < n; ++i) note(entries[i]);
        });
  } else {
    for (int64_t row = begin; row < end; ++row) note(t.entryAtRow(static_cast<size_t>(row)));
  }
  for (size_t i = 0; i < refs.size(); ++i) {
    const Text value = t.textOf(*refs[i]);
    if (value) Prefetch(value->data());
    out[start + i] = value;
  }
}

bool Table::textsMayHoldSmallLetters() const { return impl_->small_letters; }

int Table::orderFieldIndex() const { return impl_->open ? impl_->orderField() : -1; }

uint64_t Table::orderKeyAtRow(int64_t row) const {
  const Impl& t = *impl_;
  const int field = t.open ? t.viewOrderField() : -1;
  if (field < 0 || row < 0 || static_cast<size_t>(row) >= t.viewSize()) return 0;
  if (t.view_kind == Impl::ViewKind::kRange) {
    return t.orders[field].keyAt(t.view_lo + static_cast<size_t>(row));
  }
  const Text value = t.text(t.entryAtRow(static_cast<size_t>(row)), static_cast<size_t>(field));
  return value ? InlineKey(*value) : 0;
}

void Table::setListener(TableListener* listener) { impl_->listener = listener; }

TableListener* Table::listener() const { return impl_->listener; }

}  // namespace zolvik
