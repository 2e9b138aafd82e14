#include <bit>
#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "core/checksum.h"
#include "core/errors.h"
#include "core/input_file.h"
#include "core/letter_folding.h"
#include "core/table_file.h"
#include "core/table_file_layout.h"

namespace zolvik {

using namespace table_file_layout;  // NOLINT: the layout is this file's vocabulary

static_assert(std::endian::native == std::endian::little,
              "the dictionary file is used in place and is little-endian");
static_assert(sizeof(TextRef) == 8 && alignof(TextRef) == 4);

namespace table_file_layout {

// Empty when the definitions keep the limits, else what is wrong.
std::string FieldDefinitionsProblem(const std::vector<FieldDef>& fields) {
  if (fields.empty()) return "no fields";
  if (fields.size() > kMaxFields) return "too many fields";
  for (size_t i = 0; i < fields.size(); ++i) {
    const FieldDef& field = fields[i];
    if (field.name.empty() || field.name.size() > kMaxFieldNameLength) {
      return "field name of unusable length";
    }
    if (field.width < 1 || field.width > kMaxFieldWidth) {
      return "field '" + field.name + "' has an unusable width";
    }
    for (size_t j = 0; j < i; ++j) {
      if (EqualIgnoringAsciiCase(fields[j].name, field.name)) {
        return "field '" + field.name + "' is defined twice";
      }
    }
  }
  return {};
}

}  // namespace table_file_layout

namespace {

// The header and field definitions always lie within this many bytes.
constexpr size_t kHeaderPartBytes = kHeaderSize + kMaxFields * (8 + kMaxFieldNameLength);
// Reading and validating go chunk by chunk, so that each chunk is checked while it is in cache.
constexpr size_t kChunkBytes = 512 * 1024;

// Validates a file as its bytes arrive, in sequence from the start: each call of advance() says
// how many bytes of the buffer are filled. Throws Error naming the file at the first fault.
class StreamingValidator {
 public:
  StreamingValidator(const unsigned char* base, size_t size, const std::string& name)
      : base_(base), size_(size), name_(name) {}

  void advance(size_t available) {
    if (!header_done_) {
      if (available < std::min(size_, kHeaderPartBytes)) return;
      parseHeader();
      header_done_ = true;
    }
    const size_t content_end = size_ - kChecksumSize;
    // Checksum: whole 32-byte blocks of the content.
    const size_t checksum_to = std::min(available, content_end) & ~size_t{31};
    if (checksum_to > checksum_at_) {
      checksum_.addBlocks(base_ + checksum_at_, checksum_to - checksum_at_);
      checksum_at_ = checksum_to;
    }
    checkRecords(std::min<uint64_t>(available, layout_.arena_offset));
    checkArena(available);
    checkOrders(available);
  }

  // Parses the header and the field definitions from the first `available` bytes, which must
  // hold them (all of the file, or kHeaderPartBytes), and checks them against the file's size.
  void checkHeader(size_t available) {
    if (available < std::min(size_, kHeaderPartBytes)) throw damaged();
    parseHeader();
    header_done_ = true;
  }

  TableFileImage finish(LargeBytes bytes) {
    advance(size_);
    const size_t content_end = size_ - kChecksumSize;
    const uint64_t expected =
        checksum_.finish(base_ + checksum_at_, content_end - checksum_at_, content_end);
    if (Load<uint64_t>(base_ + content_end) != expected) throw damaged();
    image_.bytes = std::move(bytes);
    image_.size = size_;
    image_.arena_has_small_letters = small_letters_;
    return std::move(image_);
  }

  Error damaged() const { return Error(name_ + " is damaged"); }

