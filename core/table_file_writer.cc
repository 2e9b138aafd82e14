/*
 * Builds the image of a dictionary file as a list of views, checksumming the bytes as they are
 * added. The constructor derives the section boundaries from the counts and writes the header; the
 * section methods then hand their bounds to addTo, which pads up to the section's start and
 * refuses bytes past its end. All of them advance the shared file position at_, so sections must
 * come in file order, with finish last.
 */
#include <algorithm>
#include <cstring>
#include <memory>
#include <utility>

#include "core/checksum.h"
#include "core/errors.h"
#include "core/table_file.h"
#include "core/table_file_layout.h"

namespace zolvik {

using namespace table_file_layout;  // NOLINT: the layout is this file's vocabulary

struct TableFileWriter::Checksum {
  // Whole 32-byte blocks go to the state; a partial block waits for the next piece.
  void add(const unsigned char* p, size_t n) {
    total += n;
    // Pieces of 20 and then 50 bytes: the first leaves 20 carried, the second gives 12 to complete
    // that block, sends 32 directly and carries 6.
    if (carried > 0) {
      const size_t take = std::min(n, sizeof carry - carried);
      std::memcpy(carry + carried, p, take);
      carried += take;
      p += take;
      n -= take;
      if (carried < sizeof carry) return;
      state.addBlocks(carry, sizeof carry);
      carried = 0;
    }
    const size_t whole = n & ~size_t{31};
    state.addBlocks(p, whole);
    std::memcpy(carry, p + whole, n - whole);
    carried = n - whole;
  }
  uint64_t finish() const { return state.finish(carry, carried, total); }

