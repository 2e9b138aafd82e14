/*
 * Checks a bounded whole-file reader against real files in a folder made fresh for each test.
 * Where a read should succeed, its content is compared directly; where it should be refused,
 * ErrorOf turns the thrown Error into text. Reads that could block or go on without end run in a
 * child process with a time limit.
 */
#include "core/input_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/errors.h"
#include "tests/support/in_child.h"

namespace zolvik {
namespace {

namespace fs = std::filesystem;

class InputFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("zolvik-input-file-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A folder left behind by an earlier process with the same id would make create_symlink fail.
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::string Put(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
    return (dir_ / name).string();
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  fs::path dir_;
};

// Gives "(read)" when nothing is thrown, so an unexpected success shows up as a mismatch of texts.
std::string ErrorOf(const std::string& path, uint64_t max_size) {
  try {
    ReadWholeFile(path, max_size, "a test file");
  } catch (const Error& e) {
    return e.what();
  }
  return "(read)";
}

TEST_F(InputFileTest, ReadsARegularFileWithinItsBound) {
  const std::string path = Put("a.txt", "12345");
  // The bound is inclusive: 5 bytes pass at 5, and below, an empty file passes at 0.
  EXPECT_EQ(ReadWholeFile(path, 5, "a test file"), "12345");
  fs::create_symlink(path, Path("link"));
  EXPECT_EQ(ReadWholeFile(Path("link"), 5, "a test file"), "12345");
  EXPECT_EQ(ReadWholeFile(Put("empty", ""), 0, "a test file"), "");
}

TEST_F(InputFileTest, RefusesAFileLargerThanTheBoundBeforeReadingIt) {
  const std::string path = Put("a.txt", "123456");
  EXPECT_EQ(ErrorOf(path, 5), path + " is too large for a test file (6 bytes; at most 5)");
  // A sparse file of 64 GiB costs nothing on disk, and reading it would take all memory.
  const std::string sparse = Put("sparse", "");
  fs::resize_file(sparse, uint64_t{64} << 30);
  EXPECT_EQ(ErrorOf(sparse, 1 << 20),
            sparse + " is too large for a test file (68719476736 bytes; at most 1048576)");
}

TEST_F(InputFileTest, RefusesEverythingButARegularFileWithoutWaiting) {
  ASSERT_TRUE(test_support::MakeFifo(Path("fifo")));
  fs::create_symlink("/dev/zero", Path("zero-link"));
  fs::create_symlink(Path("fifo"), Path("fifo-link"));
  fs::create_directories(Path("folder"));
  for (const std::string& path :
       {Path("missing"), Path("folder"), std::string("/dev/zero"), Path("zero-link"),
        Path("fifo"), Path("fifo-link")}) {
    SCOPED_TRACE(path);
    // In a child: without the check, a FIFO's open waits for a writer forever and /dev/zero reads
    // until memory runs out.
    EXPECT_TRUE(test_support::TrueInChildWithin(20, [&] {
      // The expected text is the open error, not the size error, so the refusal must come from the
      // kind of file.
      return ErrorOf(path, uint64_t{1} << 40) == "Cannot open file " + path;
    }));
  }
}

}  // namespace
}  // namespace zolvik
