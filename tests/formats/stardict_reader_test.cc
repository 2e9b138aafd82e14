/*
 * Each test but the last lays out a small dictionary with WriteStarDict in a folder of its own,
 * reads it back with ReadDictionary and checks the articles or the error. Where damage is tested,
 * a good dictionary is written first and its files are then changed, and ErrorOf turns the thrown
 * Error into text to search. The last test hands raw article bytes to TranslationsOfData and needs
 * no dictionary files.
 */
#include "formats/stardict_reader.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/errors.h"
#include "tests/formats/dictionary_fixtures.h"

namespace zolvik::stardict {
namespace {

namespace fs = std::filesystem;
using testing::StarDictEntry;
using testing::StarDictFixture;
using Strings = std::vector<std::string>;

std::string Bytes(std::initializer_list<int> values) {
  std::string out;
  for (const int v : values) out += static_cast<char>(v);
  return out;
}

class StarDictReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test name keep test programs running side by side, and tests within
    // one program, out of each other's folder.
    dir_ = fs::temp_directory_path() /
           ("zolvik-stardict-test-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Write(const std::string& name, const StarDictFixture& fixture) {
    return testing::WriteStarDict(dir_ / name, fixture);
  }

  // The error text of reading the dictionary, or "" when it reads.
  std::string ErrorOf(const std::string& ifo) {
    try {
      ReadDictionary(ifo);
    } catch (const Error& e) {
      return e.what();
    }
    return "";
  }

