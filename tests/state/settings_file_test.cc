/*
 * Covers the settings file from text to disk: ParseSettings turns the bytes into four numbers and
 * five text codes, FormatSettings turns them back, and ReadSettingsFileBytes and WriteSettingsFile
 * move the bytes. Reading takes Left, Top, Width, Height and then the codes, and stops at the
 * first number that cannot be read, keeping what came before. The tests of whole files run from a
 * table, those on disk in a folder of their own, where a failed write has to leave the old file as
 * it was.
 */
#include "state/settings_file.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "core/errors.h"
#include "tests/support/in_child.h"

namespace zolvik {
namespace {

using namespace std::string_literals;

// --- reading: a table of whole files ----------------------------------------------------------

struct ReadCase {
  // Also becomes the name of the generated test, so it must be unique and hold only letters,
  // digits and underscores.
  const char* name;
  std::string file;
  Settings expected;
  std::string error;  // empty: the whole file was read
};

// The codes stay empty, which is what ParseSettings gives in its values after a bad number.
Settings Numbers(int32_t left, int32_t top, int32_t width, int32_t height) {
  Settings s;
  s.Left = left;
  s.Top = top;
  s.Width = width;
  s.Height = height;
  return s;
}

Settings Full(int32_t left, int32_t top, int32_t width, int32_t height, std::string mode,
              std::string language, std::string on_top, std::string auto_translate,
              std::string direction) {
  Settings s = Numbers(left, top, width, height);
  s.DictMode = std::move(mode);
  s.Lenguage = std::move(language);
  s.AlwaysOnTop = std::move(on_top);
  s.AutoTranslate = std::move(auto_translate);
  s.TranslateDirection = std::move(direction);
  return s;
}

class ReadSettings : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadSettings, GivesValuesAndStopsAtTheFirstBadNumber) {
  const ReadCase& c = GetParam();
  const SettingsReadResult r = ParseSettings(c.file);
  EXPECT_EQ(r.values, c.expected);
  EXPECT_EQ(r.error, c.error);
  EXPECT_EQ(r.ok(), c.error.empty());
  EXPECT_EQ(r.boundsRead(), c.error.empty());
}

// The s suffix keeps zero bytes inside a literal. In NulBeforeANumberMakesItAbsent the text ends
// at "Wid", so Width has no line and reads as '', and the 3 and 4 after the zero byte are not
// seen. In BadWidthKeepsLeftAndTopAndNoCodes Height=4 is good but comes after the bad Width, so it
// stays 0. Blanks are accepted before a number but not after it.
const ReadCase kReadCases[] = {
    {"WrittenForm",
     "Left=371\r\nTop=210\r\nWidth=282\r\nHeight=317\r\nDictMode=mode2\r\nLenguage=Serbian\r\n"
     "AlwaysOnTop=Top\r\nTranslateDirection=E>S\r\n",
     Full(371, 210, 282, 317, "mode2", "Serbian", "Top", "", "E>S"), ""},
    {"LoneLfLoneCrAndNoFinalLineEnd",
     "Left=1\nTop=2\rWidth=3\r\n\r\nHeight=4\n\nDictMode=line\rAutoTranslate=yes",
     Full(1, 2, 3, 4, "line", "", "", "yes", ""), ""},
    {"NulEndsTheText", "Left=1\r\nTop=2\r\nWidth=3\r\nHeight=4\r\nDictMode=mo\0de1\r\n"s,
     Full(1, 2, 3, 4, "mo", "", "", "", ""), ""},
    {"NulBeforeANumberMakesItAbsent", "Left=1\r\nTop=2\r\nWid\0th=3\r\nHeight=4\r\n"s,
     Numbers(1, 2, 0, 0), "'' is not a valid integer value"},
    {"KeysInAnyLetterCaseFirstMatchWins",
     "LEFT=5\r\nleft=6\r\ntOp=7\r\nWIDTH=8\r\nheight=9\r\nDICTMODE=lite\r\nDictMode=mode1\r\n",
     Full(5, 7, 8, 9, "lite", "", "", "", ""), ""},
    {"OtherLinesCommentsAndBlanksIgnored",
     "[Zolvik]\r\n; comment\r\n\r\nFoo=bar\r\nLeft=1\r\nTop=2\r\nWidth=3\r\nHeight=4\r\n",
     Numbers(1, 2, 3, 4), ""},
    {"BlankBeforeEqualsMakesAnotherName",
     "Left =9\r\nLeft=1\r\nTop=2\r\nWidth=3\r\nHeight=4\r\n DictMode=mode1\r\n",
     Numbers(1, 2, 3, 4), ""},
    {"CodesKeptUntrimmedWithFurtherEquals",
     "Left=1\r\nTop=2\r\nWidth=3\r\nHeight=4\r\nDictMode=mode2 \r\nLenguage= English\r\n"
     "AlwaysOnTop=fsNormal\r\nAutoTranslate=a=b=\r\nTranslateDirection=S>E\r\n",
     Full(1, 2, 3, 4, "mode2 ", " English", "fsNormal", "a=b=", "S>E"), ""},
    {"EmptyCodeValueReadsEmpty", "Left=1\r\nTop=2\r\nWidth=3\r\nHeight=4\r\nDictMode=\r\n",
     Numbers(1, 2, 3, 4), ""},
    {"NumbersInEveryAcceptedForm",
     "Left=  -2147483648\r\nTop=+2147483647\r\nWidth=$FFFFFFFF\r\nHeight=0x7fffffff\r\n",
     Numbers(INT32_MIN, INT32_MAX, -1, INT32_MAX), ""},
    {"HexPrefixesXAndZeroXInEitherCase", "Left=x10\r\nTop=X10\r\nWidth=0X10\r\nHeight=$00000010\r\n",
     Numbers(16, 16, 16, 16), ""},
    {"EmptyFileFailsAtLeft", "", Settings{}, "'' is not a valid integer value"},
    {"AbsentTopKeepsLeft", "Left=-40\r\nWidth=3\r\nHeight=4\r\n", Numbers(-40, 0, 0, 0),
     "'' is not a valid integer value"},
    {"BadWidthKeepsLeftAndTopAndNoCodes",
     "Left=10\r\nTop=20\r\nWidth=abc\r\nHeight=4\r\nDictMode=mode1\r\nLenguage=English\r\n",
     Numbers(10, 20, 0, 0), "'abc' is not a valid integer value"},
    {"BlankAfterNumberIsAnError", "Left=1 \r\nTop=2\r\nWidth=3\r\nHeight=4\r\n", Settings{},
     "'1 ' is not a valid integer value"},
    {"RejectedTextIsShownWhole", "Left=1\r\nTop=2\r\nWidth=3\r\nHeight=  0x\r\n",
     Numbers(1, 2, 3, 0), "'  0x' is not a valid integer value"},
};

INSTANTIATE_TEST_SUITE_P(Files, ReadSettings, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return info.param.name; });

