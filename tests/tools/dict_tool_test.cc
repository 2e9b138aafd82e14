/*
 * Drives the dictionary tool through RunDictTool, inside the test process, and judges it by its
 * exit status, its two output streams and the files it leaves. Most tests build small inputs in a
 * folder of their own, run one command and read the result back with the tool's own dump, so a
 * fault in from-tsv or dump shows up in tests of other commands too. Statuses are 0 for success, 1
 * for a failed run and 2 for a mistake on the command line. Reads that might not end, or whose
 * memory is measured, run in a child process. The last test starts the built program itself.
 */
#include "tools/zolvik_dict/dict_tool.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/table.h"
#include "formats/dictd_reader.h"
#include "tests/formats/dictionary_fixtures.h"
#include "tests/support/in_child.h"
#include "tests/support/lock_holder.h"

namespace zolvik {
namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// What one run leaves behind: the status and the full text of both streams, kept apart so that a
// test can tell a report from an error message.
struct Result {
  int status;
  std::string out;
  std::string err;
};

// Takes the arguments without a program name, as a vector rather than a shell line, so blanks,
// tabs and quotes in a path need no care.
Result RunTool(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int status = RunDictTool(args, out, err);
  return {status, out.str(), err.str()};
}

// Binary mode keeps the bytes as they are, which the before-and-after comparisons rely on. A
// missing file reads as an empty string.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

using testing::DictdArticle;
using testing::DictdNumber;
using testing::Gzip;
using testing::GzipOfZerosThen;
using testing::WriteFile;

// A final line break adds no empty line: "a\nb\n" and "a\nb" both give two lines, and an empty
// text gives none. This is what lets a test expect an empty dump for a file without entries.
Lines SplitLines(const std::string& text) {
  Lines lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// For results whose order is not part of the test. A multiset rather than a set, so that a pair
// written twice still makes the comparison fail.
std::multiset<std::string> AsSet(const Lines& lines) { return {lines.begin(), lines.end()}; }

class DictToolTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() /
           ("zolvik-dict-test-" + std::to_string(::getpid()) + "-" + info->name());
    // The name is the same for each run of this test under one process id, so what a killed run
    // left has to go first; most commands here refuse an output that exists.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  // The name may have a folder in it, as in "in_use/Zolvik.dat"; the tests create such a folder
  // before they write into it.
  std::string Write(const std::string& name, const std::string& bytes) {
    WriteFile(dir_ / name, bytes);
    return Path(name);
  }

  // A dictionary file made from UTF-8 tab-separated lines.
  std::string MakeDat(const std::string& name, const std::string& tsv,
                      std::vector<std::string> options = {}) {
    // The source stays beside the result: like.dat is made from like.dat.tsv. No --force is given,
    // so the name must not yet exist in the test's folder unless the caller passes that option.
    std::vector<std::string> args = {"from-tsv", Write(name + ".tsv", tsv), Path(name)};
    args.insert(args.end(), options.begin(), options.end());
    const Result r = RunTool(args);
    // An expectation, because gtest's assertions can end only functions that return void. After a
    // failure the test goes on with a path that may lead to no file.
    EXPECT_EQ(r.status, 0) << r.err;
    return Path(name);
  }

  Lines Dump(const std::string& path, bool raw = false) {
    // The readable form gives UTF-8 with Serbian letters, the raw form the stored codes. As above,
    // a failed run is reported here and the caller then sees whatever lines came out.
    const Result r = raw ? RunTool({"dump", path, "--raw"}) : RunTool({"dump", path});
    EXPECT_EQ(r.status, 0) << r.err;
    return SplitLines(r.out);
  }

  // BASE.index and BASE.dict (or BASE.dict.dz) holding the articles one after the other.
  std::string WriteDictd(const std::string& name, const std::vector<DictdArticle>& articles,
                         bool compressed) {
    // The qualified name is needed: inside this class the plain one finds the member itself, whose
    // parameters are different. The base path is returned without an ending, which is how
    // --eng-srp and --srp-eng take it.
    testing::WriteDictd(dir_ / name, articles, compressed);
    return Path(name);
  }

  fs::path dir_;
};

// --- from-tsv and dump ----------------------------------------------------------------------

TEST_F(DictToolTest, TsvInEitherEncodingIsStoredFoldedAndDumpsWithSerbianLetters) {
  struct Case {
    const char* encoding;
    std::string tsv;
  };
  // The literals are split after some escapes because a hexadecimal escape takes in all
  // hexadecimal digits that follow: "\x8D" "a" is two characters, while "\x8Da" would be read as
  // one number. Keep the gaps when editing.
  const Case cases[] = {
      // BOM, CRLF, empty and blank lines, blanks around the texts.
      {"utf-8",
       "\xEF\xBB\xBFglass\t\xC4\x8D" "a\xC5\xA1" "a\r\n\r\n   \n"
       " pupil \t\xC4\x91" "ak\n"
       "Woman\t\xC5\xBD" "ena\n"
       "house\tku\xC4\x87" "a"},  // the last line has no line break
      {"windows-1250",
       "glass\t\xE8" "a\x9A" "a\r\n\r\n   \n"
       " pupil \t\xF0" "ak\n"
       "Woman\t\x8E" "ena\n"
       "house\tku\xE6" "a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.encoding);
    const std::string in = Write("in.tsv", c.tsv);
    const std::string out = Path(std::string(c.encoding) + ".dat");
    const Result r = RunTool({"from-tsv", in, out, "--encoding", c.encoding});
    ASSERT_EQ(r.status, 0) << r.err;
    // Four entries from six lines: the empty line and the one of three blanks are passed over
    // without an error.
    EXPECT_NE(r.out.find("Wrote 4 entries"), std::string::npos) << r.out;
    // Compared in order, so entries must stay as the source has them. In the raw form below, Č is
    // ^, Š is [, Đ is \, Ž is @ and Ć is ]. A stored backslash is dumped as two, hence four in the
    // C++ literal for ĐAK.
    EXPECT_EQ(Dump(out), (Lines{"GLASS\tČAŠA", "PUPIL\tĐAK", "WOMAN\tŽENA", "HOUSE\tKUĆA"}));
    // Stored as capital YUSCII codes.
    EXPECT_EQ(Dump(out, true), (Lines{"GLASS\t^A[A", "PUPIL\t\\\\AK", "WOMAN\t@ENA", "HOUSE\tKU]A"}));
  }
}

TEST_F(DictToolTest, BadTsvLineIsNamedAndNothingIsWritten) {
  struct Case {
    std::string tsv;
    const char* encoding;
    const char* line;
    const char* reason;
  };
  // Mistakes mostly stand after a good line, so a tool that had already begun its output would be
  // caught by the check for the file. The zero byte is added as a std::string of length 1, since a
  // plain literal would end at it. The long line is 2 + 10485760 characters.
  const Case cases[] = {
      {"one\tjedan\ntwo\tdva\nthree tri\n", "utf-8", "line 3", "no tab"},
      {"one\tjedan\ntwo\tdva\tdve\n", "utf-8", "line 2", "more than one tab"},
      // Cyrillic я has no Windows-1250 form; the empty line still counts.
      {"one\tjedan\n\nlove\t\xD1\x8F\n", "utf-8", "line 3", "'\xD1\x8F' (U+044F)"},
      {"one\tjedan\nbad\tutf\xC3\n", "utf-8", "line 2", "not valid UTF-8"},
      {"one\tjedan\nbad\tbyte\x81\n", "windows-1250", "line 2", "0x81"},
      {"one\t  \n", "utf-8", "line 1", "Serbian text is empty"},
      {"\tjedan\n", "utf-8", "line 1", "English text is empty"},
      // A control character would end up inside the word; a tab is the only one a line holds.
      {"one\tjedan\nTW" + std::string(1, '\0') + "O\tdva\n", "utf-8", "line 2",
       "control character 0x00"},
      {"one\x01\tjedan\n", "windows-1250", "line 1", "control character 0x01"},
      {"one\tjedan\x7f\n", "utf-8", "line 1", "control character 0x7F"},
      // The same rule for an over-long line as the program's import.
      {"one\tjedan\nx\t" + std::string(10 << 20, 'y') + "\n", "utf-8", "line 2",
       "longer than a word list's line may be"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tsv);
    const std::string out = Path("out.dat");
    const Result r = RunTool({"from-tsv", Write("in.tsv", c.tsv), out, "--encoding", c.encoding});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(std::string("in.tsv, ") + c.line + ":"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    // The rounds share one output path, so a file written in one of them would fail the later ones
    // too.
    EXPECT_FALSE(fs::exists(out));
  }
}

TEST_F(DictToolTest, WidthDefaultsToTheLongestTextButAtLeast64AndCanBeSet) {
  const std::string long_text(100, 'x');
  struct Case {
    std::string tsv;
    std::vector<std::string> options;
    uint32_t width;
    Lines dump;
  };
  // "hello world" has 11 characters and "zdravo svete" 12, both below 64, so the width is 64; a
  // text of 100 raises it to 100. With 5 they are cut to HELLO and ZDRAV, while 12 just fits the
  // longer one. Both spellings of the option, with a blank and with =, are covered.
  const Case cases[] = {
      {"hello world\tzdravo svete\n", {}, 64, {"HELLO WORLD\tZDRAVO SVETE"}},
      {"long\t" + long_text + "\n", {}, 100, {"LONG\t" + std::string(100, 'X')}},
      {"hello world\tzdravo svete\n", {"--width", "5"}, 5, {"HELLO\tZDRAV"}},
      {"hello world\tzdravo svete\n", {"--width=12"}, 12, {"HELLO WORLD\tZDRAVO SVETE"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    // The rounds write the same file, so from the second on the tool would refuse without --force.
    std::vector<std::string> args = {"from-tsv", Write("in.tsv", c.tsv), Path("out.dat"),
                                     "--force"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const Result r = RunTool(args);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string width = "width " + std::to_string(c.width);
    EXPECT_NE(r.out.find(width), std::string::npos) << r.out;
    EXPECT_EQ(Dump(Path("out.dat")), c.dump);
    const Result info = RunTool({"info", Path("out.dat")});
    // Both columns get the same width, even where one of them holds much shorter texts, as in the
    // case with "long" and 100 letters.
    EXPECT_NE(info.out.find("Engleski (" + width + "), Srpski (" + width + ")"), std::string::npos)
        << info.out;
  }
  // The report says that texts were cut.
  const Result cut = RunTool({"from-tsv", Path("in.tsv"), Path("out.dat"), "--force", "--width", "3"});
  // The input is still that of the last round, "hello world" and "zdravo svete". Both are longer
  // than 3, hence 2 texts from a single line.
  EXPECT_NE(cut.out.find("2 texts were longer than 3"), std::string::npos) << cut.out;
}

TEST_F(DictToolTest, DumpEscapesControlCharactersAndShowsNullsOnlyInRawForm) {
  // Built through Table, because from-tsv refuses control characters and takes a tab as the border
  // between the texts: a field with a tab or a line break in it cannot be made that way.
  Table table("t");
  table.create({{"Engleski", 20}, {"Srpski", 20}});
  table.append();
  table.setFieldText("Engleski", "tab\there\nnew");
  // Five bytes: a backslash, x, 0x01, 0xE9 and 0x7F. The length is written out and must be kept in
  // step with the literal.
  table.setFieldText("Srpski", std::string("\\x\x01\xE9\x7F", 5));
  table.post();
  table.append();
  table.setFieldText("Engleski", "x");
  table.post();  // Srpski without a value
  table.saveToFile(Path("t.dat"));

  EXPECT_EQ(Dump(Path("t.dat")), (Lines{"tab\\there\\nnew\tĐx\\x01é\\x7F", "x\t"}));
  EXPECT_EQ(Dump(Path("t.dat"), true),
            (Lines{"tab\\there\\nnew\t\\\\x\\x01\\xE9\\x7F", "x\t\\N"}));
}

// --- outputs ----------------------------------------------------------------------------------

TEST_F(DictToolTest, ExistingOutputIsReplacedOnlyWithForce) {
  // Made before the loop, since the empty command needs a whole dictionary to copy its fields
  // from.
  const std::string like = MakeDat("like.dat", "a\tb\n");
  const std::string tsv = Write("in.tsv", "one\tjedan\n");
  const std::string base =
      WriteDictd("d", {{"one", "one /wʌn/\nједан\n"}}, /*compressed=*/false);
  const std::vector<std::vector<std::string>> commands = {
      {"from-tsv", tsv, Path("out.dat")},
      {"from-dictd", Path("out.dat"), "--eng-srp", base},
      {"empty", like, Path("out.dat")},
  };
  for (const auto& command : commands) {
    SCOPED_TRACE(command[0]);
    const std::string old_bytes = "not to be lost";
    // Written anew in each round, as the forced run of the round before has replaced it. The old
    // content is no dictionary, so --force must work whatever the file holds.
    Write("out.dat", old_bytes);
    const Result refused = RunTool(command);
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("--force"), std::string::npos) << refused.err;
    EXPECT_EQ(ReadFile(Path("out.dat")), old_bytes);

    std::vector<std::string> forced = command;
    forced.push_back("--force");
    const Result replaced = RunTool(forced);
    EXPECT_EQ(replaced.status, 0) << replaced.err;
    // A status of 0 from info shows that the new file is whole, not merely that the old one is
    // gone.
    EXPECT_EQ(RunTool({"info", Path("out.dat")}).status, 0);
  }
}

TEST_F(DictToolTest, EmptyCopiesFieldsAndWidthsWithoutEntries) {
  // A width of 30 and not the default: with 64 the test could not tell copied widths from freshly
  // chosen ones.
  const std::string like = MakeDat("like.dat", "one\tjedan\ntwo\tdva\n", {"--width", "30"});
  const Result r = RunTool({"empty", like, Path("UserDB.dat")});
  ASSERT_EQ(r.status, 0) << r.err;
  const Result info = RunTool({"info", Path("UserDB.dat")});
  EXPECT_EQ(info.status, 0);
  EXPECT_NE(info.out.find("Engleski (width 30), Srpski (width 30)"), std::string::npos) << info.out;
  EXPECT_NE(info.out.find("Entries: 0"), std::string::npos) << info.out;
  EXPECT_TRUE(Dump(Path("UserDB.dat")).empty());
}

TEST_F(DictToolTest, InfoReportsAGoodFileAndFailsOnADamagedOne) {
  const std::string good = MakeDat("good.dat", "one\tjedan\ntwo\tdva\n");
  const Result r = RunTool({"info", good});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Engleski (width 64), Srpski (width 64)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Entries: 2"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Checksum: holds"), std::string::npos) << r.out;

  const std::string bytes = ReadFile(good);
  std::string flipped = bytes;
  // The texts are stored in capitals, so the lower-case jedan of the source would not be found. If
  // the search fails, the assertion keeps the next line from writing at npos.
  const std::size_t text = flipped.find("JEDAN");
  ASSERT_NE(text, std::string::npos);
  // One letter for another keeps the length and leaves the text readable, so the damage does not
  // show in the file's size.
  flipped[text] = 'X';
  const std::pair<const char*, std::string> damaged[] = {
      {"a changed byte", flipped},
      {"cut short", bytes.substr(0, bytes.size() - 3)},
      {"not a dictionary file", "one\tjedan\n"},
  };
  for (const auto& [what, content] : damaged) {
    SCOPED_TRACE(what);
    const Result bad = RunTool({"info", Write("bad.dat", content)});
    EXPECT_EQ(bad.status, 1);
    EXPECT_NE(bad.err.find("damaged"), std::string::npos) << bad.err;
    // A damaged file must not be reported on the standard output as one whose checksum holds, even
    // if part of the report was already printed.
    EXPECT_EQ(bad.out.find("holds"), std::string::npos) << bad.out;
  }
}

TEST_F(DictToolTest, InfoDumpAndEmptyRequireTheTwoDictionaryFields) {
  Table table("t");
  // One of the two fields is there, so the message has to name the one that is absent, Srpski, and
  // not just say that the fields are wrong.
  table.create({{"Engleski", 10}, {"Nemacki", 10}});
  table.saveToFile(Path("other.dat"));
  const std::vector<std::vector<std::string>> commands = {
      {"info", Path("other.dat")},
      {"dump", Path("other.dat")},
      {"empty", Path("other.dat"), Path("out.dat")},
  };
  for (const auto& args : commands) {
    const Result r = RunTool(args);
    EXPECT_EQ(r.status, 1) << args[0];
    EXPECT_NE(r.err.find("Srpski"), std::string::npos) << r.err;
  }
  EXPECT_FALSE(fs::exists(Path("out.dat")));
}

// --- merge ------------------------------------------------------------------------------------

TEST_F(DictToolTest, MergeAddsOnlyNewPairsAndSavesTheTarget) {
  const std::string into = MakeDat("into.dat", "one\tjedan\ntwo\tdva\n");
  // one/jedan is held already; one/jedno has other Serbian; three/tri comes twice.
  const std::string source =
      MakeDat("source.dat", "one\tjedan\none\tjedno\nthree\ttri\nthree\ttri\n");
  const Result r = RunTool({"merge", source, into});
  ASSERT_EQ(r.status, 0) << r.err;
  // Of the four source entries, one/jedan is held already, one/jedno and the first three/tri are
  // added, and the second three/tri is by then a repeat: 2 of 4. Pairs are compared as a whole, so
  // an English word may have several translations.
  EXPECT_NE(r.out.find("Added 2 of 4"), std::string::npos) << r.out;
  EXPECT_EQ(AsSet(Dump(into)),
            AsSet({"ONE\tJEDAN", "TWO\tDVA", "ONE\tJEDNO", "THREE\tTRI"}));

  // Merging the same source again changes nothing: both new pairs are now held, so 0 of 4 are
  // added and the target stays at 2 + 2 = 4 entries.
  const Result again = RunTool({"merge", source, into});
  EXPECT_EQ(again.status, 0);
  EXPECT_NE(again.out.find("Added 0 of 4"), std::string::npos) << again.out;
  EXPECT_EQ(Dump(into).size(), 4u);
}

// A running program would overwrite its files at its close: the tool leaves them alone meanwhile.
TEST_F(DictToolTest, ProgramFilesInAFolderInUseAreRefused) {
  const std::string source = MakeDat("source.dat", "one\tjedan\n");
  // Has to come before the lock is taken: making Zolvik.dat later would itself be refused.
  const std::string main_file = MakeDat("Zolvik.dat", "two\tdva\n");
  const std::string main_bytes = ReadFile(main_file);
  OtherProcessHoldingLock program(dir_.string());
  // If the child did not get the lock, the commands below would succeed and change the files, and
  // their failures would say nothing about the cause.
  ASSERT_TRUE(program.held());
  // The refusal goes by name and folder: --force does not override it, and UserDB.dat is refused
  // although it does not exist yet.
  const std::vector<std::vector<std::string>> commands = {
      {"merge", source, main_file},
      {"from-tsv", Write("in.tsv", "three\ttri\n"), main_file, "--force"},
      {"empty", source, Path("UserDB.dat")},
  };
  for (const auto& command : commands) {
    SCOPED_TRACE(command[0]);
    const Result r = RunTool(command);
    EXPECT_EQ(r.status, 1);
    // The process id in the message must be that of the child that holds the lock, not that of the
    // test.
    EXPECT_NE(r.err.find("is in use by the Zolvik program (process " +
                         std::to_string(program.pid()) + "); close the program first."),
              std::string::npos)
        << r.err;
  }
  EXPECT_EQ(ReadFile(main_file), main_bytes);
  EXPECT_FALSE(fs::exists(Path("UserDB.dat")));
  // A file of another name in that folder is not the program's.
  EXPECT_EQ(RunTool({"merge", source, MakeDat("other.dat", "two\tdva\n")}).status, 0);

  // Closes the pipe and waits for the child to end, so the lock is gone when the next line runs.
  // Without the wait, the merge could still meet it.
  program.release();
  EXPECT_EQ(RunTool({"merge", source, main_file}).status, 0);
  EXPECT_EQ(Dump(main_file).size(), 2u);
}

// The lock goes by the folder that really holds the file: a link elsewhere to a program's file
// in a folder in use is refused as the file itself is.
TEST_F(DictToolTest, ALinkToAProgramFileInAFolderInUseIsRefused) {
  // The folders are made first, as writing a file does not create them. Only in_use is locked
  // later; the link lies in elsewhere, which nobody holds.
  fs::create_directories(dir_ / "in_use");
  fs::create_directories(dir_ / "elsewhere");
  const std::string source = MakeDat("source.dat", "one\tjedan\n");
  const std::string main_file = MakeDat("in_use/Zolvik.dat", "two\tdva\n");
  const std::string main_bytes = ReadFile(main_file);
  // Neither the name alias nor its folder points to a file of the program, so the tool can refuse
  // it only by following the link to its target.
  fs::create_symlink(main_file, dir_ / "elsewhere" / "alias");
  OtherProcessHoldingLock program((dir_ / "in_use").string());
  ASSERT_TRUE(program.held());
  const Result r = RunTool({"merge", source, (dir_ / "elsewhere" / "alias").string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("is in use by the Zolvik program"), std::string::npos) << r.err;
  EXPECT_EQ(ReadFile(main_file), main_bytes);
}

// A run that was killed leaves its temporary file; the next run into that folder removes it, and
// never one another run is still writing or one of another file.
TEST_F(DictToolTest, TemporaryFilesOfAKilledRunAreRemovedByTheNext) {
  const std::string source = MakeDat("source.dat", "one\tjedan\n");
  const std::string into = MakeDat("into.dat", "two\tdva\n");
  // The name is the target's, then sixteen hexadecimal digits and .tmp. Written after into.dat is
  // made, since making it is itself a run of the tool. The second file differs only in the
  // target's name and must survive.
  Write("into.dat.0123456789abcdef.tmp", "left by a killed run");
  Write("other.dat.0123456789abcdef.tmp", "another file's");
  ASSERT_EQ(RunTool({"merge", source, into}).status, 0);
  EXPECT_FALSE(fs::exists(Path("into.dat.0123456789abcdef.tmp")));
  EXPECT_TRUE(fs::exists(Path("other.dat.0123456789abcdef.tmp")));
}

TEST_F(DictToolTest, MergeRefusesSourcesWhosePathContainsTheMarker) {
  const std::string into = MakeDat("into.dat", "one\tjedan\n");
  // The marker may stand anywhere in the path, so a folder's name counts as much as the file's.
  // The test's own folder begins with "zolvik-dict-test-", which does not contain it; otherwise
  // the third case would be refused too.
  fs::create_directories(dir_ / "zolvik.dat.d");
  const std::string entry = "new\tnovo\n";
  struct Case {
    std::string source;
    bool refused;
  };
  const Case cases[] = {
      {MakeDat("myzolvik.dat", entry), true},
      {MakeDat("zolvik.dat.d/words.dat", entry), true},
      {MakeDat("Zolvik.dat", entry), false},  // the test is case-sensitive
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.source);
    // Read in each round, because the accepted merge changes the target.
    const std::string before = ReadFile(into);
    const Result r = RunTool({"merge", c.source, into});
    if (c.refused) {
      EXPECT_EQ(r.status, 1);
      EXPECT_NE(r.err.find("\"zolvik.dat\""), std::string::npos) << r.err;
      EXPECT_EQ(ReadFile(into), before);
    } else {
      EXPECT_EQ(r.status, 0) << r.err;
      // The entry is the same in all three sources. Had one of the refused merges gone through,
      // this one would report 0 of 1.
      EXPECT_NE(r.out.find("Added 1 of 1"), std::string::npos) << r.out;
    }
  }
}

TEST_F(DictToolTest, MergeOfABadSourceFailsAndLeavesTheTarget) {
  const std::string into = MakeDat("into.dat", "one\tjedan\n");
  const std::string before = ReadFile(into);
  // One source does not exist and one is plain text under a dictionary's name. Neither may change
  // a byte of the target, so its content is read once, before the loop.
  for (const std::string& source : {Path("missing.dat"), Write("bad.dat", "one\tjedan\n")}) {
    const Result r = RunTool({"merge", source, into});
    EXPECT_EQ(r.status, 1) << source;
    EXPECT_FALSE(r.err.empty());
    EXPECT_EQ(ReadFile(into), before);
  }
}

// --- from-dictd -------------------------------------------------------------------------------

// Description entries come first and last, as dictfmt writes them.
const std::vector<DictdArticle> kEngSrp = {
    {"00databaseinfo", "English-Serbian test dictionary\n\nSize: 7 headwords\n"},
    {"00databaseshort", "English-Serbian test dictionary ver. 1\n"},
    {"april", "April /eiprəl/\nаприл, травањ\n"},
    {"a", "a /ə/\n1. у\n2. когод, неко\n"},
    {"cat", "cat /kæt/ <n>\n1. мачка (животиња); мачак\n   Note: домаћа\n2. {маца}\n"},
    {"love", "love /lʌv/\nЉубав\n"},
    {"sack", "sack /sæk/\nџак, Џак\n"},
    {"germany", "Germany /dʒəːməniː/\nЊемачка, немачка\n"},
    {"alphabet", "alphabet\nабвгдђежзијклљмнњопрстћуфхцчџш\n"},
    {"capitals", "capitals\nАБВГДЂЕЖЗИЈКЛЉМНЊОПРСТЋУФХЦЧЏШ\n"},
    {"tea", "tea /tiː/\nчај, чай\n"},  // the Russian й has no Windows-1250 form
    {"00databaseurl", "unknown\n"},
};
// Here the headwords are Serbian and the translations English, so the pairs come out turned round.
// Besides its description entry it gives 1+2+2+2 = 7 pairs; the tests below count on that number.
const std::vector<DictdArticle> kSrpEng = {
    {"00databaseinfo", "Serbian-English test dictionary\n"},
    {"април", "април /ˈaprɪl/\nApril\n"},                           // also in eng-srp
    {"језик", "језик /jˈezɪk/\n1. tongue\n2. language\n"},
    {"кафана", "кафана /kˈafana/\ncafé, coffee\xE2\x80\x90house\n"},  // U+2010 hyphen: '-'
    {"љубав", "љубав /ʎˈubɐv/\naffection, love\n"},                   // love/LJUBAV again
};

TEST_F(DictToolTest, FromDictdSplitsTranslationsTransliteratesAndMergesBothDirections) {
  // One direction is plain and the other compressed, so a single run reads both .dict and
  // .dict.dz.
  const std::string eng_srp = WriteDictd("eng-srp", kEngSrp, /*compressed=*/false);
  const std::string srp_eng = WriteDictd("srp-eng", kSrpEng, /*compressed=*/true);
  const Result r = RunTool({"from-dictd", Path("out.dat"), "--eng-srp", eng_srp, "--srp-eng", srp_eng});
  ASSERT_EQ(r.status, 0) << r.err;

  // What stands in round brackets and the Note line give no entries, while маца in braces does.
  // The letters љ, њ and џ each become two Latin ones, and case is folded before pairs are
  // compared: џак and Џак make one DŽAK.
  EXPECT_EQ(AsSet(Dump(Path("out.dat"))),
            AsSet({
                "APRIL\tAPRIL", "APRIL\tTRAVANJ",
                "A\tU", "A\tKOGOD", "A\tNEKO",
                "CAT\tMAČKA", "CAT\tMAČAK", "CAT\tMACA",
                "LOVE\tLJUBAV",
                "SACK\tDŽAK",
                "GERMANY\tNJEMAČKA", "GERMANY\tNEMAČKA",
                "ALPHABET\tABVGDĐEŽZIJKLLJMNNJOPRSTĆUFHCČDŽŠ",
                "CAPITALS\tABVGDĐEŽZIJKLLJMNNJOPRSTĆUFHCČDŽŠ",
                "TONGUE\tJEZIK", "LANGUAGE\tJEZIK",
                "CAFé\tKAFANA",  // only a to z are made capitals
                "COFFEE-HOUSE\tKAFANA",
                "TEA\tČAJ",
                "AFFECTION\tLJUBAV",
            }));
  // april/april and love/ljubav came from both files, sack/džak twice from one.
  EXPECT_NE(r.out.find("3 repeated pairs left out, 1 skipped"), std::string::npos) << r.out;
  // English to Serbian gives 2+3+3+1+1+2+1+1+1 = 15 different pairs. The other direction gives 7,
  // of which 2 are repeats, so 15 + 5 = 20. The one skipped is чай.
  EXPECT_NE(r.out.find("Wrote 20 entries"), std::string::npos) << r.out;
  // A text that cannot be stored is named on the error stream but does not fail the run, unlike a
  // broken index or data file.
  EXPECT_NE(r.err.find("U+0439"), std::string::npos) << r.err;
}

TEST_F(DictToolTest, FromDictdWithOneDirectionReadsOnlyThatOne) {
  const std::string srp_eng = WriteDictd("srp-eng", kSrpEng, /*compressed=*/true);
  const Result r = RunTool({"from-dictd", Path("out.dat"), "--srp-eng", srp_eng});
  ASSERT_EQ(r.status, 0) << r.err;
  // All 7 pairs of this direction appear. APRIL and LOVE, dropped as repeats in the test above,
  // now have nothing to repeat.
  EXPECT_EQ(AsSet(Dump(Path("out.dat"))),
            AsSet({"APRIL\tAPRIL", "TONGUE\tJEZIK", "LANGUAGE\tJEZIK", "CAFé\tKAFANA",
                   "COFFEE-HOUSE\tKAFANA", "AFFECTION\tLJUBAV", "LOVE\tLJUBAV"}));
}

TEST_F(DictToolTest, FromDictdFailsOnBrokenInputAndWritesNothing) {
  const std::string good = WriteDictd("good", kEngSrp, /*compressed=*/true);
  const std::string compressed = ReadFile(good + ".dict.dz");
  // The index is a copy of the good one, so the halved data is the only thing wrong.
  Write("cut.index", ReadFile(good + ".index"));
  Write("cut.dict.dz", compressed.substr(0, compressed.size() / 2));
  // Numbers in an index are written in base 64 with A for 0. BAAA is 1 * 64 * 64 * 64 = 262144,
  // far more than the 10 bytes of data. J is 9, and * is no digit at all.
  Write("beyond.index", "word\tA\tBAAA\n");
  Write("beyond.dict", "word\nreč\n");
  Write("badnum.index", "word\tA\t*\n");
  Write("badnum.dict", "word\nreč\n");
  Write("nodata.index", "word\tA\tJ\n");
  struct Case {
    const char* base;
    const char* reason;
  };
  const Case cases[] = {
      {"cut", "cut.dict.dz"},
      {"beyond", "beyond the end"},
      {"badnum", "line 1"},
      {"nodata", "nodata.dict"},
      {"missing", "missing.index"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.base);
    const Result r = RunTool({"from-dictd", Path("out.dat"), "--eng-srp", Path(c.base)});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("nothing was written"), std::string::npos) << r.err;
    // One output path serves all the cases, so no --force is needed as long as none of them writes
    // it.
    EXPECT_FALSE(fs::exists(Path("out.dat")));
  }
}

// The two importers hold texts to the same rules: what from-tsv refuses, from-dictd skips, for
// the same reason.
TEST_F(DictToolTest, FromTsvAndFromDictdRefuseTheSameTexts) {
  struct Case {
    std::string text;
    const char* reason;
    bool dictd_markup;  // dictd articles use it for remarks, which are dropped before the check
  };
  std::vector<Case> cases;
  // Codes like these are how Serbian letters are stored: a@b would come back as AŽB. The loop
  // gives ten cases, four of them brackets that dictd articles use as markup; two more follow
  // below.
  for (char c : std::string("@[\\]^`{|}~")) {
    const bool markup = std::string("[]{}").find(c) != std::string::npos;
    cases.push_back({std::string("a") + c + "b", "would read as a Serbian letter", markup});
  }
  // 70000 characters are over 65535, the width with which the end of this test makes such a text
  // fit by cutting.
  cases.push_back(
      {std::string(70000, 'x'), "70000 characters long, more than a field can hold", false});
  cases.push_back({"\xD1\x8F", "U+044F", false});  // Cyrillic я: not in Windows-1250
  for (const Case& c : cases) {
    // Only the start of the text, so that a failure does not print all 70000 characters.
    SCOPED_TRACE(c.text.substr(0, 8));
    const Result tsv = RunTool({"from-tsv", Write("in.tsv", "good\tdobro\nword\t" + c.text + "\n"),
                                Path("tsv.dat")});
    EXPECT_EQ(tsv.status, 1);
    EXPECT_NE(tsv.err.find("in.tsv, line 2: "), std::string::npos) << tsv.err;
    EXPECT_NE(tsv.err.find(c.reason), std::string::npos) << tsv.err;
    EXPECT_FALSE(fs::exists(Path("tsv.dat")));
    // Brackets never reach the check in a dictd article, so there would be no refusal to compare;
    // the other eight cases go on.
    if (c.dictd_markup) continue;

    const std::string base =
        WriteDictd("d", {{"good", "good\ndobro\n"}, {"word", "word\n" + c.text + "\n"}}, false);
    // With --force, because this importer succeeds in each round and leaves dictd.dat behind. The
    // from-tsv run above needs none: it never gets as far as writing.
    const Result dictd = RunTool({"from-dictd", Path("dictd.dat"), "--eng-srp", base, "--force"});
    ASSERT_EQ(dictd.status, 0) << dictd.err;
    EXPECT_NE(dictd.out.find("1 skipped"), std::string::npos) << dictd.out;
    EXPECT_NE(dictd.err.find(c.reason), std::string::npos) << dictd.err;
    EXPECT_EQ(Dump(Path("dictd.dat")), (Lines{"GOOD\tDOBRO"}));
  }
  // A width given on the command line makes a long text fit by cutting it, in both.
  const std::string long_text(70000, 'x');
  const Result tsv = RunTool({"from-tsv", Write("in.tsv", "word\t" + long_text + "\n"),
                              Path("tsv.dat"), "--width", "65535"});
  ASSERT_EQ(tsv.status, 0) << tsv.err;
  // With a width given, the text is cut to 65535 and the run succeeds, where it failed before. The
  // report counts 1 text, as "word" fits.
  EXPECT_NE(tsv.out.find("1 text was longer than 65535"), std::string::npos) << tsv.out;
  const std::string base = WriteDictd("d", {{"word", "word\n" + long_text + "\n"}}, false);
  const Result dictd = RunTool(
      {"from-dictd", Path("dictd.dat"), "--eng-srp", base, "--force", "--width", "65535"});
  ASSERT_EQ(dictd.status, 0) << dictd.err;
  EXPECT_NE(dictd.out.find("1 text was longer than 65535"), std::string::npos) << dictd.out;
}

// --- bounded reading --------------------------------------------------------------------------

TEST_F(DictToolTest, InputsAreReadOnlyFromRegularFilesOfABoundedSize) {
  ASSERT_TRUE(test_support::MakeFifo(Path("fifo")));
  // A sparse file: larger than any word list the tool reads, yet nothing on disk.
  const std::string huge = Write("huge.tsv", "one\tjedan\n");
  // Sets the size to 600 * 1048576 = 629145600 bytes, over the limit of 536870912 that the message
  // below names.
  fs::resize_file(huge, uint64_t{600} << 20);
  WriteDictd("d", {{"one", "one\njedan\n"}}, false);
  fs::rename(Path("d.dict"), Path("d.dict.real"));
  // The index beside it stays good, so the tool gets as far as opening the data and meets a pipe
  // that nobody writes to.
  ASSERT_TRUE(test_support::MakeFifo(Path("d.dict")));
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const Case cases[] = {
      {{"from-tsv", "/dev/zero", Path("out.dat")}, "Cannot open file /dev/zero"},
      {{"from-tsv", Path("fifo"), Path("out.dat")}, "Cannot open file " + Path("fifo")},
      {{"from-tsv", huge, Path("out.dat")},
       huge + " is too large for a tab-separated word list (629145600 bytes; at most 536870912)"},
      {{"from-dictd", Path("out.dat"), "--eng-srp", Path("d")},
       "Cannot open file " + Path("d.dict")},
      {{"empty", Path("fifo"), Path("out.dat")}, "Cannot open file " + Path("fifo")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1]);
    // In a child: unbounded, these reads wait forever or fill the memory.
    EXPECT_TRUE(test_support::TrueInChildWithin(20, [&] {
      // The outcome goes back as a bool: an expectation that fails in the child would be recorded
      // in the child's copy of gtest and be lost to this process.
      const Result r = RunTool(c.args);
      return r.status == 1 && r.err.find(c.error) != std::string::npos;
    }));
  }
  EXPECT_FALSE(fs::exists(Path("out.dat")));
}

// A gzip bomb: a few kilobytes that inflate to far more than the index asks for.
TEST_F(DictToolTest, CompressedDataIsInflatedOnlyAsFarAsTheIndexReaches) {
  const std::string article = "one\njedan\n";
  Write("bomb.index", "one\tA\t" + DictdNumber(article.size()) + "\n");
  // The article takes 10 bytes, and 16777216 zero bytes follow it. They shrink so well that the
  // whole file stays under 65536 bytes, which the next line confirms.
  Write("bomb.dict.dz", Gzip(article + std::string(16 << 20, '\0')));
  EXPECT_LT(fs::file_size(Path("bomb.dict.dz")), 64u << 10);
  // Asked for 10 bytes, the reader returns exactly the article and none of the zeros behind it.
  EXPECT_EQ(dictd::ReadDictionaryData(Path("bomb"), article.size()), article);
  const Result r = RunTool({"from-dictd", Path("out.dat"), "--eng-srp", Path("bomb")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(Dump(Path("out.dat")), (Lines{"ONE\tJEDAN"}));

  // An index that points past what any dictionary's data may be is refused before reading it.
  Write("far.index", "one\t" + DictdNumber(uint64_t{1} << 30) + "\tB\n");
  Write("far.dict.dz", Gzip(std::string(1 << 20, '\0')));
  const Result far = RunTool({"from-dictd", Path("out.dat"), "--eng-srp", Path("far"), "--force"});
  EXPECT_EQ(far.status, 1);
  // The offset is 1 << 30 = 1073741824 and the length B is 1, so the article ends one byte past
  // the limit. The message names the index and its line, not the data file, which holds just 1
  // MiB.
  EXPECT_NE(far.err.find("far.index, line 1: the article of 'one' lies beyond the 1073741824 bytes"),
            std::string::npos)
      << far.err;
}

// An index whose one article lies far into the data: the data is inflated as far as it reaches,
// but only the article is kept, so the memory follows the pairs made, not the offset.
TEST_F(DictToolTest, CompressedDataFarIntoTheFileCostsOnlyItsArticlesInMemory) {
  const std::string article = "one\njedan\n";
  // 512 * 1048576 = 536870912 bytes of zeros come before the article, within the limit of the test
  // above, so this index is accepted.
  const uint64_t offset = uint64_t{512} << 20;
  Write("deep.index", "one\t" + DictdNumber(offset) + "\t" + DictdNumber(article.size()) + "\n");
  Write("deep.dict.dz", GzipOfZerosThen(offset, article));
  EXPECT_LT(fs::file_size(Path("deep.dict.dz")), 8u << 20);
  // In a child, whose growth of memory is its own to measure.
  EXPECT_TRUE(test_support::TrueInChildWithin(120, [&] {
    struct rusage before = {};
    ::getrusage(RUSAGE_SELF, &before);
    const std::vector<Article> articles = dictd::ReadDictionary(Path("deep"));
    struct rusage after = {};
    ::getrusage(RUSAGE_SELF, &after);
    // ru_maxrss is the highest resident size so far and does not fall when memory is freed, so
    // even a buffer held briefly during the read shows up in the difference. Linux gives it in
    // KiB.
    const long grown_kib = after.ru_maxrss - before.ru_maxrss;
    std::fprintf(stderr, "grew by %ld KiB\n", grown_kib);
    // The article is checked as well, since a read that found nothing would also use little
    // memory. The bound is 64 * 1024 = 65536 KiB; keeping all the inflated data would take about
    // 524288.
    return articles.size() == 1 && articles[0].headword == "one" && grown_kib < (64 << 10);
  }));
}

TEST_F(DictToolTest, FromDictdMakesHeadwordsCutShortWholeOrLeavesThemOut) {
  // The index gives only the first word of a phrase, and the pronunciation gives the loss away:
  // /hausɔfwəːʃip/ is too long for "house".
  const std::string eng_srp = WriteDictd(
      "eng-srp",
      {{"house", "house /haus/\nкућа\n"},
       {"house", "house /hausɔfwəːʃip/\nцрква\n"},  // house of worship
       {"church", "church /tʃəːtʃ/\nцрква\n"},
       {"so", "so /soulɔŋ/\nдовиђења\n"}},  // so long; the other direction does not say
      /*compressed=*/false);
  const std::string srp_eng =
      WriteDictd("srp-eng",
                 {{"кућа", "кућа /kˈuːtɕa/\nhouse\n"},
                  {"црква", "црква /tsrkvˈa/\nchurch, house of worship\n"}},
                 /*compressed=*/false);
  const Result r =
      RunTool({"from-dictd", Path("out.dat"), "--eng-srp", eng_srp, "--srp-eng", srp_eng});
  ASSERT_EQ(r.status, 0) << r.err;
  // For црква the other direction offers "house of worship", which begins with the cut headword,
  // so HOUSE becomes the full phrase. Nothing there translates довиђења, so "so" is left out
  // instead of being stored with a wrong meaning. The real "house" and "church" stay as they are.
  EXPECT_EQ(AsSet(Dump(Path("out.dat"))),
            AsSet({"HOUSE\tKUĆA", "HOUSE OF WORSHIP\tCRKVA", "CHURCH\tCRKVA"}));
  EXPECT_NE(r.out.find("cut short to a phrase's first word: 1 made whole from the other "
                       "direction, 1 left out"),
            std::string::npos)
      << r.out;
}

// --- from-stardict --------------------------------------------------------------------------

TEST_F(DictToolTest, FromStarDictWritesEachTranslationOnceInTheStoredForm) {
  testing::StarDictFixture fixture;
  fixture.bookname = "Serbian-English";
  // Each article is a pronunciation, a zero byte and then the meaning; the last part needs no zero
  // byte. The pronunciation must not turn up among the translations.
  fixture.sametypesequence = "tm";
  const std::string zero(1, '\0');
  fixture.entries = {{"кућа", "kuːtɕa" + zero + "house, home"},
                     {"пас", "pas" + zero + "1. dog\n2. hound; dog"},
                     {"мачка", "matʃka" + zero + "cat\xE2\x80\x8B"}};  // U+200B: skipped
  // The number counts entries from 0, so 1 is пас: кучка gets the whole article of that entry, and
  // with it DOG and HOUND.
  fixture.synonyms = {{"кучка", 1}};
  fixture.compressed = true;
  const std::string ifo = testing::WriteStarDict(dir_ / "dict", fixture);
  Result r = RunTool({"from-stardict", ifo, Path("out.dat")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(AsSet(Dump(Path("out.dat"))),
            AsSet({"HOUSE\tKUĆA", "HOME\tKUĆA", "DOG\tPAS", "HOUND\tPAS", "DOG\tKUČKA",
                   "HOUND\tKUČKA"}));
  // Three entries and one synonym make 4 articles. The pairs are 2 for кућа, 3 for пас, 1 for
  // мачка and again 3 for кучка, 9 in all.
  EXPECT_NE(r.out.find("4 articles (Serbian headwords), 9 translation pairs"), std::string::npos)
      << r.out;
  // "dog" stands twice in the article of пас, which is used for two headwords, hence 2 repeats.
  // With the one for мачка skipped, 9 - 2 - 1 = 6 pairs remain, as expected above.
  EXPECT_NE(r.out.find("2 repeated pairs left out, 1 skipped"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("U+200B"), std::string::npos) << r.err;

  // The headwords' language can be given.
  r = RunTool({"from-stardict", ifo, Path("out.dat"), "--headwords", "english", "--force"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Told that the headwords are English, the tool puts them in the first column, so the same
  // article now gives the pair the other way round.
  EXPECT_EQ(AsSet(Dump(Path("out.dat"))).count("KUĆA\tHOUSE"), 1u);
}

TEST_F(DictToolTest, FromStarDictFailsOnBrokenInputAndWritesNothing) {
  testing::StarDictFixture fixture;
  fixture.entries = {{"one", "jedan"}, {"two", "dva"}};
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas below must not capture anything; all they need is
    // the base path.
    void (*spoil)(const fs::path& base);
    const char* reason;
  };
  // An index entry is the word, a zero byte and two 4-byte numbers: 3 + 1 + 8 = 12 bytes, 24 for
  // both. Cut to 20, the second starts at byte 12 and lacks its end. The data is "jedandva", 8
  // bytes; cut to 5, nothing is left for "dva" at offset 5.
  const Case cases[] = {
      {"truncated idx", [](const fs::path& b) { fs::resize_file(b.string() + ".idx", 20); },
       "d.idx, byte 12 (entry 2): the index ends inside the entry"},
      {"offset past the end", [](const fs::path& b) { fs::resize_file(b.string() + ".dict", 5); },
       "d.idx, entry 2 ('two'): the article at offset 5, 3 bytes long, lies beyond the end"},
      {"wrong wordcount",
       [](const fs::path& b) {
         // The index size of 24 is right and the word count alone is wrong, so the error can only
         // come from comparing the count with the entries.
         WriteFile(b.string() + ".ifo",
                   "StarDict's dict ifo file\nversion=2.4.2\nwordcount=1\nidxfilesize=24\n"
                   "sametypesequence=m\n");
       },
       "d.ifo: wordcount is 1, but"},
      {"broken gzip",
       [](const fs::path& b) {
         // The plain file has to go, so that the compressed one is the only data the tool can
         // find.
         fs::remove(b.string() + ".dict");
         WriteFile(b.string() + ".dict.dz", testing::Gzip("jedandva").substr(0, 12));
       },
       "d.dict.dz: the compressed data ends too early"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The files are written afresh in each round, so the damage done by one case does not reach
    // the next.
    const std::string ifo = testing::WriteStarDict(dir_ / "d", fixture);
    c.spoil(dir_ / "d");
    const Result r = RunTool({"from-stardict", ifo, Path("out.dat")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.reason), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("nothing was written"), std::string::npos) << r.err;
    EXPECT_FALSE(fs::exists(Path("out.dat")));
    // Clears what the gzip case adds beside the plain files. In the other rounds there is no such
    // file, and fs::remove then just returns false.
    fs::remove(dir_ / "d.dict.dz");
  }
}

// --- the command line -------------------------------------------------------------------------

TEST_F(DictToolTest, CommandLineMistakesAreUsageErrors) {
  // A valid word list, so what is wrong in the from-tsv cases is the command line and not the
  // input.
  const std::string in = Write("in.tsv", "a\tb\n");
  const std::vector<std::vector<std::string>> mistakes = {
      {},
      {"frobnicate"},
      {"from-tsv", in},
      {"from-tsv", in, "a.dat", "b.dat"},
      {"from-tsv", in, "a.dat", "--width"},
      {"from-tsv", in, "a.dat", "--width", "0"},
      {"from-tsv", in, "a.dat", "--width", "12x"},
      {"from-tsv", in, "a.dat", "--encoding", "latin1"},
      {"from-tsv", in, "a.dat", "--force=yes"},
      {"from-stardict", "a.ifo"},
      {"from-stardict", "a.ifo", "a.dat", "--headwords", "french"},
      {"dump", in, "--bogus"},
      {"info", "--raw", in},
      {"merge", in},
      {"help", "frobnicate"},
  };
  for (const auto& args : mistakes) {
    const Result r = RunTool(args);
    // A status of 2 and not 1: a script can tell a mistyped command from one that ran and failed.
    // The message points to --help, and the standard output stays empty so that no redirected file
    // gets the error text.
    EXPECT_EQ(r.status, 2) << ::testing::PrintToString(args);
    EXPECT_NE(r.err.find("--help"), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty());
  }
  EXPECT_FALSE(fs::exists(Path("a.dat")));
}

TEST_F(DictToolTest, HelpExplainsTheToolAndEachCommand) {
  const Result general = RunTool({"--help"});
  EXPECT_EQ(general.status, 0);
  for (const char* command : {"from-tsv", "from-dictd", "empty", "dump", "info", "merge"}) {
    EXPECT_NE(general.out.find(command), std::string::npos) << command;
    const Result one = RunTool({command, "--help"});
    EXPECT_EQ(one.status, 0) << command;
    // rfind with position 0 can match only at the very start, so the help must begin with the
    // command's own name.
    EXPECT_EQ(one.out.rfind(std::string("zolvik-dict ") + command, 0), 0u) << one.out;
  }
}

TEST_F(DictToolTest, VersionIsOneLineOnTheStandardOutput) {
  for (const char* option : {"--version", "-V"}) {
    const Result r = RunTool({option});
    EXPECT_EQ(r.status, 0) << option;
    // The macro must be a string literal, since it is joined with its neighbours at compile time.
    // The comparison is exact: one line, and nothing after the line break.
    EXPECT_EQ(r.out, "zolvik-dict " ZOLVIK_VERSION "\n") << option;
    EXPECT_TRUE(r.err.empty()) << r.err;
  }
  // An extra argument is a usage error even beside an option that needs none.
  EXPECT_EQ(RunTool({"--version", "x"}).status, 2);
}

TEST_F(DictToolTest, MissingInputFilesFail) {
  const std::string missing = Path("missing.dat");
  const std::vector<std::vector<std::string>> commands = {
      {"from-tsv", Path("missing.tsv"), Path("out.dat")},
      {"empty", missing, Path("out.dat")},
      {"dump", missing},
      {"info", missing},
      {"merge", Path("source.dat"), missing},
  };
  for (const auto& args : commands) {
    const Result r = RunTool(args);
    EXPECT_EQ(r.status, 1) << args[0];
    EXPECT_NE(r.err.find("Cannot open file"), std::string::npos) << r.err;
  }
  EXPECT_FALSE(fs::exists(Path("out.dat")));
}

// The built program passes its arguments and exit status through.
TEST(DictToolProgramTest, ExitStatusOfTheProgram) {
  const char* tool = std::getenv("ZOLVIK_DICT");
  // The path of the program comes from the environment, so a run of the test binary by itself
  // skips this test instead of failing it.
  if (tool == nullptr) GTEST_SKIP() << "ZOLVIK_DICT is not set";
  const auto status = [&](const std::string& args) {
    // The single quotes keep a path with blanks in one piece. std::system gives a wait status, not
    // the exit code: a program that exits with 1 yields 1 only through WEXITSTATUS, and one ended
    // by a signal gives -1, which matches none of the values below.
    const int raw = std::system(("'" + std::string(tool) + "' " + args + " >/dev/null 2>&1").c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  };
  EXPECT_EQ(status("--help"), 0);
  EXPECT_EQ(status("info /nonexistent/x.dat"), 1);
  EXPECT_EQ(status("frobnicate"), 2);
}

}  // namespace
}  // namespace zolvik
