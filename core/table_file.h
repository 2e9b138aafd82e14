#ifndef ZOLVIK_CORE_TABLE_FILE_H_
#define ZOLVIK_CORE_TABLE_FILE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

#include "core/large_bytes.h"
#include "core/field_def.h"

namespace zolvik {

// The dictionary file (read in table_file_reader.cc, written in table_file_writer.cc, its checksum
// in checksum.h): a little-endian binary image that a table uses in place after one read and
// one validation pass (docs/file-format.md gives the layout). Loading never sorts and never builds
// a string per entry: the file carries each field's sorted order with inline keys.

// Where a field value lives in the string arena. A null value has length kNullLength.
struct TextRef {
  uint32_t offset;
  uint32_t length;
};
inline constexpr uint32_t kNullLength = 0xFFFFFFFFu;

// Limits that every file and every created table keep.
inline constexpr size_t kMaxFields = 256;
inline constexpr size_t kMaxFieldNameLength = 255;
inline constexpr uint32_t kMaxFieldWidth = 1u << 20;
inline constexpr uint64_t kMaxEntries = 0xFFFFFFF0u;  // entry numbers are 32-bit
inline constexpr uint64_t kMaxArenaSize = 0xFFFFFFFFu;  // arena offsets are 32-bit

// The field whose records a stored order of `field` carries beside its items, and the field whose
// order carries the records of `field`: the next field and the one before it, cyclically (the
// other of two; the field itself when there is one).
constexpr size_t CompanionField(size_t field, size_t field_count) {
  return (field + 1) % field_count;
}
constexpr size_t CarrierField(size_t field, size_t field_count) {
  return (field + field_count - 1) % field_count;
}

// Throws Error("<name>: ...") unless the definitions keep the limits above: 1..kMaxFields fields,
// names of 1..kMaxFieldNameLength bytes unique without regard to case, widths 1..kMaxFieldWidth.
void CheckFieldDefinitions(const std::vector<FieldDef>& fields, const std::string& name);

// A validated file image. The pointers point into `bytes`; records are writable so that a changed
// entry can be stored in place.
struct TableFileImage {
  LargeBytes bytes;
  size_t size = 0;
  std::vector<FieldDef> fields;
  uint32_t entry_count = 0;
  TextRef* records = nullptr;  // entry_count * fields.size(), entry by entry
  const char* arena = nullptr;
  uint32_t arena_size = 0;
  // Whether the arena holds a letter a to z anywhere (HasSmallAscii), found by the validation
  // pass: false means that upper-casing leaves every stored text as it is.
  bool arena_has_small_letters = true;
  std::vector<const uint32_t*> order_entries;  // per field: the entries in sorted sequence
  std::vector<const uint64_t*> order_keys;     // per field: their inline keys (order_list.h)
  // Per field: beside each item of the order, the record of the entry's text in the next field
  // (the other of two; the field itself when there is one), as 8 record bytes. Null for a file
  // of version 1, which does not hold them.
  std::vector<const uint64_t*> order_companions;
};

// Validates `size` bytes and describes them; takes the bytes over. Everything is checked before it
// is used: sizes and offsets in bounds, every text (the orders' companions too) inside the arena
// and within its field's width, each stored order a permutation of the entries, and the checksum.
// Files of version 1 (without the companions) are read too. Whether the stored orders are
// sorted is not checked (the table stays memory-safe when they are not). Throws Error naming
// `name`: "<name> is not a dictionary file", "<name> is damaged", or an unsupported version.
TableFileImage ParseTableFile(LargeBytes bytes, size_t size,
                              const std::string& name);

// Reads the file whole into fresh memory, validating each piece as it arrives (while it is still
// in cache), as ParseTableFile does. "Cannot open file <path>" when it cannot be read.
TableFileImage ReadTableFile(const std::string& path);

// Puts a file together from pieces of memory that already hold its parts (the table's loaded
// image, its later additions), so that saving copies nothing it need not: the sections are given
// in file order, padding and checksum are added, and the pieces go to WriteFileAtomically. The
// pieces point into the caller's memory, which must stay as it is until they are written.
class TableFileWriter {
 public:
  // Throws Error(failure_text) when the sizes exceed the format's limits.
  TableFileWriter(const std::vector<FieldDef>& fields, uint64_t entry_count,
                  uint64_t arena_size, std::string failure_text);
  ~TableFileWriter();
  TableFileWriter(const TableFileWriter&) = delete;
  TableFileWriter& operator=(const TableFileWriter&) = delete;

  // Each adds the next bytes of its section; a section may come in several pieces. Every section
  // is visited at least once, in file order (an empty piece will do).
  void records(std::string_view bytes);
  void arena(std::string_view bytes);
  void orderKeys(size_t field, std::string_view bytes);
  void orderEntries(size_t field, std::string_view bytes);
  void orderCompanions(size_t field, std::string_view bytes);
  // The whole file as pieces, checksum included. Error(failure_text) if a section came out short
  // or long.
  const std::vector<std::string_view>& finish();

 private:
  void addTo(uint64_t previous_end, uint64_t section_start, uint64_t section_end,
             std::string_view bytes);
  void padTo(uint64_t previous_end, uint64_t offset);
  void add(std::string_view bytes);
  uint64_t orderEnd(size_t field) const;

  std::string failure_text_;
  std::string head_;  // header and field definitions
  std::vector<std::string_view> pieces_;
  uint64_t at_ = 0;
  uint64_t entry_count_ = 0;
  size_t field_count_ = 0;
  uint64_t records_offset_ = 0;
  uint64_t arena_offset_ = 0;
  uint64_t arena_end_ = 0;
  uint64_t orders_offset_ = 0;
  uint64_t order_stride_ = 0;
  uint64_t file_size_ = 0;
  struct Checksum;
  std::unique_ptr<Checksum> checksum_;
  unsigned char checksum_bytes_[8] = {};
};

}  // namespace zolvik

#endif  // ZOLVIK_CORE_TABLE_FILE_H_
