#include "core/word_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string_view>
#include <system_error>
#include <utility>

#include "core/atomic_file.h"
#include "core/errors.h"
#include "core/input_file.h"
#include "core/checksum.h"
#include "core/table_file.h"
#include "core/word_schema.h"

namespace zolvik {

namespace fs = std::filesystem;

namespace {

constexpr char kMagicV1[8] = {'Z', 'o', 'l', 'v', 'i', 'k', 'J', '1'};
constexpr char kMagic[8] = {'Z', 'o', 'l', 'v', 'i', 'k', 'J', '2'};
constexpr size_t kMagicSize = sizeof kMagic;
// A record of the current format: marker, payload length, payload checksum, a check of those 16
// bytes, payload. The marker and the check find the next record after a damaged one; a record
// whose head holds is skipped whole when its payload does not.
constexpr unsigned char kMarker[4] = {0xD7, 0x4A, 0x9E, 0x31};
constexpr size_t kRecordHead = 4 + 4 + 8 + 4;
constexpr size_t kRecordHeadV1 = 4 + 8;  // payload length, checksum
// A journal only grows between two saves; no session enters this many bytes of words by hand.
constexpr uint64_t kMaxJournalSize = uint64_t{256} << 20;
// The largest payload: the kind byte and four texts, each with a 4-byte length before it.
constexpr uint32_t kMaxPayload = 1 + 4 * (4 + kMaxFieldWidth);

void PutU32(std::string& out, uint32_t value) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}
void PutU64(std::string& out, uint64_t value) {
  for (int i = 0; i < 8; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}
uint64_t GetLE(const unsigned char* bytes, int count) {
  uint64_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = (value << 8) | bytes[i];
  return value;
}
uint32_t HeadCheck(const void* head) {
  return static_cast<uint32_t>(DictionaryChecksum(head, kRecordHead - 4));
}

std::string EncodeRecord(const JournalRecord& record, int version) {
  std::string payload(1, static_cast<char>(record.kind));
  const auto put_text = [&payload](const std::string& text) {
    PutU32(payload, static_cast<uint32_t>(text.size()));
    payload += text;
  };
  put_text(record.english);
  put_text(record.serbian);
  if (record.kind == JournalRecord::Kind::kChange) {
    put_text(record.old_english);
    put_text(record.old_serbian);
  }
  std::string out;
  if (version == 2) out.assign(reinterpret_cast<const char*>(kMarker), sizeof kMarker);
  PutU32(out, static_cast<uint32_t>(payload.size()));
  PutU64(out, DictionaryChecksum(payload.data(), payload.size()));
  if (version == 2) PutU32(out, HeadCheck(out.data()));
  return out + payload;
}

// A payload whose checksum matched, read back; false when its inside does not add up.
bool DecodePayload(std::string_view payload, JournalRecord& record) {
  if (payload.empty()) return false;
  const auto kind = static_cast<uint8_t>(payload[0]);
  if (kind != 1 && kind != 2) return false;
  record.kind = static_cast<JournalRecord::Kind>(kind);
  size_t at = 1;
  const auto get_text = [&](std::string& text) {
    // The offset never passes the payload size, so the subtraction cannot wrap; adding a length
    // from the file to the offset is avoided for the same reason.
    if (payload.size() - at < 4) return false;
    const uint64_t length = GetLE(reinterpret_cast<const unsigned char*>(payload.data() + at), 4);
    at += 4;
    if (length > kMaxFieldWidth || payload.size() - at < length) return false;
    text.assign(payload.substr(at, length));
    at += length;
    return true;
  };
  bool ok = get_text(record.english) && get_text(record.serbian);
  if (ok && record.kind == JournalRecord::Kind::kChange) {
    ok = get_text(record.old_english) && get_text(record.old_serbian);
  }
  // Bytes left over after the last text make the payload invalid too.
  return ok && at == payload.size();
}

bool TakeRecord(std::string_view payload, uint64_t checksum, std::vector<JournalRecord>& out) {
  JournalRecord record;
  if (DictionaryChecksum(payload.data(), payload.size()) != checksum ||
      !DecodePayload(payload, record)) {
    return false;
  }
  out.push_back(std::move(record));
  return true;
}

struct Contents {
  JournalContents read;
  int version = 2;
  bool foreign = false;     // the file does not begin as a journal does
  uint64_t whole_size = 0;  // bytes up to the end of the last whole record (0: not even a header)
};

// Records of the current format from `at` on. Every byte is looked at a bounded number of times, so
// a file of any content is read in time proportional to its size.
void ReadRecords(std::string_view bytes, size_t at, Contents& contents) {
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::string_view marker(reinterpret_cast<const char*>(kMarker), sizeof kMarker);
  while (at < bytes.size()) {
    const size_t left = bytes.size() - at;
    if (left < kRecordHead) {
      // A crash during an append leaves a piece of the head; anything else is damage.
      if (bytes.substr(at, std::min(left, marker.size())) != marker.substr(0, std::min(left, marker.size()))) {
        contents.read.damaged = true;
      }
      return;
    }
    const unsigned char* head = data + at;
    const bool head_holds = bytes.substr(at, marker.size()) == marker &&
                            GetLE(head + 16, 4) == HeadCheck(head);
    const uint64_t length = GetLE(head + 4, 4);
    if (head_holds && length <= kMaxPayload) {
      if (left - kRecordHead < length) {
        // Torn: the rest of the file is a beginning of this record.
        return;
      }
      const std::string_view payload = bytes.substr(at + kRecordHead, length);
      if (TakeRecord(payload, GetLE(head + 8, 8), contents.read.records)) {
        at += kRecordHead + length;
        if (!contents.read.damaged) contents.whole_size = at;
        continue;
      }
      contents.read.damaged = true;
      at += kRecordHead + length;  // the head holds, so the next record starts after this one
      continue;
    }
    contents.read.damaged = true;
    const size_t next = bytes.find(marker, at + 1);
    at = next == std::string_view::npos ? bytes.size() : next;
  }
}

// Records of the earlier format, which has no marker: a record whose checksum fails is skipped by
// its length; a length beyond the file ends the reading (a torn tail).
void ReadRecordsV1(std::string_view bytes, Contents& contents) {
  size_t at = kMagicSize;
  contents.whole_size = at;
  while (bytes.size() - at >= kRecordHeadV1) {
    const auto* head = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    const uint64_t length = GetLE(head, 4);
    if (length > kMaxPayload || bytes.size() - at - kRecordHeadV1 < length) return;
    const std::string_view payload = bytes.substr(at + kRecordHeadV1, length);
    if (!TakeRecord(payload, GetLE(head + 4, 8), contents.read.records)) contents.read.damaged = true;
    at += kRecordHeadV1 + length;
    if (!contents.read.damaged) contents.whole_size = at;
  }
}

Contents ParseContents(std::string_view bytes) {
  Contents contents;
  const std::string_view magic(kMagic, kMagicSize);
  const std::string_view magic_v1(kMagicV1, kMagicSize);
  if (bytes.size() < kMagicSize) {
    // A crash while the file was being made can leave less than the magic: nothing was in it yet.
    contents.foreign = bytes != magic.substr(0, bytes.size());
    contents.read.damaged = contents.foreign;
    return contents;
  }
  if (bytes.substr(0, kMagicSize) == magic_v1) {
    contents.version = 1;
    ReadRecordsV1(bytes, contents);
    return contents;
  }
  if (bytes.substr(0, kMagicSize) == magic) {
    contents.whole_size = kMagicSize;
    ReadRecords(bytes, kMagicSize, contents);
    return contents;
  }
  // Not a journal's beginning: a foreign file, or one whose magic was hit. Its records, if any,
  // are still found by their markers.
  contents.read.damaged = true;
  contents.foreign = true;
  ReadRecords(bytes, 0, contents);
  return contents;
}

Contents ReadContents(const std::string& path) {
  std::error_code error;
  if (!fs::exists(fs::symlink_status(path, error))) return {};
  return ParseContents(ReadWholeFile(path, kMaxJournalSize, "a journal file"));
}

std::string ReplacedReason() {
  return "another file has been put in its place since it was opened; it is left as it is";
}

std::string DateAndTime() {
  const std::time_t now = std::time(nullptr);
  std::tm local = {};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

}  // namespace

JournalContents ParseJournal(std::string_view bytes) { return ParseContents(bytes).read; }

WordJournal::WordJournal(std::string path) : path_(std::move(path)) {}

WordJournal::~WordJournal() { closeFile(); }

void WordJournal::closeFile() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  entry_.reset();
}

JournalContents WordJournal::readAll() const { return ReadContents(path_).read; }

std::vector<JournalRecord> WordJournal::read() const {
  Contents contents = ReadContents(path_);
  if (contents.foreign) throw Error(path_ + " is not a journal file");
  return std::move(contents.read.records);
}

void WordJournal::openForAppend() {
  auto entry = std::make_unique<FolderEntry>(path_);
  const int folder = entry->folder();
  const char* name = entry->name().c_str();
  bool is_new = false;
  int fd = ::openat(folder, name, O_RDWR | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0 && errno == ENOENT) {
    fd = ::openat(folder, name, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    is_new = fd >= 0;
  }
  if (fd < 0) {
    const int error_number = errno;
    throw FileCreateError(path_, error_number == ELOOP ? ReplacedReason()
                                                       : FileFailureReason(error_number));
  }
  struct stat status;
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    throw FileCreateError(path_, "it is not a regular file");
  }
  Contents contents;
  if (!is_new) {
    try {
      // Read through the open file: what is checked is what is appended to.
      if (static_cast<uint64_t>(status.st_size) > kMaxJournalSize) {
        throw FileCreateError(path_, "it is larger than any journal grows");
      }
      std::string bytes(static_cast<size_t>(status.st_size), '\0');
      size_t done = 0;
      while (done < bytes.size()) {
        const ssize_t n = ::pread(fd, bytes.data() + done, bytes.size() - done,
                                  static_cast<off_t>(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw FileCreateError(path_, FileFailureReason(errno));
        if (n == 0) break;
        done += static_cast<size_t>(n);
      }
      bytes.resize(done);
      contents = ParseContents(bytes);
      if (contents.read.damaged) {
        throw FileCreateError(path_, "it could not be read whole, and it is left as it is");
      }
      if (static_cast<uint64_t>(status.st_size) != contents.whole_size &&
          ::ftruncate(fd, static_cast<off_t>(contents.whole_size)) != 0) {
        throw FileCreateError(path_, FileFailureReason(errno));
      }
    } catch (...) {
      ::close(fd);
      throw;
    }
  }
  fd_ = fd;
  entry_ = std::move(entry);
  identity_ = *IdentityOfOpenFile(fd);
  size_ = contents.whole_size;
  version_ = contents.whole_size == 0 ? 2 : contents.version;
}

void WordJournal::append(const JournalRecord& record) {
  if (fd_ < 0) openForAppend();
  if (entry_->identity() != std::optional<FileIdentity>(identity_)) {
    closeFile();
    throw FileCreateError(path_, ReplacedReason());
  }
  const bool is_new = size_ == 0;
  std::string bytes;
  if (is_new) bytes.assign(kMagic, kMagicSize);
  bytes += EncodeRecord(record, version_);
  size_t done = 0;
  int error_number = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::pwrite(fd_, bytes.data() + done, bytes.size() - done,
                               static_cast<off_t>(size_ + done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      error_number = n < 0 ? errno : EIO;
      break;
    }
    done += static_cast<size_t>(n);
  }
  if (error_number == 0 && !FlushDescriptorToDisk(fd_)) error_number = errno != 0 ? errno : EIO;
  if (error_number != 0) {
    // What did reach the file is cut off, so the file still ends with whole records.
    [[maybe_unused]] const int cut = ::ftruncate(fd_, static_cast<off_t>(size_));
    throw FileCreateError(path_, FileFailureReason(error_number));
  }
  size_ += bytes.size();
  if (is_new) FlushFolderToDisk(entry_->resolved());
}

std::string WordJournal::setAsideDamaged(const std::vector<JournalRecord>& recovered) {
  closeFile();
  const FolderEntry entry(path_);
  const std::string base = entry.name() + ".damaged-" + DateAndTime();
  std::string kept = base;
  for (int n = 2;; ++n) {
    if (::renameat2(entry.folder(), entry.name().c_str(), entry.folder(), kept.c_str(),
                    RENAME_NOREPLACE) == 0) {
      break;
    }
    if (errno != EEXIST || n > 100) throw FileCreateError(path_, FileFailureReason(errno));
    kept = base + "-" + std::to_string(n);
  }
  const fs::path kept_path = fs::path(entry.resolved()).parent_path() / kept;
  FlushFolderToDisk(kept_path.string());
  for (const JournalRecord& record : recovered) append(record);
  return kept_path.string();
}

void WordJournal::clear() {
  if (fd_ >= 0) {
    // Only the file this journal wrote: one put in its place is somebody else's.
    if (entry_->identity() == std::optional<FileIdentity>(identity_)) {
      ::unlinkat(entry_->folder(), entry_->name().c_str(), 0);
    }
    closeFile();
    return;
  }
  try {
    const FolderEntry entry(path_);
    ::unlinkat(entry.folder(), entry.name().c_str(), 0);
  } catch (const FileCreateError&) {
    // A link of another user is not ours to remove.
  }
}

namespace {

// Replay compares and stores texts in this cut form; a longer text would never equal what a field
// of that width can hold.
std::string CutToWidth(const Table& table, std::string_view field, const std::string& text) {
  const uint32_t width = table.fields()[table.fieldIndex(field)].width;
  return text.substr(0, width);
}

// Makes the first entry holding the pair current; false when none does. The table is in the
// "Engleski" order without a filter.
bool FindPair(Table& table, const std::string& english, const std::string& serbian) {
  if (!table.findKey(english)) return false;
  for (; !table.eof() && table.fieldText(kEnglishField) == english; table.next()) {
    if (table.fieldText(kSerbianField) == serbian) return true;
  }
  return false;
}

void StorePair(Table& table, const std::string& english, const std::string& serbian) {
  table.setFieldText(kEnglishField, english);
  table.setFieldText(kSerbianField, serbian);
  table.post();
}

// Runs `replay` on the table in the "Engleski" order with the whole table in view, and puts its
// order and filter back afterwards.
template <typename Replay>
void WithWholeTableInKeyOrder(Table& table, Replay&& replay) {
  const std::string order = table.currentOrder();
  const bool filtered = table.filtered();
  table.setFiltered(false);
  table.selectOrder(kEnglishOrder);
  replay();
  table.selectOrder(order);
  table.setFiltered(filtered);
}

}  // namespace

int ReplayJournal(const std::vector<JournalRecord>& records, Table& main_table, Table& user_table) {
  std::vector<bool> recovered(records.size(), false);
  WithWholeTableInKeyOrder(main_table, [&] {
    for (size_t i = 0; i < records.size(); ++i) {
      const JournalRecord& r = records[i];
      const std::string english = CutToWidth(main_table, kEnglishField, r.english);
      const std::string serbian = CutToWidth(main_table, kSerbianField, r.serbian);
      if (FindPair(main_table, english, serbian)) continue;
      if (r.kind == JournalRecord::Kind::kChange &&
          FindPair(main_table, CutToWidth(main_table, kEnglishField, r.old_english),
                   CutToWidth(main_table, kSerbianField, r.old_serbian))) {
        main_table.edit();
      } else {
        main_table.append();
      }
      StorePair(main_table, english, serbian);
      recovered[i] = true;
    }
  });
  WithWholeTableInKeyOrder(user_table, [&] {
    for (size_t i = 0; i < records.size(); ++i) {
      const std::string english = CutToWidth(user_table, kEnglishField, records[i].english);
      const std::string serbian = CutToWidth(user_table, kSerbianField, records[i].serbian);
      if (FindPair(user_table, english, serbian)) continue;
      user_table.append();
      StorePair(user_table, english, serbian);
      recovered[i] = true;
    }
  });
  int count = 0;
  for (bool r : recovered) count += r ? 1 : 0;
  return count;
}

}  // namespace zolvik
