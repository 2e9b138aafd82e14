/*
 * Exercises WordTables against real files: opening the main and user tables, saving them, and
 * putting back words kept in the journal. A fixture moves the process into an empty folder,
 * helpers lay down Zolvik.dat and UserDB.dat there, and the test then drives a WordTables object.
 * Results are mostly judged by loading the files again, so they show what reached the disk and not
 * what the object holds in memory. The files have to be in place before open() is called, and
 * recoverJournal() is called after it.
 */
#include "state/word_tables.h"

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/atomic_file.h"
#include "core/errors.h"
#include "core/table.h"
#include "core/word_journal.h"

namespace zolvik {
namespace {

namespace fs = std::filesystem;

// Rows are stored in the order given, each with "X" as its Srpski text. An empty list still
// produces a file, with both columns and no rows.
void WriteTable(const std::string& path, const std::vector<const char*>& english,
                uint32_t english_width = 40) {
  Table table("fixture");
  table.create({{"Engleski", english_width}, {"Srpski", 40}});
  for (const char* word : english) {
    table.append();
    table.setFieldText("Engleski", word);
    table.setFieldText("Srpski", "X");
    table.post();
  }
  table.saveToFile(path);
}

// Loads the file into a separate Table, so changes that a WordTables object has not saved yet are
// not counted.
int64_t EntriesIn(const std::string& path) {
  Table table("check");
  table.loadFromFile(path);
  return table.recordCount();
}

// The given permissions replace the old ones, which removes every write bit, the owner's included.
void MakeReadOnly(const std::string& path) {
  fs::permissions(path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
}

// Dates a file back, so that a later write shows in its time.
const fs::file_time_type kLongAgo = fs::file_time_type::clock::now() - std::chrono::hours(24);
// Means something only after the test has set the file's time to kLongAgo; any other time counts
// as a write.
bool WasRewritten(const std::string& path) { return fs::last_write_time(path) != kLongAgo; }

void AddWord(Table& table, const char* english) {
  table.append();
  table.setFieldText("Engleski", english);
  table.setFieldText("Srpski", "NOVO");
  table.post();
}

// Each test runs in a folder of its own, the program's files being found in the current one.
class WordTablesTest : public ::testing::Test {
 protected:
  // The process id and the test name keep simultaneous runs apart, and remove_all clears what an
  // earlier run with the same id may have left. The old folder is noted before the change so that
  // TearDown can return to it.
  void SetUp() override {
    old_dir_ = fs::current_path();
    dir_ = fs::temp_directory_path() /
           ("zolvik_word_tables_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
  }
  // Leaves the folder before deleting it. The error code overload keeps a failed clean-up from
  // throwing.
  void TearDown() override {
    fs::current_path(old_dir_);
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  fs::path old_dir_, dir_;
};

TEST_F(WordTablesTest, OpensBothTablesInTheEnglishOrder) {
  WriteTable("Zolvik.dat", {"TREE", "APPLE", "HOUSE"});
  WriteTable("UserDB.dat", {"HOUSE"});
  WordTables tables;
  tables.open();
  for (Table* table : {&tables.mainTable(), &tables.userTable()}) {
    ASSERT_TRUE(table->isOpen());
    EXPECT_EQ(table->currentOrder(), "Engleski");
  }
  // The rows were written as TREE, APPLE, HOUSE, so APPLE comes first only if the order is really
  // applied.
  tables.mainTable().first();
  EXPECT_EQ(tables.mainTable().fieldText("Engleski"), "APPLE");
  EXPECT_EQ(tables.userTable().recordCount(), 1);
}

TEST_F(WordTablesTest, MissingUserTableIsMadeWithTheMainTablesFieldsAndWrittenAtOnce) {
  // Width 30 differs from the helper's default of 40, so finding 30 in the new file shows that it
  // came from this table.
  WriteTable("Zolvik.dat", {"TREE"}, 30);
  WordTables tables;
  tables.open();
  ASSERT_TRUE(tables.userTable().isOpen());
  Table made("check");
  // save() has not been called, so this load depends on open() having written the file.
  made.loadFromFile("UserDB.dat");
  EXPECT_EQ(made.recordCount(), 0);
  ASSERT_EQ(made.fields().size(), 2u);
  EXPECT_EQ(made.fields()[0].width, 30u);
}

TEST_F(WordTablesTest, AFailedOpenMakesNoFileAndLeavesTheTablesAfterItClosed) {
  struct Case {
    const char* name;
    bool main_there;
    bool user_dangling;  // the user's file is a link to nothing: there, so not made anew
    bool main_open;
  };
  const Case cases[] = {
      {"main table missing", false, false, false},
      {"user table a dangling link", true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one folder, so each starts by emptying it.
    for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
    if (c.main_there) WriteTable("Zolvik.dat", {"TREE"});
    if (c.user_dangling) fs::create_symlink("nowhere.dat", "UserDB.dat");
    WordTables tables;
    EXPECT_THROW(tables.open(), Error);
    EXPECT_EQ(tables.mainTable().isOpen(), c.main_open);
    EXPECT_FALSE(tables.userTable().isOpen());
    // exists() follows links, so for the dangling one this also shows that open() did not create
    // its target. The next check looks at the link itself.
    EXPECT_FALSE(fs::exists("UserDB.dat"));
    EXPECT_EQ(fs::is_symlink(fs::symlink_status("UserDB.dat")), c.user_dangling);
  }
}

TEST_F(WordTablesTest, SavesEachFileOnItsOwnAndEmptiesTheJournalOnlyWhenBothAreSaved) {
  struct Case {
    const char* name;
    std::vector<const char*> read_only;
    std::vector<std::string> failures;
  };
  const Case cases[] = {
      {"all saved", {}, {}},
      {"main table read-only", {"Zolvik.dat"},
       {"Cannot create file Zolvik.dat: the file is read-only"}},
      {"both read-only", {"Zolvik.dat", "UserDB.dat"},
       {"Cannot create file Zolvik.dat: the file is read-only",
        "Cannot create file UserDB.dat: the file is read-only"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& entry : fs::directory_iterator(".")) fs::remove_all(entry.path());
    WriteTable("Zolvik.dat", {"TREE"});
    WriteTable("UserDB.dat", {});
    WordTables tables;
    tables.open();
    AddWord(tables.mainTable(), "NEW");
    AddWord(tables.userTable(), "NEW");
    tables.journal().append({JournalRecord::Kind::kAdd, "NEW", "NOVO", "", ""});
    // Done after the tables are opened and changed, so that only the save meets the read-only
    // files.
    for (const char* name : c.read_only) MakeReadOnly(name);

    bool after_ran = false;
    // The second extra writer throws, and its message is expected in the returned list instead of
    // an exception leaving save().
    std::vector<std::string> failures =
        tables.save({{"Zolvik.ini", [&after_ran] { after_ran = true; }},
                     {"Other.ini", [] { throw FileCreateError("Other.ini", "no room"); }}});
    std::vector<std::string> expected = c.failures;
    expected.push_back("Cannot create file Other.ini: no room");  // the others' after the tables'
    EXPECT_EQ(failures, expected);
    EXPECT_TRUE(after_ran);
    // Zolvik.dat starts with one word and is read-only in both failing cases, so it reaches 2 only
    // when the case lists no failures. UserDB.dat starts empty and stays at 0 only when both are
    // read-only.
    EXPECT_EQ(EntriesIn("Zolvik.dat"), c.failures.empty() ? 2 : 1);
    EXPECT_EQ(EntriesIn("UserDB.dat"), c.failures.size() < 2 ? 1 : 0);
    // Other.ini fails in every case, yet the journal is gone in the first one: only the tables'
    // failures keep it.
    EXPECT_EQ(fs::exists("Zolvik.jnl"), !c.failures.empty());  // the word is not lost

    // Once the files can be written, a save writes what is left and the journal goes.
    for (const char* name : c.read_only) fs::permissions(name, fs::perms::owner_all);
    EXPECT_TRUE(tables.save().empty());
    EXPECT_EQ(EntriesIn("Zolvik.dat"), 2);
    EXPECT_EQ(EntriesIn("UserDB.dat"), 1);
    EXPECT_FALSE(fs::exists("Zolvik.jnl"));
  }
}

TEST_F(WordTablesTest, WritesOnlyATableThatChanged) {
  WriteTable("Zolvik.dat", {"TREE"});
  WriteTable("UserDB.dat", {});
  WordTables tables;
  tables.open();
  AddWord(tables.userTable(), "NEW");
  // Set after open() and before save(), so a changed time can come only from the save.
  for (const char* name : {"Zolvik.dat", "UserDB.dat"}) fs::last_write_time(name, kLongAgo);
  EXPECT_TRUE(tables.save().empty());
  EXPECT_FALSE(WasRewritten("Zolvik.dat"));
  EXPECT_TRUE(WasRewritten("UserDB.dat"));

  // Written once, it is not written again.
  fs::last_write_time("UserDB.dat", kLongAgo);
  EXPECT_TRUE(tables.save().empty());
  EXPECT_FALSE(WasRewritten("UserDB.dat"));
}

TEST_F(WordTablesTest, RecoveryPutsTheJournalsWordsBackAndSavesThem) {
  WriteTable("Zolvik.dat", {"TREE"});
  WriteTable("UserDB.dat", {});
  {
    WordJournal journal("Zolvik.jnl");
    journal.append({JournalRecord::Kind::kAdd, "NEW", "NOVO", "", ""});
    journal.append({JournalRecord::Kind::kAdd, "TREE", "X", "", ""});  // in the main table
  }
  WordTables tables;
  tables.open();
  const WordTables::Recovery recovery = tables.recoverJournal();
  EXPECT_EQ(recovery.recovered, 2);
  EXPECT_TRUE(recovery.failures.empty());
  EXPECT_EQ(EntriesIn("Zolvik.dat"), 2);
  // The user table gains both journal words, 0 to 2, while the main table gains only NEW, 1 to 2,
  // because TREE is already there.
  EXPECT_EQ(EntriesIn("UserDB.dat"), 2);
  EXPECT_FALSE(fs::exists("Zolvik.jnl"));
}

TEST_F(WordTablesTest, RecoveryWaitsForARunWithBothTables) {
  WriteTable("Zolvik.dat", {"TREE"});
  fs::create_symlink("nowhere.dat", "UserDB.dat");
  WordJournal("Zolvik.jnl").append({JournalRecord::Kind::kAdd, "NEW", "NOVO", "", ""});
  WordTables tables;
  EXPECT_THROW(tables.open(), Error);
  // The main table is open here but the user table is not. Recovery then reports nothing recovered
  // and no failure, and the record stays in the journal.
  const WordTables::Recovery recovery = tables.recoverJournal();
  EXPECT_EQ(recovery.recovered, 0);
  EXPECT_TRUE(recovery.failures.empty());
  EXPECT_EQ(EntriesIn("Zolvik.dat"), 1);
  EXPECT_EQ(WordJournal("Zolvik.jnl").read().size(), 1u);
}

}  // namespace
}  // namespace zolvik
