#include "core/dictionary_import.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "core/table.h"

namespace zolvik {
namespace {

namespace fs = std::filesystem;
using Pairs = std::vector<std::pair<std::string, std::string>>;

class RecordingProgress : public ImportProgress {
 public:
  void setMaximum(int64_t maximum) override { maximums.push_back(maximum); }
  void setPosition(int64_t position) override {
    positions.push_back(position);
    if (fail_at_position && position == *fail_at_position) throw Error("stopped");
  }
  std::vector<int64_t> maximums;
  std::vector<int64_t> positions;
  std::optional<int64_t> fail_at_position;
};

std::unique_ptr<Table> NewTable(const std::string& name, const Pairs& pairs,
                                const std::vector<Table::FieldDef>& fields = {{"Engleski", 40},
                                                                              {"Srpski", 40}}) {
  auto table = std::make_unique<Table>(name);
  table->declareOrder("Srpski", "srpski");
  table->declareOrder("Engleski", "engleski");
  table->create(fields);
  for (const auto& [english, serbian] : pairs) {
    table->append();
    table->setFieldText(fields[0].name, english);
    if (fields.size() > 1) table->setFieldText(fields[1].name, serbian);
    table->post();
  }
  return table;
}

// Every pair of a table, filter ignored, sorted by bytes (unsigned char order).
Pairs SortedPairs(Table& table) {
  Pairs pairs;
  table.setFiltered(false);
  for (table.first(); !table.eof(); table.next()) {
    pairs.emplace_back(table.fieldText("Engleski"), table.fieldText("Srpski"));
  }
  std::sort(pairs.begin(), pairs.end());
  return pairs;
}

class DictionaryImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("dictionary_import_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "_" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string WriteSource(const std::string& name, const Pairs& pairs,
                          const std::vector<Table::FieldDef>& fields = {{"Engleski", 40},
                                                                        {"Srpski", 40}}) {
    const fs::path path = dir_ / name;
    fs::create_directories(path.parent_path());
    auto table = NewTable("cdsWrite", pairs, fields);
    table->saveToFile(path.string());
    return path.string();
  }

  // The main table as the program has it after a lookup: Srpski order, a prefix filter on.
  std::unique_ptr<Table> MainTable(const Pairs& pairs) {
    auto table = NewTable("dsZolvik", pairs);
    table->selectOrder("Srpski");
    table->setFilterText("Srpski = 'K*'");
    table->setFiltered(true);
    return table;
  }

