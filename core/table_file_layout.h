#ifndef ZOLVIK_CORE_TABLE_FILE_LAYOUT_H_
#define ZOLVIK_CORE_TABLE_FILE_LAYOUT_H_

// The dictionary file's header and where its sections lie, shared by its reader
// (table_file_reader.cc) and its writer (table_file_writer.cc). Not for other users: table_file.h
// is the format's interface.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/field_def.h"
#include "core/table_file.h"

namespace zolvik::table_file_layout {

inline constexpr unsigned char kMagic[8] = {'Z', 'V', 'D', 'I', 'C', 'T', '\r', '\n'};
// Version 2 added the companions beside each order; version 1 files are still read.
constexpr uint32_t kVersion = 2;
constexpr uint32_t kVersionWithoutCompanions = 1;

// Header fields: byte offsets.
constexpr size_t kVersionAt = 8;
constexpr size_t kFieldCountAt = 12;
constexpr size_t kEntryCountAt = 16;
constexpr size_t kFileSizeAt = 24;
constexpr size_t kDefinitionsOffsetAt = 32;
constexpr size_t kRecordsOffsetAt = 40;
constexpr size_t kArenaOffsetAt = 48;
constexpr size_t kArenaSizeAt = 56;
constexpr size_t kOrdersOffsetAt = 64;
constexpr size_t kHeaderSize = 80;  // 72..79 reserved, zero
constexpr size_t kChecksumSize = 8;

constexpr uint64_t Align8(uint64_t n) { return (n + 7) & ~uint64_t{7}; }

template <typename T>
T Load(const unsigned char* p) {
  T value;
  std::memcpy(&value, p, sizeof value);
  return value;
}

template <typename T>
void Store(unsigned char* p, T value) {
  std::memcpy(p, &value, sizeof value);
}

// Where everything lies, derived from the counts alone; a file must agree with it exactly.
struct Layout {
  uint64_t records_offset;
  uint64_t arena_offset;
  uint64_t orders_offset;
  uint64_t order_stride;  // bytes per field: keys, then entries padded to 8, then companions
  uint64_t file_size;
};

// Callers keep field_count <= kMaxFields, entry_count <= kMaxEntries and arena_size <=
// kMaxArenaSize, so no sum or product below can overflow 64 bits.
inline Layout ComputeLayout(uint64_t definitions_end, uint64_t field_count, uint64_t entry_count,
                     uint64_t arena_size, bool companions = true) {
  Layout layout;
  layout.records_offset = Align8(definitions_end);
  layout.arena_offset = layout.records_offset + entry_count * field_count * sizeof(TextRef);
  layout.orders_offset = Align8(layout.arena_offset + arena_size);
  layout.order_stride = entry_count * sizeof(uint64_t) + Align8(entry_count * sizeof(uint32_t)) +
                        (companions ? entry_count * sizeof(TextRef) : 0);
  layout.file_size = layout.orders_offset + field_count * layout.order_stride + kChecksumSize;
  return layout;
}

// Whether a record names a text beyond the arena or wider than its field (a null one never does).
// Without branches: the validation runs it over millions of records.
inline bool OutsideBounds(const TextRef& r, uint64_t width, uint64_t arena) {
  const uint64_t length = r.length;
  const uint64_t offset = r.offset;
  return (length != kNullLength) & ((length > width) | (offset + length > arena));
}

// Empty when the definitions keep the limits, else what is wrong.
std::string FieldDefinitionsProblem(const std::vector<FieldDef>& fields);

}  // namespace zolvik::table_file_layout

#endif  // ZOLVIK_CORE_TABLE_FILE_LAYOUT_H_