 private:
  void parseHeader() {
    const unsigned char* p = base_;
    if (size_ < sizeof kMagic || std::memcmp(p, kMagic, sizeof kMagic) != 0) {
      throw Error(name_ + " is not a dictionary file");
    }
    if (size_ < kHeaderSize + kChecksumSize) throw damaged();
    const uint32_t version = Load<uint32_t>(p + kVersionAt);
    if (version != kVersion && version != kVersionWithoutCompanions) {
      throw Error(name_ + " is a dictionary file of an unsupported version (" +
                  std::to_string(version) + ")");
    }
    if (Load<uint64_t>(p + kFileSizeAt) != size_) throw damaged();
    field_count_ = Load<uint32_t>(p + kFieldCountAt);
    entry_count_ = Load<uint64_t>(p + kEntryCountAt);
    const uint64_t arena_size = Load<uint64_t>(p + kArenaSizeAt);
    if (field_count_ < 1 || field_count_ > kMaxFields || entry_count_ > kMaxEntries ||
        arena_size > kMaxArenaSize || Load<uint64_t>(p + kDefinitionsOffsetAt) != kHeaderSize) {
      throw damaged();
    }
    const size_t content_end = size_ - kChecksumSize;
    size_t at = kHeaderSize;
    for (uint32_t f = 0; f < field_count_; ++f) {
      if (content_end - at < 8) throw damaged();
      const uint32_t width = Load<uint32_t>(p + at);
      const uint32_t name_length = Load<uint32_t>(p + at + 4);
      at += 8;
      if (name_length > kMaxFieldNameLength || content_end - at < name_length) throw damaged();
      image_.fields.push_back(
          {std::string(reinterpret_cast<const char*>(p + at), name_length), width});
      at += name_length;
    }
    if (!FieldDefinitionsProblem(image_.fields).empty()) throw damaged();

    companions_ = version == kVersion;
    layout_ = ComputeLayout(at, field_count_, entry_count_, arena_size, companions_);
    if (layout_.file_size != size_ ||
        Load<uint64_t>(p + kRecordsOffsetAt) != layout_.records_offset ||
        Load<uint64_t>(p + kArenaOffsetAt) != layout_.arena_offset ||
        Load<uint64_t>(p + kOrdersOffsetAt) != layout_.orders_offset) {
      throw damaged();
    }
    arena_size_ = arena_size;
    image_.entry_count = static_cast<uint32_t>(entry_count_);
    image_.records = reinterpret_cast<TextRef*>(const_cast<unsigned char*>(p) +
                                                layout_.records_offset);
    image_.arena = reinterpret_cast<const char*>(p + layout_.arena_offset);
    image_.arena_size = static_cast<uint32_t>(arena_size);
    for (uint32_t f = 0; f < field_count_; ++f) {
      const uint64_t keys_offset = layout_.orders_offset + f * layout_.order_stride;
      image_.order_keys.push_back(reinterpret_cast<const uint64_t*>(p + keys_offset));
      image_.order_entries.push_back(
          reinterpret_cast<const uint32_t*>(p + keys_offset + entry_count_ * sizeof(uint64_t)));
      image_.order_companions.push_back(
          companions_ ? reinterpret_cast<const uint64_t*>(p + CompanionsOffset(f)) : nullptr);
    }
    for (const FieldDef& field : image_.fields) widths_.push_back(field.width);
    records_at_ = layout_.records_offset;
    seen_.assign((entry_count_ + 63) / 64, 0);
  }

  // Every text inside the arena and within its field's width. Faults are gathered without
  // branches and reported once per piece: this loop runs over millions of records.
  void checkRecords(uint64_t available) {
    if (available <= records_at_) return;
    const uint64_t whole = (available - records_at_) / sizeof(TextRef);
    const uint64_t pieces = whole - whole % field_count_;  // whole entries only
    if (pieces == 0) return;
    const auto* r = reinterpret_cast<const TextRef*>(base_ + records_at_);
    const uint64_t arena = arena_size_;
    bool bad = false;
    for (uint64_t i = 0; i < pieces; i += field_count_) {
      for (uint32_t f = 0; f < field_count_; ++f) {
        bad |= OutsideBounds(r[i + f], widths_[f], arena);
      }
    }
    if (bad) throw damaged();
    records_at_ += pieces * sizeof(TextRef);
  }

  // Looks for small letters in the arena bytes that arrived, until the first is found.
  void checkArena(uint64_t available) {
    const uint64_t end = std::min<uint64_t>(available, layout_.arena_offset + arena_size_);
    if (arena_at_ < layout_.arena_offset) arena_at_ = layout_.arena_offset;
    if (end <= arena_at_ || small_letters_) return;
    small_letters_ = HasSmallAscii(std::string_view(
        reinterpret_cast<const char*>(base_ + arena_at_), static_cast<size_t>(end - arena_at_)));
    arena_at_ = end;
  }

  uint64_t CompanionsOffset(uint64_t field) const {
    return layout_.orders_offset + field * layout_.order_stride + entry_count_ * sizeof(uint64_t) +
           Align8(entry_count_ * sizeof(uint32_t));
  }

