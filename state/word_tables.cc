/*
 * Brings two word tables and their journal through a run: open() loads the tables,
 * recoverJournal() replays unsaved words into them, and save() writes what changed. Each load or
 * write is noted in the table's TableOnDisk, which later decides whether a write is needed.
 */
#include "state/word_tables.h"

#include <filesystem>
#include <system_error>

#include "core/word_schema.h"

namespace zolvik {

namespace {

// Not there at all, not even as a dangling link; a file that is there but damaged is not missing.
bool FileMissing(const char* name) {
  std::error_code error;
  return !std::filesystem::exists(std::filesystem::symlink_status(name, error));
}

}  // namespace

WordTables::WordTables() {
  for (Table* table : {&main_, &user_}) DeclareWordOrders(*table);
}

void WordTables::open() {
  main_.loadFromFile(kMainTableFile);
  main_on_disk_.noteInFile();
  main_.selectOrder(kEnglishOrder);
  main_.open();
  if (FileMissing(kUserTableFile)) {
    user_.create(main_.fields());
    user_on_disk_.noteNotInFile();
    user_on_disk_.save();
  } else {
    user_.loadFromFile(kUserTableFile);
    user_on_disk_.noteInFile();
  }
  user_.selectOrder(kEnglishOrder);
  user_.open();
}

WordTables::Recovery WordTables::recoverJournal() {
  Recovery recovery;
  if (!main_.isOpen() || !user_.isOpen()) return recovery;
  const JournalContents contents = journal_.readAll();
  if (contents.damaged) {
    // Must come before the save below, which empties the journal when it succeeds.
    recovery.kept = journal_.setAsideDamaged(contents.records);
    recovery.records_read = contents.records.size();
  }
  recovery.recovered = ReplayJournal(contents.records, main_, user_);
  // If a table cannot be written, the journal keeps its records and a later recovery can replay
  // them.
  recovery.failures = save();
  return recovery;
}

std::vector<std::string> WordTables::save(const std::vector<SaveStep>& after) {
  std::vector<std::string> failures = SaveEach({
      {kMainTableFile, [this] { main_on_disk_.save(); }},
      {kUserTableFile, [this] { user_on_disk_.save(); }},
  });
  // Cleared before the other files are written, so a failure among those does not keep already
  // saved words in the journal.
  if (failures.empty() && !main_on_disk_.changed() && !user_on_disk_.changed()) journal_.clear();
  std::vector<std::string> others = SaveEach(after);
  failures.insert(failures.end(), others.begin(), others.end());
  return failures;
}

}  // namespace zolvik
