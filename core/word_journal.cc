#include "core/word_journal.h"

#include <cerrno>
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

constexpr char kMagic[8] = {'Z', 'o', 'l', 'v', 'i', 'k', 'J', '1'};
constexpr size_t kRecordHead = 4 + 8;  // payload length, checksum
// A journal only grows between two saves; no session enters this many bytes of words by hand.
constexpr uint64_t kMaxJournalSize = uint64_t{256} << 20;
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

std::string EncodeRecord(const JournalRecord& record) {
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
  PutU32(out, static_cast<uint32_t>(payload.size()));
  PutU64(out, DictionaryChecksum(payload.data(), payload.size()));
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
  return ok && at == payload.size();
}

struct Contents {
  std::vector<JournalRecord> records;
  uint64_t whole_size = 0;  // bytes up to the end of the last whole record (0: not even a header)
};

Contents ReadContents(const std::string& path) {
  Contents contents;
  std::error_code error;
  if (!fs::exists(path, error)) return contents;
  const std::string bytes = ReadWholeFile(path, kMaxJournalSize, "a journal file");

  // A crash while the file was being made can leave less than the header: nothing was in it yet.
  if (bytes.size() < sizeof kMagic) return contents;
  if (std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
    throw Error(path + " is not a journal file");
  }
  size_t at = sizeof kMagic;
  contents.whole_size = at;
  while (bytes.size() - at >= kRecordHead) {
    const auto* head = reinterpret_cast<const unsigned char*>(bytes.data() + at);
    const uint64_t length = GetLE(head, 4);
    const uint64_t checksum = GetLE(head + 4, 8);
    if (length > kMaxPayload || bytes.size() - at - kRecordHead < length) break;
    const std::string_view payload(bytes.data() + at + kRecordHead, length);
    JournalRecord record;
    if (DictionaryChecksum(payload.data(), payload.size()) != checksum ||
        !DecodePayload(payload, record)) {
      break;
    }
    contents.records.push_back(std::move(record));
    at += kRecordHead + length;
    contents.whole_size = at;
  }
  return contents;
}

}  // namespace

WordJournal::WordJournal(std::string path) : path_(std::move(path)) {}

std::vector<JournalRecord> WordJournal::read() const { return ReadContents(path_).records; }

void WordJournal::append(const JournalRecord& record) {
  if (!tail_checked_) {
    // Records after a torn one would never be read: cut the file back to its whole records.
    const Contents contents = ReadContents(path_);
    std::error_code error;
    if (fs::exists(path_, error) && fs::file_size(path_, error) != contents.whole_size) {
      fs::resize_file(path_, contents.whole_size, error);
      if (error) throw FileCreateError(path_, FileFailureReason(error.value()));
    }
    tail_checked_ = true;
  }
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path_.c_str(), "ab"), &std::fclose);
  if (!file) throw FileCreateError(path_, FileFailureReason(errno));
  std::string bytes;
  const bool is_new = std::ftell(file.get()) == 0;
  if (is_new) bytes.assign(kMagic, sizeof kMagic);
  bytes += EncodeRecord(record);
  errno = 0;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size() &&
                  std::fflush(file.get()) == 0 && FlushFileToDisk(file.get());
  if (!ok) {
    const int error_number = errno != 0 ? errno : EIO;
    file.reset();
    tail_checked_ = false;  // what did reach the file is cut off before the next record
    throw FileCreateError(path_, FileFailureReason(error_number));
  }
  if (std::fclose(file.release()) != 0) throw FileCreateError(path_, FileFailureReason(errno));
  if (is_new) FlushFolderToDisk(path_);
}

void WordJournal::clear() {
  std::error_code error;
  fs::remove(path_, error);
  tail_checked_ = false;
}

namespace {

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
