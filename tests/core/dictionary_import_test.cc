#include "core/dictionary_import.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <random>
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

// The merge exactly as its steps are written, with the table's operations by name. The import
// must leave the main table, the count and the progress calls exactly as this does.
ImportOutcome StepByStepImport(const std::string& path, Table& source, Table& main_table,
                               ImportProgress& progress) {
  ImportOutcome outcome;
  if (path.find("zolvik.dat") != std::string::npos) {
    outcome.refused = true;
    return outcome;
  }
  source.loadFromFile(path);
  source.open();
  source.first();
  progress.setMaximum(source.recordCount());
  main_table.setFiltered(false);
  main_table.selectOrder("Engleski");
  while (!source.eof()) {
    const std::string e = source.fieldText("Engleski");
    const std::string s = source.fieldText("Srpski");
    bool found = false;
    if (main_table.findKey(e)) {
      std::string e2 = main_table.fieldText("Engleski");
      std::string s2 = main_table.fieldText("Srpski");
      while (e2 == e && !main_table.eof()) {
        if (s2 == s) found = true;
        main_table.next();
        e2 = main_table.fieldText("Engleski");
        s2 = main_table.fieldText("Srpski");
      }
    }
    if (!found) {
      ++outcome.added;
      progress.setPosition(outcome.added);
      main_table.append();
      main_table.setFieldText("Engleski", e);
      main_table.setFieldText("Srpski", s);
      main_table.post();
    }
    source.next();
  }
  return outcome;
}

// Everything of a table that a merge can change, row by row in its current view.
struct TableState {
  std::vector<std::pair<std::optional<std::string>, std::optional<std::string>>> rows;
  int64_t current_row;
  bool eof;
  bool filtered;
  std::string order;
  bool operator==(const TableState&) const = default;
};

TableState StateOf(const Table& table) {
  TableState state{{}, table.currentRow(), table.eof(), table.filtered(), table.currentOrder()};
  const int english = table.fieldIndex("Engleski");
  const int serbian = table.fieldIndex("Srpski");
  for (int64_t row = 0; row < table.recordCount(); ++row) {
    auto text = [&](int field) -> std::optional<std::string> {
      const auto value = table.valueAtRow(row, field);
      return value ? std::optional<std::string>(*value) : std::nullopt;
    };
    state.rows.emplace_back(text(english), text(serbian));
  }
  return state;
}

TEST_F(DictionaryImportTest, SameResultAsTheStepByStepMerge) {
  std::mt19937 random(5);
  const auto pick = [&random](size_t lo, size_t hi) {
    return std::uniform_int_distribution<size_t>(lo, hi)(random);
  };
  // Few English words, so runs of one English text are long; texts can be empty or absent.
  const auto word = [&](const char* chars, size_t max_len) {
    std::string w;
    const size_t len = pick(0, max_len);
    for (size_t i = 0; i < len; ++i) w.push_back(chars[pick(0, std::strlen(chars) - 1)]);
    return w;
  };
  using Entry = std::pair<std::optional<std::string>, std::optional<std::string>>;
  const auto entries = [&](size_t count) {
    std::vector<Entry> out;
    for (size_t i = 0; i < count; ++i) {
      std::optional<std::string> english = word("ABa", 3);
      std::optional<std::string> serbian = word("XY[{", 4);
      if (pick(0, 15) == 0) english.reset();
      if (pick(0, 10) == 0) serbian.reset();
      if (!english && !serbian) english = "A";
      out.emplace_back(english, serbian);
    }
    return out;
  };
  const auto make_table = [](const std::string& name, const std::vector<Entry>& rows,
                             uint32_t width) {
    auto table = std::make_unique<Table>(name);
    table->declareOrder("Srpski", "srpski");
    table->declareOrder("Engleski", "engleski");
    table->create({{"Engleski", width}, {"Srpski", width}});
    for (const auto& [english, serbian] : rows) {
      table->append();
      if (english) table->setFieldText("Engleski", *english);
      if (serbian) table->setFieldText("Srpski", *serbian);
      table->post();
    }
    return table;
  };

  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    // A narrow main table cuts what it stores, so a cut pair is not found again.
    const uint32_t main_width = round % 3 == 0 ? 2 : 40;
    const std::vector<Entry> main_rows = entries(pick(0, 120));
    auto fast_main = make_table("dsZolvik", main_rows, main_width);
    auto step_main = make_table("dsZolvik", main_rows, main_width);
    Table fast_source("cdsImport");
    Table step_source("cdsImport");
    for (int import = 0; import < 3; ++import) {
      SCOPED_TRACE("import " + std::to_string(import));
      // Now and then an empty source.
      std::vector<Entry> source_rows = entries(pick(0, 9) == 0 ? 0 : pick(1, 80));
      for (size_t i = 0; i < source_rows.size() / 3 && !main_rows.empty(); ++i) {
        source_rows.push_back(main_rows[pick(0, main_rows.size() - 1)]);
      }
      std::shuffle(source_rows.begin(), source_rows.end(), random);
      // Last, a pair of the last run of the main table (in its Engleski order after the first
      // import): its walk runs off the end of the table.
      const TableState before = StateOf(*fast_main);
      if (import > 0 && !before.rows.empty() && before.rows.back().first) {
        source_rows.push_back(before.rows.back());
      }
      const std::string path = (dir_ / ("source" + std::to_string(import) + ".dat")).string();
      make_table("cdsWrite", source_rows, 40)->saveToFile(path);

      // The main table as a lookup or the user may have left it: another order, a filter, a
      // current entry somewhere; both copies alike (which also compares their Srpski orders).
      const char* orders[] = {"", "Srpski", "Engleski"};
      const char* filters[] = {"Srpski = 'X*'", "Engleski = 'A*'", "Engleski = 'B'"};
      const std::string order = orders[pick(0, 2)];
      const std::string filter = filters[pick(0, 2)];
      const bool filtered = pick(0, 1) == 1;
      const int64_t moves = static_cast<int64_t>(pick(0, 5));
      for (Table* table : {fast_main.get(), step_main.get()}) {
        table->selectOrder(order);
        table->setFilterText(filter);
        table->setFiltered(filtered);
        for (int64_t i = 0; i < moves; ++i) table->next();
      }
      ASSERT_TRUE(StateOf(*fast_main) == StateOf(*step_main));

      RecordingProgress fast_progress;
      RecordingProgress step_progress;
      // Sometimes the progress fails midway: both must keep the same pairs and stop alike.
      if (pick(0, 4) == 0) {
        fast_progress.fail_at_position = step_progress.fail_at_position =
            static_cast<int64_t>(pick(1, 30));
      }
      const auto run = [&](auto merge, Table& source, Table& main_table,
                           RecordingProgress& progress) {
        try {
          return std::optional<ImportOutcome>(merge(path, source, main_table, progress));
        } catch (const Error&) {
          return std::optional<ImportOutcome>();
        }
      };
      const std::optional<ImportOutcome> fast =
          run(ImportDictionaryFile, fast_source, *fast_main, fast_progress);
      const std::optional<ImportOutcome> step =
          run(StepByStepImport, step_source, *step_main, step_progress);
      ASSERT_EQ(fast.has_value(), step.has_value());
      if (fast) {
        EXPECT_EQ(fast->added, step->added);
      }
      EXPECT_EQ(fast_progress.maximums, step_progress.maximums);
      EXPECT_EQ(fast_progress.positions, step_progress.positions);
      ASSERT_TRUE(StateOf(*fast_main) == StateOf(*step_main));
      EXPECT_EQ(fast_source.currentRow(), step_source.currentRow());
    }
  }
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
