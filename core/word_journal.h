#ifndef ZOLVIK_CORE_WORD_JOURNAL_H_
#define ZOLVIK_CORE_WORD_JOURNAL_H_

#include <cstdint>
#include <string>
#include <vector>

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

// The journal of the words entered since the tables were last saved: a file of checksummed records
// that grows by one record per confirmed pair and is flushed to disk before append() returns, so a
// word survives a crash or a kill the moment the dialog has taken it. docs/file-format.md gives the
// layout. A record cut short by a crash (a torn tail) or damaged is where reading stops; the next
// append first cuts the file back to its last whole record. This is the one reader and writer of
// the format.
class WordJournal {
 public:
  explicit WordJournal(std::string path);

  const std::string& path() const { return path_; }

  // The whole records, in the order they were appended; none when the file does not exist or holds
  // nothing whole. Throws Error naming the file when it is not a journal (a folder, a device, a
  // file of another kind, or one larger than any journal grows) or cannot be read.
  std::vector<JournalRecord> read() const;
  // Appends the record and flushes it to disk. Throws FileCreateError (with the reason) when it
  // cannot be written; the file then still ends with whole records.
  void append(const JournalRecord& record);
  // Removes the file: every word in it is now in the saved tables. A failure is ignored, since a
  // replay skips what the tables already hold.
  void clear();

 private:
  std::string path_;
  bool tail_checked_ = false;  // the file was cut back to its whole records in this run
};

// Puts the words of a journal left behind into the two tables, skipping what is already there: an
// added pair is appended to a table that does not hold it yet; a changed pair changes the main
// table's entry that still holds the old pair (or is appended when none does) and is appended to
// the user table. Returns the number of records that changed at least one table. The tables' order
// and filter are as before afterwards (the first entry of the view is current).
int ReplayJournal(const std::vector<JournalRecord>& records, Table& main_table, Table& user_table);

}  // namespace zolvik

#endif  // ZOLVIK_CORE_WORD_JOURNAL_H_