// The codes the file holds are known whether or not its numbers could be read, so that a close
// can write them back; the read values above still have none after a bad number.
TEST(ReadSettingsHeldCodes, AreKeptApartAlsoAfterABadNumber) {
  const std::string codes =
      "DictMode=lite\r\nLenguage=English\r\nAlwaysOnTop=Top\r\nAutoTranslate=keepme\r\n"
      "TranslateDirection=S>E\r\n";
  // The numbers are 0 for all three inputs, also the one where they read well: held carries the
  // codes alone.
  const Settings held = Full(0, 0, 0, 0, "lite", "English", "Top", "keepme", "S>E");
  for (const std::string& numbers :
       {"Left=1\r\nTop=2\r\nWidth=abc\r\nHeight=4\r\n"s, ""s,
        "Left=1\r\nTop=2\r\nWidth=3\r\nHeight=4\r\n"s}) {
    SCOPED_TRACE(numbers);
    const SettingsReadResult r = ParseSettings(numbers + codes);
    EXPECT_EQ(r.held, held);
    if (!r.ok()) {
      EXPECT_TRUE(r.values.DictMode.empty());
    }
  }
}

// --- the integer conversion on its own --------------------------------------------------------

TEST(SettingsInteger, AcceptsDecimalAndHexWithinThirtyTwoBits) {
  // Decimal is held to the signed range, while hex gives the 32 bits as they are: $ffffffff is -1
  // and $80000000 is the lowest number. Leading zeros do not count against the limit, so sixteen
  // hex digits ending in 1 pass.
  const std::pair<const char*, int32_t> good[] = {
      {"0", 0},           {"007", 7},          {"-0", 0},         {"+5", 5},
      {"   12", 12},      {"-2147483648", INT32_MIN}, {"2147483647", INT32_MAX},
      {"$0", 0},          {"$80000000", INT32_MIN},   {"$ffffffff", -1},
      {"0x0000000000000001", 1},                      {"$aBcD", 0xABCD},
  };
  for (const auto& [text, value] : good) {
    EXPECT_EQ(ParseSettingsInteger(text), value) << text;
  }
}