  fs::path dir_;
  Table source_{"cdsImport"};
  RecordingProgress progress_;
};

TEST_F(DictionaryImportTest, AddsOnlyPairsTheMainTableLacks) {
  auto main_table = MainTable({
      {"HOUSE", "KU]A"},
      {"HOUSE", "DOM"},
      {"HOUSE", "ZGRADA"},  // the identical pair is the last of its run
      {"CAT", "MA^KA"},
      {"Dog", "PAS"},
  });
  const std::string path = WriteSource("words.dat", {
      {"HOUSE", "ZGRADA"},  // held, last of a run of three: not added
      {"CAT", "MA^KA"},     // held: not added
      {"CAT", "MACKA"},     // other Serbian text: added
      {"DOG", "PAS"},       // differs in letter case only: added
      {"CAT", "MA~KA"},     // small YUSCII code against the capital: added
      {"CAT", "MA\xE8KA"},  // Windows-1250 letter against the YUSCII code: added
      {"NEW", "NOVO"},      // added
      {"NEW", "NOVO"},      // the same pair again in the file: finds the one just added
      {"HOUSE", "KU]A"},    // held, first of its run: not added
  });
  // The identical pair must really be the last of its run for this to show anything.
  main_table->selectOrder("Engleski");
  main_table->setFiltered(false);
  ASSERT_TRUE(main_table->findKey("HOUSE"));
  main_table->next();
  main_table->next();
  ASSERT_EQ(main_table->fieldText("Srpski"), "ZGRADA");
  main_table->selectOrder("Srpski");
  main_table->setFiltered(true);

  const ImportOutcome outcome = ImportDictionaryFile(path, source_, *main_table, progress_);
  EXPECT_FALSE(outcome.refused);
  EXPECT_EQ(outcome.added, 5);
  EXPECT_EQ(progress_.maximums, std::vector<int64_t>{9});
  EXPECT_EQ(progress_.positions, (std::vector<int64_t>{1, 2, 3, 4, 5}));

  // Unfiltered, in the Engleski order, every appended pair once.
  EXPECT_FALSE(main_table->filtered());
  EXPECT_EQ(main_table->currentOrder(), "Engleski");
  EXPECT_EQ(main_table->recordCount(), 10);
  EXPECT_EQ(SortedPairs(*main_table), (Pairs{
                                          {"CAT", "MACKA"},
                                          {"CAT", "MA^KA"},
                                          {"CAT", "MA~KA"},
                                          {"CAT", "MA\xE8KA"},
                                          {"DOG", "PAS"},
                                          {"Dog", "PAS"},
                                          {"HOUSE", "DOM"},
                                          {"HOUSE", "KU]A"},
                                          {"HOUSE", "ZGRADA"},
                                          {"NEW", "NOVO"},
                                      }));
  // The source stays open holding the file.
  EXPECT_TRUE(source_.isOpen());
  EXPECT_EQ(source_.recordCount(), 9);
}

TEST_F(DictionaryImportTest, EmptyFileAddsNothing) {
  auto main_table = MainTable({{"CAT", "MA^KA"}});
  const ImportOutcome outcome =
      ImportDictionaryFile(WriteSource("empty.dat", {}), source_, *main_table, progress_);
  EXPECT_FALSE(outcome.refused);
  EXPECT_EQ(outcome.added, 0);
  EXPECT_EQ(progress_.maximums, std::vector<int64_t>{0});
  EXPECT_TRUE(progress_.positions.empty());
  EXPECT_FALSE(main_table->filtered());
  EXPECT_EQ(main_table->currentOrder(), "Engleski");
}

TEST_F(DictionaryImportTest, RefusalIsACaseSensitiveSubstringOfThePath) {
  struct Case {
    std::string relative_path;
    bool refused;
  };
  const Case cases[] = {
      {"zolvik.dat", true},
      {"myzolvik.dat", true},
      {"zolvik.dat.bak", true},
      {"zolvik.dat/words.dat", true},  // a folder named like the marker
      {"Zolvik.dat", false},           // the main file's own name, capital Z: merged
      {"ZOLVIK.DAT", false},
      {"zolvik_dat", false},
  };
  int folder = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.relative_path);
    const std::string path =
        WriteSource("case" + std::to_string(folder++) + "/" + c.relative_path, {{"ONE", "JEDAN"}});
    auto main_table = MainTable({});
    Table source("cdsImport");
    RecordingProgress progress;
    const ImportOutcome outcome = ImportDictionaryFile(path, source, *main_table, progress);
    EXPECT_EQ(outcome.refused, c.refused);
    EXPECT_EQ(outcome.added, c.refused ? 0 : 1);
    // A refused file is not even opened, and the main table is not touched.
    EXPECT_EQ(source.isOpen(), !c.refused);
    EXPECT_EQ(progress.maximums.empty(), c.refused);
    EXPECT_EQ(main_table->filtered(), c.refused);
    EXPECT_EQ(main_table->currentOrder(), c.refused ? "Srpski" : "Engleski");
  }
}