  ChecksumState state;
  unsigned char carry[32];
  size_t carried = 0;
  uint64_t total = 0;
};

TableFileWriter::TableFileWriter(const std::vector<FieldDef>& fields,
                                 uint64_t entry_count, uint64_t arena_size,
                                 std::string failure_text)
    : failure_text_(std::move(failure_text)),
      entry_count_(entry_count),
      checksum_(std::make_unique<Checksum>()) {
  // Must come before ComputeLayout, whose sums stay within 64 bits only under these limits.
  if (!FieldDefinitionsProblem(fields).empty() || entry_count > kMaxEntries ||
      arena_size > kMaxArenaSize) {
    throw Error(failure_text_);
  }
  // Names of 6 and 7 bytes end the definitions at 80 + 14 + 15 = 109, so the records start at 112
  // after 3 bytes of padding.
  uint64_t definitions_end = kHeaderSize;
  for (const FieldDef& field : fields) definitions_end += 8 + field.name.size();
  const Layout layout = ComputeLayout(definitions_end, fields.size(), entry_count, arena_size);
  field_count_ = fields.size();
  records_offset_ = layout.records_offset;
  arena_offset_ = layout.arena_offset;
  arena_end_ = layout.arena_offset + arena_size;
  orders_offset_ = layout.orders_offset;
  order_stride_ = layout.order_stride;
  file_size_ = layout.file_size;

  // The zero fill also sets the reserved header bytes.
  head_.assign(definitions_end, '\0');
  unsigned char* p = reinterpret_cast<unsigned char*>(head_.data());
  std::memcpy(p, kMagic, sizeof kMagic);
  Store<uint32_t>(p + kVersionAt, kVersion);
  Store<uint32_t>(p + kFieldCountAt, static_cast<uint32_t>(fields.size()));
  Store<uint64_t>(p + kEntryCountAt, entry_count);
  Store<uint64_t>(p + kFileSizeAt, layout.file_size);
  Store<uint64_t>(p + kDefinitionsOffsetAt, kHeaderSize);
  Store<uint64_t>(p + kRecordsOffsetAt, layout.records_offset);
  Store<uint64_t>(p + kArenaOffsetAt, layout.arena_offset);
  Store<uint64_t>(p + kArenaSizeAt, arena_size);
  Store<uint64_t>(p + kOrdersOffsetAt, layout.orders_offset);
  size_t at = kHeaderSize;
  for (const FieldDef& field : fields) {
    Store<uint32_t>(p + at, field.width);
    Store<uint32_t>(p + at + 4, static_cast<uint32_t>(field.name.size()));
    std::memcpy(p + at + 8, field.name.data(), field.name.size());
    at += 8 + field.name.size();
  }
  // From here pieces_ points into head_, which must not change any more.
  add(head_);
}

// Defined here because unique_ptr needs the complete Checksum type to delete it.
TableFileWriter::~TableFileWriter() = default;

void TableFileWriter::add(std::string_view bytes) {
  if (bytes.empty()) return;
  checksum_->add(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  at_ += bytes.size();
  // Pieces that continue one another in memory (blocks adopted from one file) become one.
  if (!pieces_.empty() && pieces_.back().data() + pieces_.back().size() == bytes.data()) {
    pieces_.back() = std::string_view(pieces_.back().data(), pieces_.back().size() + bytes.size());
  } else {
    pieces_.push_back(bytes);
  }
}

// Moves to a section's start: the previous section must be complete; only alignment is padded.
void TableFileWriter::padTo(uint64_t previous_end, uint64_t offset) {
  // Static because pieces_ keeps pointing at these zeros after the call returns.
  static constexpr char kZeros[8] = {};
  // Testing offset < at_ first keeps the unsigned subtraction from wrapping.
  if (at_ != previous_end || offset < at_ || offset - at_ >= sizeof kZeros) {
    throw Error(failure_text_);
  }
  add(std::string_view(kZeros, offset - at_));
}

void TableFileWriter::addTo(uint64_t previous_end, uint64_t section_start, uint64_t section_end,
                            std::string_view bytes) {
  // A position before the start means this is the section's first piece; later pieces skip the
  // padding and simply continue.
  if (at_ < section_start) padTo(previous_end, section_start);
  if (at_ > section_end || section_end - at_ < bytes.size()) throw Error(failure_text_);
  add(bytes);
}

uint64_t TableFileWriter::orderEnd(size_t field) const {
  return orders_offset_ + (field + 1) * order_stride_;
}

// Needed even with no entries: an empty piece still pads from the header to the records' offset,
// which arena() expects to be reached.
void TableFileWriter::records(std::string_view bytes) {
  addTo(head_.size(), records_offset_, arena_offset_, bytes);
}

void TableFileWriter::arena(std::string_view bytes) {
  addTo(arena_offset_, arena_offset_, arena_end_, bytes);
}

void TableFileWriter::orderKeys(size_t field, std::string_view bytes) {
  const uint64_t start = orders_offset_ + field * order_stride_;
  // Only the first order can need padding, after an arena of any length; the stride is a multiple
  // of 8.
  addTo(field == 0 ? arena_end_ : orderEnd(field - 1), start,
        start + entry_count_ * sizeof(uint64_t), bytes);
}

void TableFileWriter::orderEntries(size_t field, std::string_view bytes) {
  const uint64_t start = orders_offset_ + field * order_stride_ + entry_count_ * sizeof(uint64_t);
  addTo(start, start, start + entry_count_ * sizeof(uint32_t), bytes);
}

// With 3 entries, the entry numbers take 12 bytes and 4 bytes of padding precede the companions.
void TableFileWriter::orderCompanions(size_t field, std::string_view bytes) {
  const uint64_t entries = orders_offset_ + field * order_stride_ + entry_count_ * sizeof(uint64_t);
  const uint64_t start = entries + Align8(entry_count_ * sizeof(uint32_t));
  addTo(entries + entry_count_ * sizeof(uint32_t), start, start + entry_count_ * sizeof(TextRef),
        bytes);
}

const std::vector<std::string_view>& TableFileWriter::finish() {
  // The last order ends exactly where the checksum begins, so this adds nothing and only checks
  // completeness; a second call throws, as at_ has moved on.
  padTo(orderEnd(field_count_ - 1), file_size_ - kChecksumSize);
  Store<uint64_t>(checksum_bytes_, checksum_->finish());
  // Bypasses add() so that the checksum does not cover itself. The piece points into this object,
  // which must outlive the use of the pieces.
  pieces_.emplace_back(reinterpret_cast<const char*>(checksum_bytes_), kChecksumSize);
  at_ += kChecksumSize;
  return pieces_;
}

}  // namespace zolvik
