/*
 * Follows word pairs from a file on disk to the entries of a table. The end of the file's name
 * picks the format, LoadImportSource fills a table with the pairs in their stored form, and
 * ImportDictionaryFileWith merges that table into the main one. Most tests write small files, load
 * them and compare the entries as "English=Serbian" strings. The rest look at the note that comes
 * back with a load, which counts entries left out and tells whether the languages are in doubt,
 * and at the question such a doubt leads to.
 */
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

// The import needs an object to report to; these tests look only at its outcome.
class NoProgress : public ImportProgress {
 public:
  void setMaximum(int64_t) override {}
  void setPosition(int64_t) override {}
};

// Walks the table in its current order and leaves it at the end, so a caller that needs a certain
// row must move there again.
Strings Entries(Table& table) {
  Strings entries;
  for (table.first(); !table.eof(); table.next()) {
    entries.push_back(table.fieldText("Engleski") + "=" + table.fieldText("Srpski"));
  }
  return entries;
}

// Used for the main table, where the tests care which entries are held and not how they are
// ordered.
Strings Sorted(Strings entries) {
  std::sort(entries.begin(), entries.end());
  return entries;
}

// Each test works in its own directory, which matters here because a dictd import also looks at
// the files beside the one it loads.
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
  // Capitals in the ending make no difference. A bare "index" has no ending at all and falls to
  // the dictionary file, as ".dat" does.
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
  // With type "h" the data is marked-up text: the tags around "kuća" must go, and the semicolon
  // makes two entries of one article.
  stardict.sametypesequence = "h";
  stardict.entries = {{"house", "<b>kuća</b>; dom"}, {"dog", "пас"}};
  const std::string ifo = testing::WriteStarDict(dir_ / "words", stardict);
  struct Case {
    std::string path;
    Strings entries;
  };
  // Cyrillic "кућа" and Latin "kuća" both become KU]A. The dictd file has Serbian headwords, so
  // its pairs are turned round to keep English first, and "house, home" gives two entries.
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
  // The zero byte is added as a string of length 1, since a plain literal would be cut off there.
  // The second line holds 10 MiB of one letter, and its expected text stops before the size. In
  // both cases a good first line comes before the refused one.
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
  // Each case takes away the strongest clue left: first the file's name decides, then the title,
  // then the letters. In the last one "en-sr" declares the headwords English, so "kuća" is stored
  // on the English side in spite of its letters.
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
    // Two cases share the name "words"; the fixture writer replaces the files, so each load sees
    // only its own title.
    LoadImportSource(testing::WriteStarDict(dir_ / c.name, fixture), source);
    ASSERT_FALSE(Entries(source).empty());
    EXPECT_EQ(Entries(source)[0], c.first);
  }
}

TEST_F(PairFileTest, ImportOfAnotherFormatMergesAsADictionaryFileAndBadInputMergesNothing) {
  testing::WriteFile(Path("main.tsv"), "house\tkuća\ncat\tmačka\n");
  // Builds a fresh main table of two entries for each half of the test, so that the failed import
  // is not measured against entries merged by the first.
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
  // Of the four lines, house/kuća is already held and dog/pas stands there twice, which leaves
  // HOUSE=DOM and DOG=PAS.
  EXPECT_EQ(outcome.added, 2);
  EXPECT_EQ(Sorted(Entries(*dsZolvik)), (Strings{"CAT=MA^KA", "DOG=PAS", "HOUSE=DOM", "HOUSE=KU]A"}));

  // A line of two tabs: an error naming the line, and the main table as it was.
  testing::WriteFile(Path("bad.tsv"), "fish\triba\nbird\tptica\tdodatak\n");
  // The first line of the bad file is a good pair, so the missing "fish" below proves that nothing
  // read before the error is merged.
  dsZolvik = main_table();
  try {
    ImportDictionaryFileWith(Path("bad.tsv"), cdsImport, *dsZolvik, progress, LoadImportSource);
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find("bad.tsv, line 2: more than one tab"), std::string::npos)
        << e.what();
  }
  EXPECT_EQ(Sorted(Entries(*dsZolvik)), (Strings{"CAT=MA^KA", "HOUSE=KU]A"}));
  // The import table must be closed after the error too, since the same table serves one import
  // after another.
  EXPECT_FALSE(cdsImport.isOpen());
}

TEST_F(PairFileTest, ADictdImportIsMendedByTheDictionaryOfTheOtherDirectionBesideIt) {
  // "coffee" is the cut headword of "coffee-house": its pronunciation gives nothing away, only
  // the Serbian-English dictionary tells it.
  testing::WriteDictd(dir_ / "freedict-eng-srp",
                      {{"coffee", "coffee /kˈɒfi/\nкафана\n"}, {"house", "house /haus/\nкућа\n"}},
                      /*compressed=*/false);
  // Both loads read the same path; only the second dictionary, written in between, makes the
  // difference. This load therefore has to come before that file exists.
  Table alone("cdsImport");
  LoadImportSource(Path("freedict-eng-srp.index"), alone);
  EXPECT_EQ(Entries(alone), (Strings{"COFFEE=KAFANA", "HOUSE=KU]A"}));

  testing::WriteDictd(dir_ / "freedict-srp-eng",
                      {{"кафана", "кафана /kˈafɐnɐ/\ncafé, coffee-house\n"},
                       {"кућа", "кућа /kˈuːtɕa/\nhouse\n"}},
                      /*compressed=*/true);
  Table mended("cdsImport");
  LoadImportSource(Path("freedict-eng-srp.index"), mended);
  // Under "кафана" the other direction has "coffee-house", which begins with the cut headword, so
  // it replaces "coffee". "house" is found there as it stands and is kept.
  EXPECT_EQ(Entries(mended), (Strings{"COFFEE-HOUSE=KAFANA", "HOUSE=KU]A"}));
}