TEST_F(DictionaryImportTest, ReloadsTheSourceAndCountsEachImportAfresh) {
  auto main_table = MainTable({});
  ImportDictionaryFile(WriteSource("a.dat", {{"A", "1"}, {"B", "2"}}), source_, *main_table,
                       progress_);
  RecordingProgress second;
  const ImportOutcome outcome = ImportDictionaryFile(
      WriteSource("b.dat", {{"B", "2"}, {"C", "3"}}), source_, *main_table, second);
  EXPECT_EQ(outcome.added, 1);
  EXPECT_EQ(second.maximums, std::vector<int64_t>{2});
  EXPECT_EQ(second.positions, std::vector<int64_t>{1});
  EXPECT_EQ(source_.recordCount(), 2);
  EXPECT_EQ(main_table->recordCount(), 3);
}

TEST_F(DictionaryImportTest, SourceThatCannotBeUsedEndsTheImportWithTheComponentsError) {
  auto main_table = MainTable({{"CAT", "MA^KA"}});
  const fs::path damaged = dir_ / "damaged.dat";
  std::ofstream(damaged, std::ios::binary) << "this is not a dictionary file";
  struct Case {
    std::string path;
    std::string error;  // empty: any error of the component
    bool source_open;    // a file that loaded stays in the source table
  };
  const Case cases[] = {
      {(dir_ / "missing.dat").string(), "Cannot open file " + (dir_ / "missing.dat").string(),
       false},
      {damaged.string(), "", false},
      {WriteSource("english_only.dat", {{"ONE", ""}}, {{"Engleski", 20}}),
       "cdsImport: Field 'Srpski' not found", true},
      {WriteSource("other_fields.dat", {{"ONE", "JEDAN"}}, {{"English", 20}, {"Serbian", 20}}),
       "cdsImport: Field 'Engleski' not found", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    RecordingProgress progress;
    try {
      ImportDictionaryFile(c.path, source_, *main_table, progress);
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      if (!c.error.empty()) {
        EXPECT_EQ(e.what(), c.error);
      }
    }
    EXPECT_TRUE(progress.positions.empty());
    EXPECT_EQ(source_.isOpen(), c.source_open);
  }
  EXPECT_EQ(SortedPairs(*main_table), (Pairs{{"CAT", "MA^KA"}}));
}

TEST_F(DictionaryImportTest, ErrorMidwayKeepsThePairsAppendedBeforeIt) {
  auto main_table = MainTable({{"CAT", "MA^KA"}});
  progress_.fail_at_position = 3;  // the third appended pair fails before its append
  const std::string path =
      WriteSource("words.dat", {{"A", "1"}, {"CAT", "MA^KA"}, {"B", "2"}, {"C", "3"}, {"D", "4"}});
  EXPECT_THROW(ImportDictionaryFile(path, source_, *main_table, progress_), Error);
  EXPECT_FALSE(main_table->filtered());
  EXPECT_EQ(main_table->currentOrder(), "Engleski");
  EXPECT_EQ(SortedPairs(*main_table), (Pairs{{"A", "1"}, {"B", "2"}, {"CAT", "MA^KA"}}));
}

TEST(ImportOutcomeMessagesTest, TextsByLanguage) {
  struct Case {
    ImportOutcome outcome;
    const char* lenguage;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {{false, 12}, "Serbian",
       {"Importovanje reci je uspesno zavrseno!!!\r\nUbaceno je 12 reci."}},
      {{true, 0}, "Serbian",
       {"Ovaj fajl se nemoze importovati! ",
        "Importovanje reci je uspesno zavrseno!!!\r\nUbaceno je 0 reci."}},
      {{false, 3}, "English",
       {"Import of words is completed!!!\r\nIn dictionary was added 3 words."}},
      {{true, 0}, "English",
       {"This file can not be import!",
        "Import of words is completed!!!\r\nIn dictionary was added 0 words."}},
      {{false, 3}, "", {}},
      {{true, 0}, "", {}},
      {{false, 3}, "english", {}},
      {{false, 3}, "Serbian ", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lenguage) + (c.outcome.refused ? " refused" : ""));
    EXPECT_EQ(ImportOutcomeMessages(c.outcome, c.lenguage), c.messages);
  }
}

}  // namespace
}  // namespace zolvik
