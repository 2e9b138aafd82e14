// Feeds arbitrary bytes to the journal reader, as the file a crash, a damaged disk or another
// program left. Besides memory and undefined-behaviour faults it checks that reading never throws,
// that every record read is one a journal can hold, and that an intact record is never lost: not
// after a journal's beginning whatever follows it, and not after any bytes that hold no record
// marker.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "core/table_file.h"
#include "core/word_journal.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

const zolvik::JournalRecord kKnown = {zolvik::JournalRecord::Kind::kChange, "HOUSE", "KU]A", "HOUS",
                                      "KUCA"};
constexpr std::string_view kMarker("\xD7\x4A\x9E\x31", 4);
std::string magic;   // a journal's first bytes
std::string intact;  // the bytes of kKnown as a record

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // The record's bytes as the writer makes them, taken from a journal it wrote.
  const std::string path = "/tmp/zolvik-journal-fuzz-" + std::to_string(::getpid()) + ".jnl";
  {
    zolvik::WordJournal journal(path);
    journal.append(kKnown);
  }
  std::ifstream in(path, std::ios::binary);
  const std::string bytes(std::istreambuf_iterator<char>(in), {});
  ::unlink(path.c_str());
  magic = bytes.substr(0, 8);
  intact = bytes.substr(8);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);

  const zolvik::JournalContents read = zolvik::ParseJournal(bytes);
  for (const zolvik::JournalRecord& record : read.records) {
    for (const std::string* text : {&record.english, &record.serbian, &record.old_english,
                                    &record.old_serbian}) {
      Check(text->size() <= zolvik::kMaxFieldWidth);
    }
    Check(record.kind == zolvik::JournalRecord::Kind::kAdd ||
          record.kind == zolvik::JournalRecord::Kind::kChange);
  }

  const zolvik::JournalContents first = zolvik::ParseJournal(magic + intact + bytes);
  Check(!first.records.empty() && first.records.front() == kKnown);

  if (bytes.find(kMarker) == std::string::npos && !bytes.starts_with("ZolvikJ1")) {
    const zolvik::JournalContents after = zolvik::ParseJournal(bytes + intact);
    Check(!after.records.empty() && after.records.back() == kKnown);
  }
  return 0;
}
