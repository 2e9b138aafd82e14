/*
 * Checks the Apertium import from the bottom up: reading compiled transducers, checking spelling,
 * choosing English-Serbian pairs, and last the from-apertium command that writes them.
 * ReadApertiumWords draws on the transducers and the spelling dictionary tested before it, so a
 * failure in an early test may explain one further down. The tests share a few small fixtures and
 * compare whole results, so a new fixture entry changes the expected pairs or the drop counts.
 * Files that a test writes go into a folder of its own.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "tools/apertium/apertium_pairs.h"
#include "tools/apertium/spelling_dictionary.h"
#include "tools/apertium/transducer_file.h"
#include "tools/zolvik_dict/dict_tool.h"

// The fixtures: tests/tools/apertium/*.dix compiled with lt-comp at build time into
// ZOLVIK_APERTIUM_FIXTURES, and the tiny spelling dictionary beside the sources.
namespace zolvik::apertium {
namespace {

namespace fs = std::filesystem;

// Must stay first: the constants below are built from it, and constants of one source file are
// initialised in the order of their definition.
const std::string kCompiled = ZOLVIK_APERTIUM_FIXTURES;
const std::string kBilingual = kCompiled + "/bilingual.bin";
const std::string kGenerator = kCompiled + "/generator.bin";
const std::string kEnglish = kCompiled + "/english.bin";
const std::string kSpelling = std::string(ZOLVIK_APERTIUM_SOURCES) + "/spelling";

// A file that cannot be opened reads as an empty string, with no error.
std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class ApertiumTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() /
           ("zolvik-apertium-test-" + std::to_string(::getpid()) + "-" + info->name());
    // Process ids come round again, so a killed run may have left a folder of this very name with
    // old files in it.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  std::string Write(const std::string& name, const std::string& bytes) {
    // The stream is a temporary that closes at the end of this statement, so the bytes are in the
    // file before its path goes to a reader.
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
    return (dir_ / name).string();
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  fs::path dir_;
};

TEST_F(ApertiumTest, WordPathsAreTheEntriesAndLeaveLoopsOut) {
  const TransducerFile bilingual(kBilingual);
  std::set<std::pair<std::string, std::string>> paths;
  for (const PathSides& path : bilingual.wordPaths()) paths.emplace(path.left, path.right);
  EXPECT_TRUE(paths.count({"čovjek<n><ma>", "man<n>"}));
  EXPECT_TRUE(paths.count({"bojati<vblex>", "be# afraid<vblex>"}));
  EXPECT_TRUE(paths.count({"devedeset četiri<num>", "ninety-four<num>"}));
  // The pattern of digits is a loop: its paths of one digit are there, none longer.
  EXPECT_TRUE(paths.count({"7<num>", "7<num>"}));
  // Following the loop twice would give 77<num>; the first two bytes are enough to spot such a
  // path, however long it is.
  for (const auto& [left, right] : paths) EXPECT_NE(left.substr(0, 2), "77");
}

TEST_F(ApertiumTest, TagCompletionsGiveEachFormOfALemmaAndNothingForAnUnknownOne) {
  const TransducerFile generator(kGenerator);
  std::map<std::string, std::string> forms;
  // Here left holds what follows the given prefix, not the whole analysis: čovjek<n><ma> is
  // completed by <sg><nom>, and right is the form čovek.
  for (const PathSides& form : generator.tagCompletions("čovjek<n><ma>")) {
    forms[form.left] = form.right;
  }
  const std::map<std::string, std::string> expected = {
      {"<sg><nom>", "čovek"}, {"<sg><gen>", "čoveka"}, {"<sg><voc>", "čoveče"}};
  EXPECT_EQ(forms, expected);
  // Tags only: "čovjek" does not run on into another word, and an unknown tag or lemma finds
  // nothing.
  EXPECT_TRUE(generator.tagCompletions("čovj").empty());
  EXPECT_TRUE(generator.tagCompletions("čovjek<xyz>").empty());
  EXPECT_TRUE(generator.tagCompletions("mlijeko<n>").empty());
}

TEST_F(ApertiumTest, AFileThatIsNotAWholeTransducerIsRefusedWithItsName) {
  const std::string whole = ReadBytes(kBilingual);
  // Were the fixture missing, whole would be empty and the cut case would only repeat the empty
  // one.
  ASSERT_GT(whole.size(), 100u);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"text.bin", "<dictionary/>\n"},
      {"empty.bin", ""},
      {"cut.bin", whole.substr(0, whole.size() / 2)},
      {"trailing.bin", whole + "more"},
      {"header-only.bin", "LTTB"},
  };
  for (const auto& [name, bytes] : cases) {
    const std::string path = Write(name, bytes);
    try {
      TransducerFile file(path);
      // Reached only if the constructor returns. An exception of another type than Error is not
      // caught here and fails the test as well.
      ADD_FAILURE() << name << " was taken for a transducer";
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << name << ": " << e.what();
    }
  }
  EXPECT_THROW(TransducerFile(Path("missing.bin")), Error);
  EXPECT_THROW(TransducerFile(dir_.string()), Error);
}

TEST_F(ApertiumTest, SpellingAcceptsATextOnlyWhenItKnowsEveryWord) {
  const SpellingDictionary spelling(kSpelling);
  const std::vector<std::pair<std::string, bool>> cases = {
      {"čovek", true},     {"bojati se", true}, {"čovek-hotel", true}, {"čovjek", false},
      {"bojati sebe", false}, {"", false},      {" ", false},
  };
  // One unknown word spoils the text: bojati se passes, bojati sebe does not. A text with no word
  // in it is refused too, though nothing in it is misspelt.
  for (const auto& [text, accepted] : cases) EXPECT_EQ(spelling.accepts(text), accepted) << text;
  EXPECT_THROW(SpellingDictionary(Path("nothing")), Error);
  // A dictionary file missing beside its affix file is refused, not taken for an empty one.
  Write("half.aff", "SET UTF-8\n");
  EXPECT_THROW(SpellingDictionary(Path("half")), Error);
}

TEST_F(ApertiumTest, EachEntryIsTakenInSerbianOrDroppedForItsReason) {
  const TransducerFile bilingual(kBilingual);
  const TransducerFile generator(kGenerator);
  const TransducerFile english(kEnglish);
  const SpellingDictionary spelling(kSpelling);
  const ApertiumWords words = ReadApertiumWords(bilingual, generator, spelling, &english);

  std::set<std::pair<std::string, std::string>> pairs;
  for (const WordPair& pair : words.pairs) pairs.emplace(pair.english, pair.serbian);
  const std::set<std::pair<std::string, std::string>> expected = {
      {"man", "čovek"},          // the generator's nominative singular, ekavian
      {"love", "voleti"},        // the infinitive
      {"be afraid", "bojati se"},  // a verb the generator knows only as reflexive
      {"hotel", "hotel"},        // the same on both sides, but declined: a loan word
      {"beautiful", "lep"},      // the indefinite masculine positive
      {"opposite", "nasuprot"},  // unknown to the generator: the lemma, which is spelt right
      {"milk", "mleko"},         // unknown to the generator: the lemma's ekavian form
  };
  EXPECT_EQ(pairs, expected);

  const std::map<std::string, std::size_t> dropped = {
      {kDroppedName, 1},           // Beograd
      {kDroppedAbbreviation, 1},   // EU
      {kDroppedInflected, 1},      // ljubeći = love<pprs>
      {kDroppedCompoundNumeral, 1},  // devedeset četiri
      {kDroppedNotWord, 10},       // the ten digits
      {kDroppedEnglishUnknown, 1},  // museum<adj>
      {kDroppedCroatian, 1},       // kruh
      {kDroppedSpelling, 2},       // cvijetnjak, pisalica
      {kDroppedSame, 1},           // radar, with one form only
  };
  // Maps are equal only if their keys are, so a reason that dropped nothing must be absent rather
  // than present with 0.
  EXPECT_EQ(words.dropped, dropped);
  const std::vector<std::string> rejected = {"cvijetnjak<n> → (no Serbian form)",
                                             "pisalica<n> → pisalica"};
  // These are the two entries counted under kDroppedSpelling. Each line gives the lemma with its
  // tag and then the form that was refused, or a note that there was none.
  EXPECT_EQ(words.rejected, rejected);
  // Each entry ends either as a pair or as a drop: 7 pairs and 1+1+1+1+10+1+1+2+1 = 19 drops make
  // 26 entries.
  EXPECT_EQ(words.entries, words.pairs.size() + 19);
}

TEST_F(ApertiumTest, FromApertiumWritesThePairsAndReportsTheRejectedWords) {
  const std::string out_path = Path("apertium.dat");
  const std::string list = Path("rejected.txt");
  std::ostringstream out, err;
  // An assertion, since the checks below read the two files this run writes. Rejected words do not
  // make the run fail: the status is still kDictToolOk.
  ASSERT_EQ(RunDictTool({"from-apertium", out_path, "--bilingual", kBilingual, "--generator",
                         kGenerator, "--english-generator", kEnglish, "--spelling", kSpelling,
                         "--rejected", list},
                        out, err),
            kDictToolOk)
      << err.str();
  EXPECT_NE(out.str().find("Wrote 7 entries"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("Dropped 1 (proper name)."), std::string::npos) << out.str();
  EXPECT_NE(err.str().find("2 Serbian words rejected"), std::string::npos) << err.str();
  EXPECT_EQ(ReadBytes(list), "cvijetnjak<n> → (no Serbian form)\npisalica<n> → pisalica\n");

  std::ostringstream dump, dump_err;
  ASSERT_EQ(RunDictTool({"dump", out_path}, dump, dump_err), kDictToolOk);
  // Texts are stored folded to capitals, so the pair man and čovek comes back as MAN and ČOVEK.
  EXPECT_NE(dump.str().find("MAN\tČOVEK\n"), std::string::npos) << dump.str();
  EXPECT_NE(dump.str().find("BE AFRAID\tBOJATI SE\n"), std::string::npos) << dump.str();
}

TEST_F(ApertiumTest, FromApertiumWithABadSourceFailsAndWritesNothing) {
  const std::string bad = Write("bad.bin", "not a transducer");
  // Each round has one bad source among good ones, so that source alone can be the cause of the
  // failure.
  const std::vector<std::vector<std::string>> sources = {
      {"--bilingual", bad, "--generator", kGenerator, "--english-generator", kEnglish,
       "--spelling", kSpelling},
      {"--bilingual", kBilingual, "--generator", bad, "--english-generator", kEnglish,
       "--spelling", kSpelling},
      {"--bilingual", kBilingual, "--generator", kGenerator, "--english-generator", kEnglish,
       "--spelling", Path("no-such-dictionary")},
  };
  for (const auto& options : sources) {
    const std::string out_path = Path("out.dat");
    std::vector<std::string> args = {"from-apertium", out_path};
    args.insert(args.end(), options.begin(), options.end());
    std::ostringstream out, err;
    EXPECT_EQ(RunDictTool(args, out, err), kDictToolFailure);
    EXPECT_NE(err.str().find("nothing was written"), std::string::npos) << err.str();
    EXPECT_FALSE(fs::exists(out_path));
  }
}

}  // namespace
}  // namespace zolvik::apertium
