#ifndef ZOLVIK_CORE_WORD_JOURNAL_H_
#define ZOLVIK_CORE_WORD_JOURNAL_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/folder_entry.h"
#include "core/table.h"

namespace zolvik {

// One pair confirmed in the word entry dialog. For a change, `old_english`/`old_serbian` hold the
// pair the entry had before, so that a replay can find that entry again.
struct JournalRecord {
  enum class Kind : uint8_t { kAdd = 1, kChange = 2 };
  Kind kind = Kind::kAdd;
  std::string english;
  std::string serbian;
  std::string old_english;
  std::string old_serbian;

  bool operator==(const JournalRecord&) const = default;
};

// What a journal held: every record whose checksum holds, in the order they were appended, and
// whether anything else was in the file (a damaged record, a foreign file), apart from the torn
// tail a crash during an append leaves.
struct JournalContents {
  std::vector<JournalRecord> records;
  bool damaged = false;
};

// The journal of the words entered since the tables were last saved: a file of checksummed records
// that grows by one record per confirmed pair and is flushed to disk before append() returns, so a
// word survives a crash or a kill the moment the dialog has taken it. docs/file-format.md gives the
// layout. Each record is framed so that a damaged one is skipped and the intact ones after it are
// still read; a record cut short by a crash (a torn tail) is ignored and the next append first cuts
// the file back to its last whole record. A journal that cannot be read whole is never cut, written
// over or removed: it is set aside under a name that says so. The file is reached by the rule for
// links of FolderEntry and appended through the descriptor opened by the first append, and only
// while the name still refers to that file. This is the one reader and writer of the format.
class WordJournal {
 public:
  explicit WordJournal(std::string path);
  ~WordJournal();
  WordJournal(const WordJournal&) = delete;
  WordJournal& operator=(const WordJournal&) = delete;

  const std::string& path() const { return path_; }

  // The records and whether the file is damaged; none when the file does not exist. Throws Error
  // naming the file when it is not a regular file, is larger than any journal grows, or cannot be
  // read.
  JournalContents readAll() const;
  // The records of readAll(); throws Error("<path> is not a journal file") as well when the file
  // does not begin as a journal does.
  std::vector<JournalRecord> read() const;
  // Keeps a damaged journal as "<path>.damaged-<date>-<time>" (never over another file) and starts
  // a new journal that holds `recovered`, so that those words are as safe as before. Returns the
  // kept file's path. Throws FileCreateError with the reason when it cannot.
  std::string setAsideDamaged(const std::vector<JournalRecord>& recovered);
  // Appends the record and flushes it to disk. Throws FileCreateError (with the reason) when it
  // cannot be written, when the file is damaged, or when another file has been put in its place
  // since the first append; the file then still ends with whole records.
  void append(const JournalRecord& record);
  // Removes the file: every word in it is now in the saved tables. A failure is ignored, since a
  // replay skips what the tables already hold.
  void clear();

 private:
  void openForAppend();
  void closeFile();

  std::string path_;
  std::unique_ptr<FolderEntry> entry_;  // where the open file is, while it is open
  int fd_ = -1;
  FileIdentity identity_;
  uint64_t size_ = 0;   // the bytes of whole records (with the magic) in the open file
  int version_ = 2;     // the format of the open file: 1 for a journal of earlier versions
};

// The records in the bytes of a journal file (for the fuzz target and tests of damage).
JournalContents ParseJournal(std::string_view bytes);

// Puts the words of a journal left behind into the two tables, skipping what is already there: an
// added pair is appended to a table that does not hold it yet; a changed pair changes the main
// table's entry that still holds the old pair (or is appended when none does) and is appended to
// the user table. Returns the number of records that changed at least one table. The tables' order
// and filter are as before afterwards (the first entry of the view is current).
int ReplayJournal(const std::vector<JournalRecord>& records, Table& main_table, Table& user_table);

}  // namespace zolvik

#endif  // ZOLVIK_CORE_WORD_JOURNAL_H_
