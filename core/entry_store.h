#ifndef ZOLVIK_CORE_ENTRY_STORE_H_
#define ZOLVIK_CORE_ENTRY_STORE_H_

// The entries of a table, shared by the files that implement the table (table_impl.h). Not for
// other users: table.h is the table's interface.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "core/field_def.h"
#include "core/large_bytes.h"
#include "core/letter_folding.h"
#include "core/order_list.h"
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


// The entry store: the fields, the entries (the loaded file used in place and the entries added
// since, their texts in arenas), the deletions, each field's sorted order of the live entries, and
// the pending change. It knows nothing of what a view shows or where a cursor stands; each order
// it keeps holds every live entry, sorted by (text, entry) as far as a loaded file's orders are.
struct EntryStore {
  using Text = table_detail::Text;
  using PrefixProbe = table_detail::PrefixProbe;
  // An entry being added or changed, stored by post().
  struct Pending {
    bool active = false;
    bool is_new = false;
    bool modified = false;
    uint32_t entry = 0;
    std::vector<std::optional<std::string>> values;
  };

  explicit EntryStore(std::string table_name) : name(std::move(table_name)) {}

  std::string name;  // the table's, which its errors begin with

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
    return const_cast<EntryStore*>(this)->ref(entry, field);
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

  // --- orders ---
  // Whether an item of a field's order comes before (text, entry) in that order.
  struct ComesBefore {
    const EntryStore* table;
    size_t field;
    Text value;
    uint32_t entry;
    uint64_t key;
    bool key_decides_equality;  // equal keys with a length byte of 1..7 mean equal texts

    ComesBefore(const EntryStore* t, size_t f, const Text& v, uint32_t e)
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
};

}  // namespace table_detail
}  // namespace zolvik

#endif  // ZOLVIK_CORE_ENTRY_STORE_H_
