#ifndef ZOLVIK_STATE_WORD_TABLES_H_
#define ZOLVIK_STATE_WORD_TABLES_H_

#include <string>
#include <vector>

#include "core/table.h"
#include "core/word_journal.h"
#include "state/file_saving.h"

namespace zolvik {

// The program's two word tables, the main dictionary "dsZolvik" and the user's own words
// "dsUserDB", with their files in the current directory and the journal of the words entered since
// they were last saved. It opens them as start-up does, puts back the words a run left unsaved,
// and saves each file on its own, writing a table only when it changed and reporting every file
// that failed; the journal goes only once both files hold their tables. Both tables know the
// orders "Srpski" and "Engleski" from the start; nothing here is shown to the user.
class WordTables {
 public:
  WordTables();
  WordTables(const WordTables&) = delete;
  WordTables& operator=(const WordTables&) = delete;

  Table& mainTable() { return main_; }
  Table& userTable() { return user_; }
  WordJournal& journal() { return journal_; }

  // Loads the main table from its file, then the user's table from its own; when the user's file is
  // not there at all (not even as a dangling link), the user's table is made empty with the main
  // table's fields and written at once, since otherwise every word entered would reach the main
  // table only. Both end open in the "Engleski" order. Throws the first error, with the tables
  // after it left closed: a user's file is never made beside a main table that failed to load.
  void open();

  // What putting back the journal's words did.
  struct Recovery {
    int recovered = 0;                  // records that changed at least one table
    std::vector<std::string> failures;  // as save() reports them
    // A journal that could not be read whole: where it is kept now, and how many records whose
    // checksum held came out of it. Empty when the journal was whole.
    std::string kept;
    size_t records_read = 0;
  };
  // Replays the journal into both tables and saves them (see save()). Nothing is read or changed
  // unless both tables are open: the journal then waits for a run that has them. A damaged journal
  // is never thrown away: it is kept aside (WordJournal::setAsideDamaged) and its intact records go
  // to a new journal until the tables hold them. Throws the journal's read error, and
  // FileCreateError when a damaged journal cannot be set aside.
  Recovery recoverJournal();

  // Saves each changed table, then runs `after` (the other files to save with them), a failure of
  // one never skipping the others; empties the journal once both files hold their tables. Returns
  // one line per failed file (SaveEach), empty when everything was saved.
  std::vector<std::string> save(const std::vector<SaveStep>& after = {});

 private:
  Table main_{"dsZolvik"};
  Table user_{"dsUserDB"};
  // Whether each file still holds its table, so that a save writes only what changed.
  TableOnDisk main_on_disk_{main_, kMainTableFile};
  TableOnDisk user_on_disk_{user_, kUserTableFile};
  WordJournal journal_{kJournalFile};
};

}  // namespace zolvik

#endif  // ZOLVIK_STATE_WORD_TABLES_H_
