#include "core/table_file.h"

#include <bit>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <system_error>

#include "core/errors.h"
#include "core/input_file.h"
#include "core/letter_folding.h"

namespace zolvik {

static_assert(std::endian::native == std::endian::little,
              "the dictionary file is used in place and is little-endian");
// Records are read straight from the file's bytes as TextRef, so its size and alignment are part
// of the format; a changed struct fails here, when compiling, and not on a user's file.
static_assert(sizeof(TextRef) == 8 && alignof(TextRef) == 4);

namespace {

constexpr unsigned char kMagic[8] = {'Z', 'V', 'D', 'I', 'C', 'T', '\r', '\n'};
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

// Rounds up to a multiple of 8: 80 stays 80, 81 becomes 88.
constexpr uint64_t Align8(uint64_t n) { return (n + 7) & ~uint64_t{7}; }

template <typename T>
T Load(const unsigned char* p) {
  // Copied bytewise because a field definition can start at an unaligned address: it may follow a
  // name of any length.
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
Layout ComputeLayout(uint64_t definitions_end, uint64_t field_count, uint64_t entry_count,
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
std::string FieldDefinitionsProblem(const std::vector<Table::FieldDef>& fields) {
  if (fields.empty()) return "no fields";
  if (fields.size() > kMaxFields) return "too many fields";
  for (size_t i = 0; i < fields.size(); ++i) {
    const Table::FieldDef& field = fields[i];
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

// These multipliers, the rotations and the lanes' start values are part of the file format: with
// one of them changed, files already written fail their checksum.
constexpr uint64_t kLaneMultiplier = 0x9E3779B97F4A7C15ull;
constexpr uint64_t kLaneMixer = 0xD6E8FEB86659FD93ull;
constexpr uint64_t kFinalMultiplier = 0xFF51AFD7ED558CCDull;

// One multiply per 8-byte word keeps the four lanes' chains short enough to run at memory speed.
inline uint64_t MixLane(uint64_t lane, uint64_t word) {
  return std::rotl((lane ^ word) * kLaneMultiplier, 31);
}

// The checksum in pieces: whole 32-byte blocks as they arrive, the rest at the end.
class ChecksumState {
 public:
  void addBlocks(const unsigned char* p, size_t n) {  // n a multiple of 32
    // Locals, not members: the bytes could alias the members, which would keep them in memory.
    uint64_t a = lanes_[0], b = lanes_[1], c = lanes_[2], d = lanes_[3];
    for (size_t i = 0; i < n; i += 32) {
      a = MixLane(a, Load<uint64_t>(p + i));
      b = MixLane(b, Load<uint64_t>(p + i + 8));
      c = MixLane(c, Load<uint64_t>(p + i + 16));
      d = MixLane(d, Load<uint64_t>(p + i + 24));
    }
    lanes_[0] = a;
    lanes_[1] = b;
    lanes_[2] = c;
    lanes_[3] = d;
  }
  // Folds the four lanes, then the bytes that made no full block, into one number. Callers pass
  // fewer than 32 bytes in rest: a whole block left here and not given to the lanes would lead to
  // another sum.
  uint64_t finish(const unsigned char* rest, size_t n, uint64_t total_size) const {
    uint64_t hash = std::rotl(lanes_[0], 1) + std::rotl(lanes_[1], 7) + std::rotl(lanes_[2], 12) +
                    std::rotl(lanes_[3], 18);
    for (uint64_t lane : lanes_) hash = (hash ^ MixLane(0, lane)) * kLaneMultiplier + kLaneMixer;
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
      hash = std::rotl(hash ^ MixLane(0, Load<uint64_t>(rest + i)), 27) * kLaneMultiplier +
             kLaneMixer;
    }
    uint64_t tail = 0;
    // Puts the last 0 to 7 bytes into one word, first byte lowest: 01 02 gives 0x0201. Missing
    // bytes count as zero, so 01 and 01 00 give the same word, and only total_size below tells
    // them apart.
    for (size_t shift = 0; i < n; ++i, shift += 8) tail |= uint64_t{rest[i]} << shift;
    hash = std::rotl(hash ^ MixLane(0, tail), 27) * kLaneMultiplier + kLaneMixer;
    hash ^= total_size;
    hash ^= hash >> 33;
    hash *= kFinalMultiplier;
    hash ^= hash >> 33;
    hash *= kLaneMixer;
    hash ^= hash >> 33;
    return hash;
  }

 private:
  uint64_t lanes_[4] = {0x243F6A8885A308D3ull, 0x13198A2E03707344ull, 0xA4093822299F31D0ull,
                        0x082EFA98EC4E6C89ull};
};

// The header and field definitions always lie within this many bytes.
constexpr size_t kHeaderPartBytes = kHeaderSize + kMaxFields * (8 + kMaxFieldNameLength);
// Reading and validating go chunk by chunk, so that each chunk is checked while it is in cache.
constexpr size_t kChunkBytes = 512 * 1024;

// Validates a file as its bytes arrive, in sequence from the start: each call of advance() says
// how many bytes of the buffer are filled. Throws Error naming the file at the first fault.
class StreamingValidator {
 public:
  // The size is the whole file's, even when the buffer holds just its head. The name is kept by
  // reference and must outlive the validator.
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
    // The end is rounded down to whole blocks: with 100 bytes there, 96 are added and the last 4
    // wait for a later call or finish().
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
    for (const Table::FieldDef& field : image_.fields) widths_.push_back(field.width);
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

// Gives for bytes held whole the same sum as adding them in pieces, as both split at multiples of
// 32 from the start.
uint64_t DictionaryChecksum(const void* data, size_t size) {
  const unsigned char* p = static_cast<const unsigned char*>(data);
  ChecksumState state;
  const size_t blocks = size & ~size_t{31};
  state.addBlocks(p, blocks);
  return state.finish(p + blocks, size - blocks, size);
}

void CheckFieldDefinitions(const std::vector<Table::FieldDef>& fields, const std::string& name) {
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

struct TableFileWriter::Checksum {
  // Whole 32-byte blocks go to the state; a partial block waits for the next piece.
  void add(const unsigned char* p, size_t n) {
    // Adding 20 bytes and then 50: the first 20 are carried, 12 of the next fill the block, 32 of
    // the remaining 38 go straight to the state and 6 are carried. Between calls carried is below
    // 32.
    total += n;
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

// The counts are needed up front, because the header comes first and holds the offsets and the
// file size, and the checksum runs over it before the sections. The sections must then bring
// exactly these amounts.
TableFileWriter::TableFileWriter(const std::vector<Table::FieldDef>& fields,
                                 uint64_t entry_count, uint64_t arena_size,
                                 std::string failure_text)
    : failure_text_(std::move(failure_text)),
      entry_count_(entry_count),
      checksum_(std::make_unique<Checksum>()) {
  if (!FieldDefinitionsProblem(fields).empty() || entry_count > kMaxEntries ||
      arena_size > kMaxArenaSize) {
    throw Error(failure_text_);
  }
  uint64_t definitions_end = kHeaderSize;
  for (const Table::FieldDef& field : fields) definitions_end += 8 + field.name.size();
  const Layout layout = ComputeLayout(definitions_end, fields.size(), entry_count, arena_size);
  field_count_ = fields.size();
  records_offset_ = layout.records_offset;
  arena_offset_ = layout.arena_offset;
  arena_end_ = layout.arena_offset + arena_size;
  orders_offset_ = layout.orders_offset;
  order_stride_ = layout.order_stride;
  file_size_ = layout.file_size;

  // Zero-filled, so the reserved header bytes are zero without being stored one by one.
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
  for (const Table::FieldDef& field : fields) {
    Store<uint32_t>(p + at, field.width);
    Store<uint32_t>(p + at + 4, static_cast<uint32_t>(field.name.size()));
    std::memcpy(p + at + 8, field.name.data(), field.name.size());
    at += 8 + field.name.size();
  }
  // From here on head_ must not change or move: the pieces hold a view of it and the checksum has
  // already taken it in.
  add(head_);
}

TableFileWriter::~TableFileWriter() = default;

// Does not copy: the sum is taken now, but the pieces are only views, so the bytes must stay alive
// and unchanged until the caller has written them out.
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
  // Static, because the pieces keep pointing at it after this call.
  static constexpr char kZeros[8] = {};
  if (at_ != previous_end || offset < at_ || offset - at_ >= sizeof kZeros) {
    throw Error(failure_text_);
  }
  add(std::string_view(kZeros, offset - at_));
}

void TableFileWriter::addTo(uint64_t previous_end, uint64_t section_start, uint64_t section_end,
                            std::string_view bytes) {
  // Pads only ahead of a section's first piece; later pieces find at_ inside the section. If the
  // section before is unfinished, at_ is also below the start, and padTo() throws.
  if (at_ < section_start) padTo(previous_end, section_start);
  if (at_ > section_end || section_end - at_ < bytes.size()) throw Error(failure_text_);
  add(bytes);
}

uint64_t TableFileWriter::orderEnd(size_t field) const {
  return orders_offset_ + (field + 1) * order_stride_;
}

void TableFileWriter::records(std::string_view bytes) {
  addTo(head_.size(), records_offset_, arena_offset_, bytes);
}

void TableFileWriter::arena(std::string_view bytes) {
  addTo(arena_offset_, arena_offset_, arena_end_, bytes);
}

void TableFileWriter::orderKeys(size_t field, std::string_view bytes) {
  const uint64_t start = orders_offset_ + field * order_stride_;
  // The first field's keys follow the arena, the others the entries of the field before, so fields
  // must come in ascending order, keys before entries.
  addTo(field == 0 ? arena_end_ : orderEnd(field - 1), start,
        start + entry_count_ * sizeof(uint64_t), bytes);
}

void TableFileWriter::orderEntries(size_t field, std::string_view bytes) {
  const uint64_t start = orders_offset_ + field * order_stride_ + entry_count_ * sizeof(uint64_t);
  addTo(start, start, start + entry_count_ * sizeof(uint32_t), bytes);
}

void TableFileWriter::orderCompanions(size_t field, std::string_view bytes) {
  const uint64_t entries = orders_offset_ + field * order_stride_ + entry_count_ * sizeof(uint64_t);
  const uint64_t start = entries + Align8(entry_count_ * sizeof(uint32_t));
  addTo(entries + entry_count_ * sizeof(uint32_t), start, start + entry_count_ * sizeof(TextRef),
        bytes);
}

const std::vector<std::string_view>& TableFileWriter::finish() {
  // Throws when the last order is incomplete, so a short file gets no checksum. The padding goes
  // through add() and is part of the sum.
  padTo(orderEnd(field_count_ - 1), file_size_ - kChecksumSize);
  Store<uint64_t>(checksum_bytes_, checksum_->finish());
  // Not passed through add(), as the checksum does not cover itself. The view is of a member, so
  // the pieces are good only while the writer lives.
  pieces_.emplace_back(reinterpret_cast<const char*>(checksum_bytes_), kChecksumSize);
  at_ += kChecksumSize;
  return pieces_;
}

}  // namespace zolvik