TEST_F(PairFileTest, StarDictEntriesWithoutAHeadwordOrTranslationAreLeftOutAndCounted) {
  testing::StarDictFixture fixture;
  fixture.bookname = "English-Serbian";
  // The second entry lacks a headword and the third has no text, so two of the four are counted as
  // left out. The title names both languages, which keeps them out of doubt.
  fixture.entries = {{"house", "kuća"}, {"", "prazno"}, {"dog", ""}, {"cat", "mačka"}};
  Table source("cdsImport");
  const ImportSourceNote note =
      LoadImportSource(testing::WriteStarDict(dir_ / "words", fixture), source);
  EXPECT_EQ(Entries(source), (Strings{"HOUSE=KU]A", "CAT=MA^KA"}));
  EXPECT_EQ(note.left_out, 2);
  EXPECT_FALSE(note.languages.doubtful);
}

TEST_F(PairFileTest, TheLanguagesOfAFileAreInDoubtWhenItsNamesOrLettersSaySo) {
  struct Case {
    const char* name;      // the file's name, and the StarDict title
    const char* bookname;
    std::vector<std::pair<std::string, std::string>> pairs;
    bool doubtful;
    Strings other_languages;
  };
  const std::vector<std::pair<std::string, std::string>> czech = {
      {"dům", "house"}, {"řeka", "river"}, {"pes", "dog"}, {"voda", "water"}};
  const std::vector<std::pair<std::string, std::string>> serbian = {
      {"house", "kuća"}, {"river", "reka"}, {"cafe", "kafić"}, {"water", "voda"}};
  // One clue is enough for doubt: Czech letters under a neutral name, or "ces" in the name over
  // plain Serbian pairs. The list of other languages is filled from names only, so the case told
  // by letters expects it empty.
  const Case cases[] = {
      {"stardict-czech", "Czech-English dictionary", czech, true, {"Czech"}},
      {"words", "Dictionary", czech, true, {}},           // the letters tell
      {"ces-eng", "Dictionary", serbian, true, {"Czech"}},  // the name tells
      {"words", "Dictionary", serbian, false, {}},
      {"eng-srp", "English-Serbian", serbian, false, {}},
      // Both languages named: a loan word's letter (café) is no doubt.
      {"eng-srp", "English-Serbian", {{"café", "kafe"}, {"house", "kuća"}}, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " / " + c.bookname);
    testing::StarDictFixture fixture;
    fixture.bookname = c.bookname;
    for (const auto& [headword, translation] : c.pairs) {
      fixture.entries.push_back({headword, translation});
    }
    Table source("cdsImport");
    const ImportSourceNote note =
        LoadImportSource(testing::WriteStarDict(dir_ / c.name, fixture), source);
    EXPECT_EQ(note.languages.doubtful, c.doubtful);
    Strings named;
    for (const auto& language : note.languages.other_languages) named.push_back(language.english);
    EXPECT_EQ(named, c.other_languages);
  }
  // A dictionary file of the program's own is never in doubt.
  testing::WriteFile(Path("words.tsv"), "dům\thouse\nřeka\triver\n");
  // The pairs are loaded as text, where their letters raise the doubt, and then saved as a
  // dictionary file. The second load gets the same entries, so only the format can change the
  // answer.
  Table table("dsZolvik");
  EXPECT_TRUE(LoadImportSource(Path("words.tsv"), table).languages.doubtful);
  table.saveToFile(Path("words.dat"));
  Table source("cdsImport");
  EXPECT_FALSE(LoadImportSource(Path("words.dat"), source).languages.doubtful);
}

TEST_F(PairFileTest, AnImportInDoubtMergesOnlyWhenTheUserSaysSo) {
  testing::WriteFile(Path("main.tsv"), "house\tkuća\n");
  testing::WriteFile(Path("czech.tsv"), "dům\thouse\nřeka\triver\n");
  // Both tables are built anew for each answer, so the round that merges starts from the same
  // single entry as the round that declines.
  for (const bool answer : {false, true}) {
    SCOPED_TRACE(answer);
    Table dsZolvik("dsZolvik");
    dsZolvik.declareOrder("Engleski", "Engleski");
    LoadImportSource(Path("main.tsv"), dsZolvik);
    Table cdsImport("cdsImport");
    NoProgress progress;
    // No real count is -1, so finding 2 afterwards proves that the question was asked, whichever
    // answer it got.
    int64_t asked_pairs = -1;
    const ImportOutcome outcome = ImportDictionaryFileWith(
        Path("czech.tsv"), cdsImport, dsZolvik, progress, LoadImportSource,
        [&](const ImportLanguageNote& languages, int64_t pairs) {
          asked_pairs = pairs;
          // Both pairs count, one for the "ů" in "dům" and one for the "ř" in "řeka".
          EXPECT_EQ(languages.pairs_with_other_letters, 2);
          return answer;
        });
    EXPECT_EQ(asked_pairs, 2);
    EXPECT_EQ(outcome.declined, !answer);
    EXPECT_EQ(outcome.added, answer ? 2 : 0);
    // The main table starts with one entry: declining leaves 1, agreeing gives 1 + 2 = 3.
    EXPECT_EQ(Entries(dsZolvik).size(), answer ? 3u : 1u);
    // A declined import says nothing more; one that went on says what it added.
    EXPECT_EQ(ImportOutcomeMessages(outcome, "English").size(), answer ? 1u : 0u);
  }
}

}  // namespace
}  // namespace zolvik