  fs::path dir_;
};

TEST_F(StarDictReaderTest, PlainTextArticlesGiveOneTranslationPerSenseAndAlternative) {
  StarDictFixture fixture;
  // The pronunciation sits between slashes in the headword and is split off. In the second article
  // the numbers "1." and "2.", the bracketed "(organ)" and the whole Note line give no
  // translation, so two senses leave exactly two.
  fixture.entries = {
      {"house", "kuća, dom; zgrada"},
      {"tongue /tʌŋ/", "1. jezik (organ)\n2. jezičak\nNote: also of a shoe"},
      {"love", "љубав"},  // Cyrillic is left to the stored form
  };
  // The number is the place of the entry in the list above, counted from 0: "home" takes the
  // translations of "house". Three entries and one synonym make four articles, the synonym last.
  fixture.synonyms = {{"home", 0}};
  for (const bool compressed : {false, true}) {
    SCOPED_TRACE(compressed);
    fixture.compressed = compressed;
    // Each form gets its own base name, so the .dict left by the first pass cannot be read in
    // place of the second pass's .dict.dz.
    const Dictionary d = ReadDictionary(Write(compressed ? "dz" : "plain", fixture));
    EXPECT_EQ(d.info.bookname, "Test");
    ASSERT_EQ(d.articles.size(), 4u);
    EXPECT_EQ(d.articles[0].headword, "house");
    EXPECT_EQ(d.articles[0].translations, (Strings{"kuća", "dom", "zgrada"}));
    EXPECT_EQ(d.articles[1].headword, "tongue");
    EXPECT_EQ(d.articles[1].pronunciation, "tʌŋ");
    EXPECT_EQ(d.articles[1].translations, (Strings{"jezik", "jezičak"}));
    EXPECT_EQ(d.articles[2].translations, (Strings{"љубав"}));
    EXPECT_EQ(d.articles[3].headword, "home");  // the synonym, with its entry's translations
    EXPECT_EQ(d.articles[3].translations, d.articles[0].translations);
  }
}

TEST_F(StarDictReaderTest, FieldTypesDecideWhatIsReadAndMarkupIsTakenAway) {
  struct Case {
    const char* name;
    std::string sametypesequence;
    // The field bytes as they stand in the data file. With "tm" the first field ends at a zero
    // byte, and the last one runs to the end of the data without a mark of its own.
    std::string data;
    Strings translations;
  };
  const std::string zero(1, '\0');
  // A binary field, named by a capital type letter, starts with its size in four bytes, highest
  // first: 0 0 0 3 before "abc". The reader must step over exactly that many bytes to find the
  // next field.
  const Case cases[] = {
      {"html", "h", "<b>kuća</b>, dom<br>zgrada &amp; stan<script>x, y</script>",
       {"kuća", "dom", "zgrada & stan"}},
      {"xdxf", "x",
       "<k>house</k> <tr>haʊs</tr> <abr>n.</abr><def><dtrn>kuća</dtrn>, <c>dom</c>"
       "<ex>my house - moja kuća</ex></def>",
       {"kuća", "dom"}},
      {"pango", "g", "<span foreground=\"blue\">kuća</span>; dom", {"kuća", "dom"}},
      {"phonetic first", "tm", "haʊs" + zero + "kuća, dom", {"kuća", "dom"}},
      {"plain text is not markup", "m", "kuća & dom", {"kuća & dom"}},
      {"html text is", "h", "kuća &amp; dom", {"kuća & dom"}},
      {"html references", "h", "ku&#x107;a; &#382;ena", {"kuća", "žena"}},
      // Without sametypesequence each field has its type; binary fields have a size.
      {"typed fields", "",
       "t" + std::string("haʊs") + zero + "W" + Bytes({0, 0, 0, 3}) + "abc" + "m" + "kuća" + zero +
           "h" + "<i>dom</i>" + zero,
       {"kuća", "dom"}},
      {"binary inside a sequence", "Pm", Bytes({0, 0, 0, 2}) + "xy" + "kuća", {"kuća"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StarDictFixture fixture;
    fixture.sametypesequence = c.sametypesequence;
    fixture.entries = {{"house", c.data}};
    const Dictionary d = ReadDictionary(Write("d", fixture));
    ASSERT_EQ(d.articles.size(), 1u);
    EXPECT_EQ(d.articles[0].translations, c.translations);
  }
}

TEST_F(StarDictReaderTest, SixtyFourBitOffsetsAreRead) {
  StarDictFixture fixture;
  fixture.offset_bits = 64;
  fixture.entries = {{"one", "jedan"}, {"two", "dva"}};
  const Dictionary d = ReadDictionary(Write("d", fixture));
  ASSERT_EQ(d.articles.size(), 2u);
  // The second entry is the telling one: its data starts at 5, after "jedan", while the first
  // one's offset is 0 in either width.
  EXPECT_EQ(d.articles[1].translations, (Strings{"dva"}));
}

TEST_F(StarDictReaderTest, AConvertedDictdDictionaryIsReadAsItsConverterLaidItOut) {
  // A converter built for 64-bit machines writes each 32-bit number into eight bytes, keeps the
  // dictd notes about the dictionary as entries, and each article begins with its headword line.
  StarDictFixture fixture;
  fixture.bookname = "freedict-eng-srp";
  fixture.entries = {{"00databaseshort", "00databaseshort\nEnglish-Serbian FreeDict Dictionary"},
                     {"able", "able /ˈeɪbəl/\nsposoban"},
                     {"hotel", "hotel"}};
  const std::string ifo = Write("d", fixture);
  std::string idx;
  {
    const Dictionary as_written = ReadDictionary(ifo);  // the standard layout reads
    ASSERT_EQ(as_written.articles.size(), 2u);
  }
  // The same numbers, each followed by four zero bytes.
  std::string data = "";
  // Offsets are running totals of the data sizes, because the .dict file written above stays in
  // use and must still match. The first article is 51 bytes, so "able" gets the offset bytes 0 0 0
  // 51 0 0 0 0.
  for (const auto& entry : fixture.entries) {
    idx += entry.word + '\0';
    const auto number = [&](uint32_t value) {
      idx += Bytes({int(value >> 24), int((value >> 16) & 0xFF), int((value >> 8) & 0xFF),
                    int(value & 0xFF), 0, 0, 0, 0});
    };
    number(static_cast<uint32_t>(data.size()));
    number(static_cast<uint32_t>(entry.data.size()));
    data += entry.data;
  }
  testing::WriteFile((dir_ / "d.idx").string(), idx);
  testing::WriteFile(ifo, "StarDict's dict ifo file\nversion=2.4.2\nbookname=freedict-eng-srp\n"
                          "wordcount=3\nidxfilesize=" + std::to_string(idx.size()) +
                          "\nsametypesequence=m\n");
  const Dictionary d = ReadDictionary(ifo);
  ASSERT_EQ(d.articles.size(), 2u);
  EXPECT_EQ(d.articles[0].headword, "able");
  EXPECT_EQ(d.articles[0].translations, (Strings{"sposoban"}));
  EXPECT_EQ(d.articles[1].translations, (Strings{"hotel"}));  // an only line stays

  // Padding that is not zero is no such layout, and the file is refused.
  idx[idx.find("able") + 5 + 5] = 1;
  // The first 5 passes "able" and its zero byte, the second passes the four offset bytes and one
  // byte of padding, so the second padding byte is now 1. The length is unchanged, and idxfilesize
  // still agrees.
  testing::WriteFile((dir_ / "d.idx").string(), idx);
  EXPECT_NE(ErrorOf(ifo), "");
}

TEST_F(StarDictReaderTest, BadInputIsNamedWithItsPlace) {
  StarDictFixture good;
  // The cases count on these sizes: an index entry is 3 letters, a zero byte, offset and size, so
  // 12 bytes, and 24 for both; the data is "jedandva", 8 bytes. Cutting the index at 14 leaves two
  // bytes of entry 2, and cutting the data at 6 ends it inside "dva", which covers bytes 5 to 7.
  good.entries = {{"one", "jedan"}, {"two", "dva"}};
  struct Case {
    const char* name;
    void (*spoil)(const fs::path& base);
    std::vector<std::string> reason;
  };
  const Case cases[] = {
      {"truncated idx",
       [](const fs::path& b) { fs::resize_file(b.string() + ".idx", 14); },
       {"d.idx, byte 12 (entry 2)", "ends inside the entry"}},
      {"offset past the end",
       [](const fs::path& b) { fs::resize_file(b.string() + ".dict", 6); },
       {"d.idx, entry 2 ('two')", "beyond the end of", "d.dict (6 bytes)"}},
      {"wrong wordcount",
       [](const fs::path& b) {
         testing::WriteFile(b.string() + ".ifo",
                            "StarDict's dict ifo file\nversion=2.4.2\nwordcount=3\n"
                            "idxfilesize=24\nsametypesequence=m\n");
       },
       {"d.ifo: wordcount is 3", "holds 2 entries"}},
      {"wrong idxfilesize",
       [](const fs::path& b) {
         testing::WriteFile(b.string() + ".ifo",
                            "StarDict's dict ifo file\nversion=2.4.2\nwordcount=2\n"
                            "idxfilesize=30\nsametypesequence=m\n");
       },
       {"d.ifo: idxfilesize is 30", "holds 24 bytes"}},
      {"not an ifo",
       [](const fs::path& b) { testing::WriteFile(b.string() + ".ifo", "hello\n"); },
       {"d.ifo, line 1", "not a StarDict .ifo file"}},
      {"line without a value",
       [](const fs::path& b) {
         testing::WriteFile(b.string() + ".ifo", "StarDict's dict ifo file\nversion=2.4.2\nwordcount\n");
       },
       {"d.ifo, line 3", "key=value"}},
      {"broken gzip",
       [](const fs::path& b) {
         fs::remove(b.string() + ".dict");
         const std::string z = testing::Gzip("jedandva");
         testing::WriteFile(b.string() + ".dict.dz", z.substr(0, z.size() / 2));
       },
       {"d.dict.dz", "ends too early"}},
      {"not gzip",
       [](const fs::path& b) {
         fs::remove(b.string() + ".dict");
         testing::WriteFile(b.string() + ".dict.dz", "jedandva");
       },
       {"d.dict.dz", "not a valid gzip file"}},
      {"no data file", [](const fs::path& b) { fs::remove(b.string() + ".dict"); },
       {"Cannot open file", "d.dict or", "d.dict.dz"}},
      {"synonym beyond the index",
       [](const fs::path& b) {
         // The length is given because the text holds zero bytes: "uno", its ending zero and the
         // entry number 5 in four bytes make 8. The index has only two entries.
         testing::WriteFile(b.string() + ".syn", std::string("uno\0\0\0\0\x05", 8));
         testing::WriteFile(b.string() + ".ifo",
                            "StarDict's dict ifo file\nversion=2.4.2\nwordcount=2\n"
                            "idxfilesize=24\nsametypesequence=m\nsynwordcount=1\n");
       },
       {"d.syn, synonym 1 ('uno')", "entry 5"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string ifo = Write("d", good);
    c.spoil(dir_ / "d");
    const std::string error = ErrorOf(ifo);
    for (const std::string& part : c.reason) {
      EXPECT_NE(error.find(part), std::string::npos) << error;
    }
    // Files that a case added must not reach the next one: the .dict.dz of "not gzip" would
    // otherwise serve as the data file in "no data file".
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
}

TEST_F(StarDictReaderTest, AFieldWithoutItsEndOrSizeIsAnError) {
  const std::string where = "d.idx, entry 1 ('house')";
  // Only the last field may go without an end, so two types are given to make the first one the
  // faulty field: no zero byte after the text, two bytes of a four-byte size, and a size of 9 with
  // two bytes following.
  EXPECT_THROW(TranslationsOfData("kuća", "mm", where), Error);
  EXPECT_THROW(TranslationsOfData(Bytes({0, 0}), "Wm", where), Error);
  EXPECT_THROW(TranslationsOfData(Bytes({0, 0, 0, 9}) + "ab", "Wm", where), Error);
  try {
    TranslationsOfData("kuća", "mm", where);
  } catch (const Error& e) {
    EXPECT_NE(std::string(e.what()).find(where + ": the article ends inside its field 1"),
              std::string::npos)
        << e.what();
  }
}

}  // namespace
}  // namespace zolvik::stardict
