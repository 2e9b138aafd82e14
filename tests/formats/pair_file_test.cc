#include "formats/pair_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/dictionary_import.h"
#include "core/errors.h"
#include "core/table.h"
#include "tests/formats/dictionary_fixtures.h"

namespace zolvik {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

class NoProgress : public ImportProgress {
 public:
  void setMaximum(int64_t) override {}
  void setPosition(int64_t) override {}
};

Strings Entries(Table& table) {
  Strings entries;
  for (table.first(); !table.eof(); table.next()) {
    entries.push_back(table.fieldText("Engleski") + "=" + table.fieldText("Srpski"));
  }
  return entries;
}

Strings Sorted(Strings entries) {
  std::sort(entries.begin(), entries.end());
  return entries;
}

class PairFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("zolvik-pair-file-test-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  fs::path dir_;
};

TEST_F(PairFileTest, TheFormatIsToldByTheEndOfTheName) {
  EXPECT_EQ(PairFormatOfPath("a/words.tsv"), PairFormat::kTsv);
  EXPECT_EQ(PairFormatOfPath("a/words.TXT"), PairFormat::kTsv);
  EXPECT_EQ(PairFormatOfPath("freedict-eng-srp.index"), PairFormat::kDictd);
  EXPECT_EQ(PairFormatOfPath("big.Ifo"), PairFormat::kStarDict);
  EXPECT_EQ(PairFormatOfPath("other.dat"), PairFormat::kDictionaryFile);
  EXPECT_EQ(PairFormatOfPath("index"), PairFormat::kDictionaryFile);
}

TEST_F(PairFileTest, EachFormatLoadsIntoTheImportSourceInTheStoredForm) {
  testing::WriteFile(Path("words.tsv"), "house\tkuća\ndog\tпас\n");
  testing::WriteDictd(dir_ / "freedict-srp-eng",
                      {{"кућа", "кућа /kˈuːtɕa/\nhouse, home\n"}, {"пас", "пас /pas/\ndog\n"}},
                      /*compressed=*/true);
  testing::StarDictFixture stardict;
  stardict.bookname = "English-Serbian";
  stardict.sametypesequence = "h";
  stardict.entries = {{"house", "<b>kuća</b>; dom"}, {"dog", "пас"}};
  const std::string ifo = testing::WriteStarDict(dir_ / "words", stardict);
  struct Case {
    std::string path;
    Strings entries;
  };
  const Case cases[] = {
      {Path("words.tsv"), {"HOUSE=KU]A", "DOG=PAS"}},
      {Path("freedict-srp-eng.index"), {"HOUSE=KU]A", "HOME=KU]A", "DOG=PAS"}},
      {ifo, {"HOUSE=KU]A", "HOUSE=DOM", "DOG=PAS"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    Table source("cdsImport");
    LoadImportSource(c.path, source);
    EXPECT_EQ(Entries(source), c.entries);
  }
}

// The import reads word lists with the tool's reader and its rules: a line it refuses is refused
// here too, with the file and the line, never cut or stored with the bad byte inside.
TEST_F(PairFileTest, ImportRefusesTheLinesTheToolRefuses) {
  struct Case {
    std::string tsv;
    const char* reason;
  };
  const Case cases[] = {
      {"one\tjedan\nTW" + std::string(1, '\0') + "O\tdva\n", "line 2: the control character 0x00"},
      {"one\tjedan\nx\t" + std::string(10 << 20, 'y') + "\n", "line 2: the line is"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reason);
    { std::ofstream(Path("in.tsv"), std::ios::binary) << c.tsv; }
    Table source("source");
    try {
      LoadImportSource(Path("in.tsv"), source);
      ADD_FAILURE() << "loaded";
    } catch (const Error& error) {
      EXPECT_NE(std::string(error.what()).find(Path("in.tsv") + ", " + c.reason), std::string::npos)
          << error.what();
    }
  }
}

TEST_F(PairFileTest, HeadwordLanguageIsGuessedFromNamesThenLetters) {
  testing::StarDictFixture fixture;
  fixture.entries = {{"kuća", "house"}, {"pas", "dog"}};
  struct Case {
    const char* name;
    const char* bookname;
    const char* first;
  };
  const Case cases[] = {
      {"srp-eng", "Dictionary", "HOUSE=KU]A"},  // the file's name
      {"words", "Serbian-English", "HOUSE=KU]A"},  // the title
      {"words", "Dictionary", "HOUSE=KU]A"},  // the Serbian letters are in the headwords
      {"en-sr", "Dictionary", "KU]A=HOUSE"},  // the name wins over the letters
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fixture.bookname = c.bookname;
    Table source("cdsImport");
    LoadImportSource(testing::WriteStarDict(dir_ / c.name, fixture), source);
    ASSERT_FALSE(Entries(source).empty());
    EXPECT_EQ(Entries(source)[0], c.first);
  }
}

TEST_F(PairFileTest, ImportOfAnotherFormatMergesAsADictionaryFileAndBadInputMergesNothing) {
  testing::WriteFile(Path("main.tsv"), "house\tkuća\ncat\tmačka\n");
  const auto main_table = [&] {
    auto table = std::make_unique<Table>("dsZolvik");
    table->declareOrder("Engleski", "Engleski");
    LoadImportSource(Path("main.tsv"), *table);
    return table;
  };
  testing::WriteFile(Path("more.tsv"), "house\tkuća\nhouse\tdom\ndog\tpas\ndog\tpas\n");
  std::unique_ptr<Table> dsZolvik = main_table();
  Table cdsImport("cdsImport");
  NoProgress progress;
  const ImportOutcome outcome =
      ImportDictionaryFileWith(Path("more.tsv"), cdsImport, *dsZolvik, progress, LoadImportSource);
  EXPECT_EQ(outcome.added, 2);
  EXPECT_EQ(Sorted(Entries(*dsZolvik)), (Strings{"CAT=MA^KA", "DOG=PAS", "HOUSE=DOM", "HOUSE=KU]A"}));

  // A line of two tabs: an error naming the line, and the main table as it was.
  testing::WriteFile(Path("bad.tsv"), "fish\triba\nbird\tptica\tdodatak\n");
  dsZolvik = main_table();
  try {
    ImportDictionaryFileWith(Path("bad.tsv"), cdsImport, *dsZolvik, progress, LoadImportSource);
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("bad.tsv, line 2: more than one tab"), std::string::npos)
        << e.what();
  }
  EXPECT_EQ(Sorted(Entries(*dsZolvik)), (Strings{"CAT=MA^KA", "HOUSE=KU]A"}));
  EXPECT_FALSE(cdsImport.isOpen());
}

}  // namespace
}  // namespace zolvik
