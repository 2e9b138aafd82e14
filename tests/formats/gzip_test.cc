/*
 * Checks that ReadRangesOfPlainOrGzip finds the same bytes in a plain file and in its gzip form,
 * and that it throws on damaged gzip data. The tests write their files under different base names,
 * and for each base name only one of the two paths passed to the reader exists.
 */
#include "formats/gzip.h"

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/errors.h"
#include "tests/formats/dictionary_fixtures.h"

namespace zolvik {
namespace {

namespace fs = std::filesystem;

// Gives each test an empty directory named after the process and the test, so that runs side by
// side do not share files. Clearing it first removes what a broken-off run may have left.
class GzipRangesTest : public ::testing::Test {
 protected:
  GzipRangesTest() {
    dir_ = fs::temp_directory_path() /
           ("zolvik_gzip_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  ~GzipRangesTest() override { fs::remove_all(dir_); }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  fs::path dir_;
};

// The ranges a reader asks for, in any order, overlapping, empty or past the end, come back as the
// bytes of the content there, the same from the plain file and from the compressed one.
TEST_F(GzipRangesTest, RangesReadTheSameFromPlainAndCompressedData) {
  std::string content;
  // Neighbouring bytes are 7 letters apart and the pattern repeats after 26, so a read shifted by
  // anything but a multiple of 26 shows wrong letters.
  for (int i = 0; i < 200000; ++i) content += static_cast<char>('a' + (i * 7) % 26);
  struct Case {
    const char* name;
    std::vector<ByteRange> ranges;
  };
  // The ranges at 65530 and 131070 cross the 64 KiB and 128 KiB marks, and 199990 plus 10 ends
  // exactly at the last byte.
  const Case cases[] = {
      {"one at the start", {{0, 10}}},
      {"out of order and overlapping", {{150000, 30}, {5, 100}, {50, 100}, {149990, 20}}},
      {"one inside another", {{1000, 500}, {1100, 10}}},
      {"touching", {{10, 10}, {20, 10}}},
      {"across pieces of the stream", {{65530, 20}, {131070, 100}}},
      {"empty ones only", {{0, 0}, {0, 0}}},
      {"empty one inside", {{300, 0}, {100, 300}}},
      {"to the very end", {{199990, 10}}},
  };
  testing::WriteFile(Path("d.dict"), content);
  testing::WriteFile(Path("z.dict.dz"), testing::Gzip(content));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const char* base : {"d", "z"}) {
      SCOPED_TRACE(base);
      const RangesRead read = ReadRangesOfPlainOrGzip(Path(base) + ".dict", Path(base) + ".dict.dz",
                                                      c.ranges, 1 << 30, "data");
      for (const ByteRange& r : c.ranges) {
        const std::optional<std::string_view> text = read.find(r);
        ASSERT_TRUE(text.has_value()) << r.offset << "+" << r.length;
        EXPECT_EQ(*text, content.substr(r.offset, r.length));
      }
    }
  }
  // A range past the end is not there; the size says how far the content went.
  for (const char* base : {"d", "z"}) {
    // The second range would end at 200005, 5 bytes too far. It is missing as a whole, not
    // shortened, while the good range of the same call is still served.
    const RangesRead read = ReadRangesOfPlainOrGzip(Path(base) + ".dict", Path(base) + ".dict.dz",
                                                    {{10, 5}, {199995, 10}}, 1 << 30, "data");
    EXPECT_EQ(read.content_size, content.size());
    EXPECT_EQ(read.find({10, 5}), std::optional<std::string_view>(content.substr(10, 5)));
    EXPECT_FALSE(read.find({199995, 10}).has_value());
    // This range was not among those asked for and starts past the end, so even with length 0 it
    // is not found.
    EXPECT_FALSE(read.find({300000, 0}).has_value());
  }
}

TEST_F(GzipRangesTest, DataThatIsNotGzipOrEndsEarlyIsRefused) {
  const std::string whole = testing::Gzip(std::string(100000, 'x'));
  testing::WriteFile(Path("bad.dict.dz"), "not gzip at all");
  testing::WriteFile(Path("cut.dict.dz"), whole.substr(0, whole.size() / 2));
  for (const char* base : {"bad", "cut"}) {
    SCOPED_TRACE(base);
    // The range covers the full 100000 bytes, so the reader cannot satisfy it from the first half
    // of the stream and has to run into the cut.
    EXPECT_THROW(ReadRangesOfPlainOrGzip(Path(base) + ".dict", Path(base) + ".dict.dz",
                                         {{0, 100000}}, 1 << 30, "data"),
                 Error);
  }
}

}  // namespace
}  // namespace zolvik