  // Each stored order holds every entry exactly once, and each companion is a text inside the
  // arena within its field's width (whether it is the entry's own is not checked: a file that
  // lies about it shows wrong translations, never a fault).
  void checkOrders(uint64_t available) {
    while (order_field_ < field_count_) {
      if (!order_entries_done_) {
        const uint64_t begin = layout_.orders_offset + order_field_ * layout_.order_stride +
                               entry_count_ * sizeof(uint64_t);
        const uint64_t end = begin + entry_count_ * sizeof(uint32_t);
        const uint64_t to = std::min<uint64_t>(available, end);
        if (to < begin) return;
        const uint64_t arrived = (to - begin) / sizeof(uint32_t);
        const auto* entries = reinterpret_cast<const uint32_t*>(base_ + begin);
        uint64_t* seen = seen_.data();
        bool bad = false;
        for (uint64_t i = order_index_; i < arrived; ++i) {
          const uint32_t entry = entries[i];
          const bool outside = entry >= entry_count_;
          const uint32_t index = outside ? 0 : entry;  // stays inside the bitset
          const uint64_t bit = uint64_t{1} << (index % 64);
          bad |= outside | ((seen[index / 64] & bit) != 0);
          seen[index / 64] |= bit;
        }
        if (bad) throw damaged();
        order_index_ = arrived;
        if (order_index_ < entry_count_) return;  // the rest has not arrived yet
        order_entries_done_ = true;
        order_index_ = 0;
        std::fill(seen_.begin(), seen_.end(), 0);
      }
      if (companions_) {
        const uint64_t begin = CompanionsOffset(order_field_);
        const uint64_t to = std::min<uint64_t>(available, begin + entry_count_ * sizeof(TextRef));
        if (to < begin) return;
        const uint64_t arrived = (to - begin) / sizeof(TextRef);
        const auto* r = reinterpret_cast<const TextRef*>(base_ + begin);
        const uint64_t width = widths_[CompanionField(order_field_, field_count_)];
        const uint64_t arena = arena_size_;
        bool bad = false;
        for (uint64_t i = order_index_; i < arrived; ++i) {
          bad |= OutsideBounds(r[i], width, arena);
        }
        if (bad) throw damaged();
        order_index_ = arrived;
        if (order_index_ < entry_count_) return;
      }
      ++order_field_;
      order_index_ = 0;
      order_entries_done_ = false;
    }
  }

  const unsigned char* base_;
  size_t size_;
  const std::string& name_;
  bool header_done_ = false;
  uint32_t field_count_ = 0;
  uint64_t entry_count_ = 0;
  uint64_t arena_size_ = 0;
  Layout layout_{};
  TableFileImage image_;
  ChecksumState checksum_;
  size_t checksum_at_ = 0;
  uint64_t records_at_ = 0;
  uint64_t arena_at_ = 0;
  bool small_letters_ = false;
  std::vector<uint64_t> widths_;
  bool companions_ = true;
  uint32_t order_field_ = 0;
  bool order_entries_done_ = false;
  uint64_t order_index_ = 0;
  std::vector<uint64_t> seen_;
};

}  // namespace

void CheckFieldDefinitions(const std::vector<FieldDef>& fields, const std::string& name) {
  const std::string problem = FieldDefinitionsProblem(fields);
  if (!problem.empty()) throw Error(name + ": " + problem);
}

TableFileImage ReadTableFile(const std::string& path) {
  InputFile file(path);
  const uint64_t size = file.size();
  if (size > SIZE_MAX / 2) throw Error("Cannot open file " + path);

  // The header and the field definitions first: a foreign or damaged file, or one whose header
  // does not describe exactly its real size, must not make us allocate that size.
  const size_t head_size = static_cast<size_t>(std::min<uint64_t>(size, kHeaderPartBytes));
  std::vector<unsigned char> head(head_size);
  if (file.read(head.data(), head_size) < head_size) throw Error(path + " is damaged");
  StreamingValidator(head.data(), size, path).checkHeader(head_size);

  LargeBytes bytes;
  try {
    bytes = AllocateLargeBytes(size);
  } catch (const std::bad_alloc&) {
    throw Error("Not enough memory to read " + path);
  }
  std::memcpy(bytes.get(), head.data(), head_size);
  StreamingValidator validator(bytes.get(), size, path);
  size_t done = head_size;
  while (done < size) {
    const size_t n = file.read(bytes.get() + done, std::min<size_t>(kChunkBytes, size - done));
    if (n == 0) break;
    done += n;
    validator.advance(done);
  }
  if (done < size) throw validator.damaged();  // shrank while being read
  return validator.finish(std::move(bytes));
}

TableFileImage ParseTableFile(LargeBytes bytes, size_t size,
                              const std::string& name) {
  StreamingValidator validator(bytes.get(), size, name);
  for (size_t done = 0; done < size;) {
    done = std::min(size, done + kChunkBytes);
    validator.advance(done);
  }
  return validator.finish(std::move(bytes));
}

}  // namespace zolvik