TEST(SettingsInteger, RejectsEverythingElse) {
  // Near misses of the accepted forms: $100000000 needs 33 bits, a sign may stand before decimal
  // but not before hex, a blank may lead but a tab may not, and a prefix or sign needs a digit
  // after it.
  const char* const bad[] = {
      "",          " ",           "2147483648", "-2147483649", "99999999999999999999",
      "$100000000", "$",          "0x",         "x",           "-$1",
      "+0x1",      "1 ",          "1\t",        "\t1",         "1.0",
      "1e3",       "--1",         "+",          "-",           "$G",
      "12a",       "0x1 ",        "0b1",        "1,000",
  };
  for (const char* text : bad) {
    EXPECT_EQ(ParseSettingsInteger(text), std::nullopt) << "'" << text << "'";
  }
}

// --- writing ----------------------------------------------------------------------------------

TEST(FormatSettings, WritesTheNineKeysInOrderAndSkipsEmptyValues) {
  EXPECT_EQ(FormatSettings(Full(371, 210, 282, 317, "mode2", "Serbian", "Top", "", "E>S")),
            "Left=371\r\nTop=210\r\nWidth=282\r\nHeight=317\r\nDictMode=mode2\r\n"
            "Lenguage=Serbian\r\nAlwaysOnTop=Top\r\nTranslateDirection=E>S\r\n");
  // Skipping is for empty codes alone: the number 0 is still written, since an absent Width would
  // stop the next reading. The blank at the end of "a=b " is kept.
  EXPECT_EQ(FormatSettings(Full(-5, -2147483648, 0, 19, "", "", "", "a=b ", "")),
            "Left=-5\r\nTop=-2147483648\r\nWidth=0\r\nHeight=19\r\nAutoTranslate=a=b \r\n");
}

TEST(FormatSettings, WhatIsWrittenReadsBackUnchanged) {
  // The blanks around the x and the negative numbers are the parts that trimming or unsigned
  // handling would lose.
  const Settings s = Full(-12, -3, 1024, 19, "line", "English", "fsNormal", " x ", "S>E");
  const SettingsReadResult r = ParseSettings(FormatSettings(s));
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.values, s);
}

// --- the file itself --------------------------------------------------------------------------

class SettingsFileOnDisk : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("zolvik_settings_test_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
    path_ = (dir_ / kSettingsFileName).string();
  }
  // One test takes write permission from the folder, and without giving it back the files inside
  // could not be removed. The error_code forms keep a failed clean-up from throwing.
  void TearDown() override {
    std::error_code ec;
    std::filesystem::permissions(dir_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(dir_, ec);
  }
  static std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static void Put(const std::string& path, const std::string& bytes) {
    // The unnamed stream is closed at the end of the statement, so the bytes are in the file when
    // the next line of a test reads it.
    std::ofstream(path, std::ios::binary) << bytes;
  }

  std::filesystem::path dir_;
  std::string path_;
};

TEST_F(SettingsFileOnDisk, ReplacesTheOldFileWhole) {
  // The unknown key, the repeated Left and the old DictMode must all be gone afterwards: writing
  // does not merge with what is there.
  Put(path_, "Foo=1\r\nLeft=9\r\nLeft=8\r\nDictMode=lite\r\n");
  WriteSettingsFile(path_, Full(1, 2, 3, 4, "mode1", "", "", "", ""));
  EXPECT_EQ(Slurp(path_), "Left=1\r\nTop=2\r\nWidth=3\r\nHeight=4\r\nDictMode=mode1\r\n");
  EXPECT_EQ(ParseSettings(ReadSettingsFileBytes(path_)).values.DictMode, "mode1");
  // Nothing but the file itself is left in the folder.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_),
                          std::filesystem::directory_iterator()),
            1);
}

