// Loading a table from its file, saving it, creating it anew and closing it.
#include <cstdint>
#include <string>
#include <vector>

#include "core/atomic_file.h"
#include "core/table.h"
#include "core/table_file.h"
#include "core/table_impl.h"

namespace zolvik {

using table_detail::Text;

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
  batch_payloads = {};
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
    t.batch_payloads.resize(t.fields.size());
    for (size_t f = 0; f < t.fields.size(); ++f) {
      const uint64_t* payloads = image.order_companions[f];
      if (payloads == nullptr) {
        // A file of the version before the orders held their companions: made once here.
        std::vector<uint64_t>& made = t.batch_payloads[f];
        made.resize(image.entry_count);
        for (uint32_t rank = 0; rank < image.entry_count; ++rank) {
          made[rank] = t.payloadOf(image.order_entries[f][rank], f);
        }
        payloads = made.data();
      }
      t.orders[f].adopt(image.order_entries[f], image.order_keys[f], payloads, image.entry_count);
    }
    t.openContents();
  } catch (...) {
    t.closeContents();
    if (was_open) t.notifyReset();
    throw;
  }
  t.notifyReset();
}

void table_detail::EntryStore::layOutArena(const std::vector<uint32_t>& renumbered,
                                           const std::string& path, std::vector<TextRef>& records,
                                           std::string& arena) const {
  const EntryStore& t = *this;
  const uint32_t count = t.entryCount();
  const size_t field_count = t.fields.size();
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
  arena.reserve(size);
  records.assign(size_t{t.live_count} * field_count, TextRef{0, kNullLength});
  for (size_t f = 0; f < field_count; ++f) {
    const size_t by = t.carrierField(f);
    // Every live entry is in each order exactly once, so every record is written once.
    t.orders[by].forEachBlock([&](const uint32_t* entries, const uint64_t*, size_t n) {
      for (size_t i = 0; i < n; ++i) {
        const uint32_t entry = entries[i];
        const Text value = t.text(entry, f);
        if (!value) continue;
        const size_t number = renumbered.empty() ? entry : renumbered[entry];
        records[number * field_count + f] = {static_cast<uint32_t>(arena.size()),
                                             static_cast<uint32_t>(value->size())};
        arena += *value;
      }
    });
  }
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
  // quarter of it is no longer referred to, or a quarter of it was added since the load (a table
  // made from nothing, a large import); then they are laid out anew for the lookup (layOutArena).
  // Entries are renumbered in file order when some were deleted.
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
  const bool pack = t.garbage_bytes * 4 > kept_arena || t.added_arena.size() * 4 > kept_arena;
  std::vector<TextRef> records;  // the records, when they cannot be written where they are
  std::string packed_arena;
  if (pack) {
    t.layOutArena(renumbered, path, records, packed_arena);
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
  // Each order's companions, when the texts were laid out anew.
  std::vector<std::vector<TextRef>> new_companions(pack ? field_count : 0);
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
    writer.orderCompanions(f, {});
    if (!pack) {
      t.orders[f].forEachBlockWithPayloads(
          [&](const uint32_t*, const uint64_t*, const uint64_t* payloads, size_t n) {
            writer.orderCompanions(f, bytes_of(payloads, n));
          });
    } else {
      // The new records of the companion field, in the order's sequence.
      const size_t companion = t.companionField(f);
      std::vector<TextRef>& companions = new_companions[f];
      companions.reserve(t.live_count);
      t.orders[f].forEachBlock([&](const uint32_t* entries, const uint64_t*, size_t n) {
        for (size_t i = 0; i < n; ++i) {
          const size_t number = renumbered.empty() ? entries[i] : renumbered[entries[i]];
          companions.push_back(records[number * field_count + companion]);
        }
      });
      writer.orderCompanions(f, bytes_of(companions.data(), companions.size()));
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

}  // namespace zolvik
