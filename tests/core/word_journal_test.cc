/*
 * Exercises a file of word-pair records and the replay of such records into two tables. The file
 * tests work in a folder of their own and mostly read back through a fresh WordJournal, often
 * after cutting or altering the bytes, so that what is compared comes from the file and not from
 * the object that wrote it. The replay tests use no journal file: they fill a main and a user
 * table, hand ReplayJournal a list of records, and compare the returned count and the tables'
 * contents or view state.
 */
#include "core/word_journal.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/atomic_file.h"
#include "core/errors.h"
#include "core/table.h"

namespace zolvik {
namespace {

namespace fs = std::filesystem;
using Kind = JournalRecord::Kind;
using Pairs = std::vector<std::pair<std::string, std::string>>;

// Binary mode keeps the bytes exactly as stored; a file that cannot be opened gives an empty
// string.
std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
  // The temporary stream closes at the end of this statement, so the bytes are in the file before
  // the caller opens it again.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

JournalRecord Added(std::string english, std::string serbian) {
  return {Kind::kAdd, std::move(english), std::move(serbian), "", ""};
}
// The new pair comes first, then the pair it replaces.
JournalRecord Changed(std::string english, std::string serbian, std::string old_english,
                      std::string old_serbian) {
  return {Kind::kChange, std::move(english), std::move(serbian), std::move(old_english),
          std::move(old_serbian)};
}

// The process id and the test's name go into the folder's name, so tests running at the same time
// don't touch each other's files.
class WordJournalTest : public ::testing::Test {
 protected:
  WordJournalTest() {
    dir_ = fs::temp_directory_path() /
           ("zolvik_journal_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A folder left by an earlier run that had the same process id would spoil tests that expect
    // no file yet.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  ~WordJournalTest() override { fs::remove_all(dir_); }
  std::string path(const std::string& name = "Zolvik.jnl") const { return (dir_ / name).string(); }

  fs::path dir_;
};

// Awkward texts on purpose: a pair of empty strings, a zero byte inside a text (hence the explicit
// length 3, without which the string would end after A) and bytes that are not valid UTF-8.
const std::vector<JournalRecord> kRecords = {
    Added("DOG", "PAS"), Changed("HOUSE", "KU]A", "HOUS", "KUCA"), Added("", ""),
    Added(std::string("A\0B", 3), "\xff\x01")};

TEST_F(WordJournalTest, RecordsReadBackAsAppended) {
  WordJournal journal(path());
  EXPECT_TRUE(journal.read().empty());  // no file yet
  for (const JournalRecord& record : kRecords) journal.append(record);
  // The writing object is still alive here, so the records must already have reached the file and
  // not wait in a buffer of its own.
  EXPECT_EQ(WordJournal(path()).read(), kRecords);
  journal.clear();
  EXPECT_FALSE(fs::exists(path()));
  EXPECT_TRUE(journal.read().empty());
}

// A crash can cut the last record anywhere: every whole record before it is still read, and the
// next run's records follow them, not the torn bytes.
TEST_F(WordJournalTest, TornTailIsIgnoredAndCutOffBeforeTheNextRecord) {
  std::vector<size_t> ends;  // the file's size after each record
  {
    WordJournal journal(path());
    for (const JournalRecord& record : kRecords) {
      journal.append(record);
      ends.push_back(fs::file_size(path()));
    }
  }
  const std::string whole = ReadBytes(path());
  for (size_t cut = 0; cut < whole.size(); ++cut) {
    SCOPED_TRACE(cut);
    WriteBytes(path(), whole.substr(0, cut));
    const std::vector<JournalRecord> read = WordJournal(path()).read();
    // Counts the ends that are not above the cut, so a cut exactly at a record's end keeps that
    // record. If the ends were 30 and 50, a cut at 30 would give 1 and a cut at 29 would give 0.
    const size_t whole_records = std::upper_bound(ends.begin(), ends.end(), cut) - ends.begin();
    // Must stop the test on a mismatch: std::equal below goes by the length of read and would run
    // past kRecords if too many came back.
    ASSERT_EQ(read.size(), whole_records);
    EXPECT_TRUE(std::equal(read.begin(), read.end(), kRecords.begin()));
    // A sample of the cuts is enough for the append, and it includes 0, the empty file. The next
    // turn rewrites the file, so the added record does not carry over.
    if (cut % 5 == 0) {
      WordJournal next_run(path());
      next_run.append(Added("NEXT", "SLEDECI"));
      const std::vector<JournalRecord> after = WordJournal(path()).read();
      ASSERT_EQ(after.size(), whole_records + 1);
      EXPECT_EQ(after.back(), Added("NEXT", "SLEDECI"));
    }
  }
}

// The record is on disk before append() returns; the first one also made the file's name, which
// lives in the folder, so the folder is flushed too, or a power cut could lose the whole journal.
TEST_F(WordJournalTest, EachAppendIsFlushedAndTheFirstFlushesTheFolderToo) {
  WordJournal journal(path());
  std::vector<std::string> flushes;
  WatchFlushesToDisk([&](int descriptor) {
    // The size is taken at the moment of the flush, so flushing before the write would show up as
    // a smaller number.
    struct stat flushed = {};
    const bool folder = ::fstat(descriptor, &flushed) == 0 && S_ISDIR(flushed.st_mode);
    flushes.push_back(folder ? "folder" : "file holding " + std::to_string(flushed.st_size));
  });
  journal.append(kRecords[0]);
  const std::string first_size = std::to_string(fs::file_size(path()));
  journal.append(kRecords[1]);
  const std::string second_size = std::to_string(fs::file_size(path()));
  // The callback holds the local vector by reference, so it has to be taken out before the test
  // returns.
  WatchFlushesToDisk(nullptr);
  // Flushed after writing (the record is in the file then), the folder after the file.
  EXPECT_EQ(flushes, (std::vector<std::string>{"file holding " + first_size, "folder",
                                               "file holding " + second_size}));
}

TEST_F(WordJournalTest, DamagedRecordEndsTheReading) {
  WordJournal journal(path());
  for (const JournalRecord& record : kRecords) journal.append(record);
  std::string bytes = ReadBytes(path());
  // One flipped bit leaves the file's length as it was, so the reader has to notice the damage
  // from the content and not from a short tail.
  bytes[bytes.size() - 1] ^= 0x40;  // inside the last record's texts
  WriteBytes(path(), bytes);
  EXPECT_EQ(WordJournal(path()).read(),
            std::vector<JournalRecord>(kRecords.begin(), kRecords.end() - 1));
}

TEST_F(WordJournalTest, WhatIsNotAJournalIsRefusedAndLeftAlone) {
  WriteBytes(path("other.jnl"), "not a journal of ours");
  fs::create_directory(path("folder.jnl"));
  for (const char* name : {"other.jnl", "folder.jnl"}) {
    SCOPED_TRACE(name);
    WordJournal journal(path(name));
    EXPECT_THROW(journal.read(), Error);
    // Since append() cuts off a torn tail, it must refuse here as well, or it could destroy bytes
    // that belong to something else.
    EXPECT_THROW(journal.append(Added("A", "B")), Error);
  }
  EXPECT_EQ(ReadBytes(path("other.jnl")), "not a journal of ours");
}

TEST_F(WordJournalTest, FailedAppendSaysWhy) {
  // Built outside the try block: naming a path in a missing folder must not throw, only the append
  // does.
  WordJournal journal(path("missing/Zolvik.jnl"));
  try {
    journal.append(Added("A", "B"));
    ADD_FAILURE() << "no error";
  } catch (const FileCreateError& error) {
    EXPECT_EQ(error.reason(), "the folder does not exist");
  }
}

// --- replay ------------------------------------------------------------------------------------

std::unique_ptr<Table> MakeTable(const char* name, const Pairs& pairs) {
  auto table = std::make_unique<Table>(name);
  table->declareOrder("Srpski", "srpski");
  table->declareOrder("Engleski", "engleski");
  // The width of 8 matters to the replay cases: LONGWORD just fits, LONGWORDS loses its last
  // letter.
  table->create({{"Engleski", 8}, {"Srpski", 8}});
  for (const auto& [english, serbian] : pairs) {
    table->append();
    table->setFieldText("Engleski", english);
    table->setFieldText("Srpski", serbian);
    table->post();
  }
  table->selectOrder("Engleski");
  return table;
}

// Turns the filter off and changes the order to see each row sorted by English, so a test that
// checks either setting must not call this first.
Pairs Entries(Table& table) {
  Pairs pairs;
  table.setFiltered(false);
  table.selectOrder("Engleski");
  for (table.first(); !table.eof(); table.next()) {
    pairs.emplace_back(table.fieldText("Engleski"), table.fieldText("Srpski"));
  }
  return pairs;
}

TEST(ReplayJournalTest, PutsBackOnlyWhatATableLacks) {
  struct Case {
    const char* name;
    Pairs main_before, user_before;
    std::vector<JournalRecord> records;
    // Counts records, not tables: a pair put into both tables counts once, and so does one that
    // only the user table lacked.
    int recovered;
    Pairs main_after, user_after;
  };
  // In the case where a change finds its old pair, HOUS gives way to HOUSE in the main table,
  // while the user table, which never had HOUS, simply gains the new pair.
  const Case cases[] = {
      {"added pair in neither table", {{"A", "1"}}, {}, {Added("B", "2")}, 1,
       {{"A", "1"}, {"B", "2"}}, {{"B", "2"}}},
      {"already in both", {{"A", "1"}, {"B", "2"}}, {{"B", "2"}}, {Added("B", "2")}, 0,
       {{"A", "1"}, {"B", "2"}}, {{"B", "2"}}},
      {"main saved, user table not", {{"B", "2"}}, {}, {Added("B", "2")}, 1, {{"B", "2"}},
       {{"B", "2"}}},
      {"same English, other Serbian", {{"B", "2"}}, {{"B", "2"}}, {Added("B", "3")}, 1,
       {{"B", "2"}, {"B", "3"}}, {{"B", "2"}, {"B", "3"}}},
      {"change finds the old pair", {{"A", "1"}, {"HOUS", "X"}}, {},
       {Changed("HOUSE", "KUCA", "HOUS", "X")}, 1, {{"A", "1"}, {"HOUSE", "KUCA"}},
       {{"HOUSE", "KUCA"}}},
      {"change whose old pair is gone", {{"A", "1"}}, {}, {Changed("C", "3", "Q", "9")}, 1,
       {{"A", "1"}, {"C", "3"}}, {{"C", "3"}}},
      {"texts longer than the fields compare cut", {{"LONGWORD", "X"}}, {{"LONGWORD", "X"}},
       {Added("LONGWORDS", "X")}, 0, {{"LONGWORD", "X"}}, {{"LONGWORD", "X"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto main_table = MakeTable("dsZolvik", c.main_before);
    auto user_table = MakeTable("dsUserDB", c.user_before);
    EXPECT_EQ(ReplayJournal(c.records, *main_table, *user_table), c.recovered);
    EXPECT_EQ(Entries(*main_table), c.main_after);
    EXPECT_EQ(Entries(*user_table), c.user_after);
  }
}

TEST(ReplayJournalTest, OrderAndFilterAreAsBefore) {
  auto main_table = MakeTable("dsZolvik", {{"&A", "1"}, {"B", "2"}});
  auto user_table = MakeTable("dsUserDB", {});
  main_table->selectOrder("Srpski");
  main_table->setFilterText("engleski = '&*'");
  main_table->setFiltered(true);
  // The new pair passes the filter, and its Serbian text "0" sorts before "1", so it comes first
  // by Srpski, whereas the Engleski order would put "&A" first.
  EXPECT_EQ(ReplayJournal({Added("&C", "0")}, *main_table, *user_table), 1);
  EXPECT_EQ(main_table->currentOrder(), "Srpski");
  EXPECT_TRUE(main_table->filtered());
  EXPECT_EQ(main_table->recordCount(), 2);  // "&C" and "&A", in the Srpski order
  EXPECT_EQ(main_table->fieldText("Engleski"), "&C");
}

}  // namespace
}  // namespace zolvik