TEST_F(SettingsFileOnDisk, FailedWriteKeepsTheOldFile) {
  const std::string old = "Left=1\r\nTop=2\r\nWidth=3\r\nHeight=4\r\nLenguage=English\r\n";

  // A read-only file is refused, not replaced behind its owner's back.
  Put(path_, old);
  std::filesystem::permissions(path_, std::filesystem::perms::owner_read |
                                          std::filesystem::perms::group_read |
                                          std::filesystem::perms::others_read);
  try {
    WriteSettingsFile(path_, Numbers(5, 6, 7, 8));
    FAIL() << "a read-only file was replaced";
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), ("Cannot create file " + path_).c_str());
  }
  EXPECT_EQ(Slurp(path_), old);

  // A folder that takes no new files (held to it even when the tests run as root).
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all);
  // Without write permission on the folder no name can be added or renamed in it. The file itself
  // is writable again, so the expected refusal shows that the writer does not fall back to
  // overwriting it in place.
  std::filesystem::permissions(dir_, std::filesystem::perms::owner_read |
                                         std::filesystem::perms::owner_exec);
  EXPECT_EQ(test_support::InChildBoundByPermissions([this]() -> std::string {
              try {
                WriteSettingsFile(path_, Numbers(5, 6, 7, 8));
                return "replaced";
              } catch (const Error& e) {
                return e.what();
              }
            }),
            "Cannot create file " + path_);
  EXPECT_EQ(Slurp(path_), old);
}

TEST_F(SettingsFileOnDisk, UnreadableFileCannotBeOpened) {
  const std::string missing = (dir_ / "absent.ini").string();
  try {
    ReadSettingsFileBytes(missing);
    FAIL();
  } catch (const Error& e) {
    EXPECT_STREQ(e.what(), ("Cannot open file " + missing).c_str());
  }
  // A folder in the file's place.
  std::filesystem::create_directory(path_);
  // On Linux a folder can be opened for reading and only the read fails, so that failure has to
  // end in an Error as well.
  EXPECT_THROW(ReadSettingsFileBytes(path_), Error);
}

// Without these bounds a FIFO named Zolvik.ini stopped start-up for good and a link to /dev/zero
// read until memory ran out.
TEST_F(SettingsFileOnDisk, OnlyASmallRegularFileIsRead) {
  const std::string fifo = (dir_ / "fifo.ini").string();
  const std::string zero = (dir_ / "zero.ini").string();
  ASSERT_TRUE(test_support::MakeFifo(fifo));
  std::filesystem::create_symlink("/dev/zero", zero);
  for (const std::string& path : {fifo, zero}) {
    SCOPED_TRACE(path);
    // Opening a FIFO for reading waits for a writer and /dev/zero has no end, so the call runs in
    // a child with a time limit; a hang then fails the test and does not stop the whole run.
    EXPECT_TRUE(test_support::TrueInChildWithin(20, [&] {
      try {
        ReadSettingsFileBytes(path);
      } catch (const Error& e) {
        return e.what() == "Cannot open file " + path;
      }
      return false;
    }));
  }
  const std::string lines = "Left=1\r\nTop=2\r\nWidth=3\r\nHeight=4\r\n";
  // "AutoTranslate=" is 14 characters, so taking 16 off makes a file 2 bytes under the limit: 34 +
  // 14 + (limit - 34 - 16) = limit - 2. It must still be read.
  Put(path_, lines + "AutoTranslate=" + std::string(kMaxSettingsFileSize - lines.size() - 16, 'x'));
  EXPECT_EQ(ParseSettings(ReadSettingsFileBytes(path_)).numbers_read, 4);
  // The four number lines are good, so the refusal rests on size alone; the file is 34 bytes over,
  // and the message names its real size.
  Put(path_, lines + std::string(kMaxSettingsFileSize, 'x'));
  try {
    ReadSettingsFileBytes(path_);
    FAIL() << "a file larger than any settings file was read";
  } catch (const Error& e) {
    EXPECT_EQ(std::string(e.what()),
              path_ + " is too large for a settings file (" +
                  std::to_string(kMaxSettingsFileSize + lines.size()) + " bytes; at most " +
                  std::to_string(kMaxSettingsFileSize) + ")");
  }
}

TEST_F(SettingsFileOnDisk, ReadsBytesWithNulAndHighBytes) {
  // Reading the file returns every byte, the zero and what follows it included; it is parsing that
  // ends at the zero. Bytes above 127 pass into the value unconverted.
  const std::string bytes = "Left=1\r\nTop=2\r\nWidth=3\r\nHeight=4\r\nAutoTranslate=\x9a\xe8\r\n\0x"s;
  Put(path_, bytes);
  EXPECT_EQ(ReadSettingsFileBytes(path_), bytes);
  EXPECT_EQ(ParseSettings(bytes).values.AutoTranslate, "\x9a\xe8");
}

}  // namespace
}  // namespace zolvik
