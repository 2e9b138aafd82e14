/*
 * A FolderLock gives one process at a time the use of a folder by way of the file Zolvik.lock in
 * it, which carries the holder's process id. The tests set it against a second process from
 * OtherProcessHoldingLock and check that the refused side learns the holder's id and that the lock
 * can be taken again after release. Others check that taking the lock leaves a file behind a
 * planted link unchanged, and which names IsLockedFileName accepts.
 */
#include "state/folder_lock.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/lock_holder.h"

namespace zolvik {
namespace {

namespace fs = std::filesystem;

class FolderLockTest : public ::testing::Test {
 protected:
  FolderLockTest() {
    dir_ = fs::temp_directory_path() / ("zolvik_lock_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_ / "other");
  }
  ~FolderLockTest() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(FolderLockTest, OneHolderPerFolderAndTheOtherIsNamed) {
  OtherProcessHoldingLock other(dir_.string());
  ASSERT_TRUE(other.held());
  FolderLock mine(dir_.string());
  EXPECT_FALSE(mine.acquire());
  EXPECT_EQ(mine.holder(), other.pid());
  EXPECT_TRUE(FolderLock((dir_ / "other").string()).acquire());  // another folder is free

  // The lock goes with its holder, however that ends.
  other.release();
  // The same object that was refused above tries again: a failed acquire leaves it fit for use.
  EXPECT_TRUE(mine.acquire());
  OtherProcessHoldingLock later(dir_.string());
  EXPECT_FALSE(later.held());
}

// A lock file planted as a link or as a second name of one of the user's files must not have the
// process id written over that file.
TEST_F(FolderLockTest, TheLockNeverWritesThroughAnotherName) {
  const std::string kept = "the user's own notes\n";
  struct Case {
    const char* name;
    void (*plant)(const fs::path& target, const fs::path& lock);
  };
  const Case cases[] = {
      {"symbolic link", [](const fs::path& t, const fs::path& l) { fs::create_symlink(t, l); }},
      {"dangling link", [](const fs::path& t, const fs::path& l) {
         fs::remove(t);
         fs::create_symlink(t, l);
       }},
      {"hard link", [](const fs::path& t, const fs::path& l) { fs::create_hard_link(t, l); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path target = dir_ / "other" / "notes.txt";
    const fs::path lock = dir_ / "Zolvik.lock";
    // Removes the link itself, not what it points to, so that the next case can plant its own.
    fs::remove(lock);
    { std::ofstream(target, std::ios::binary) << kept; }
    c.plant(target, lock);
    // Whether the lock is granted is left open here; what counts is the target file. The temporary
    // object is gone at the end of the statement, before the check.
    FolderLock(dir_.string()).acquire();
    if (std::string(c.name) == "dangling link") {
      EXPECT_FALSE(fs::exists(target)) << "a file was made behind the link";
    } else {
      std::ifstream in(target, std::ios::binary);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), kept);
    }
  }
}

TEST_F(FolderLockTest, ACleanEndRemovesTheLockFileAndTheLockGoesOnWorking) {
  const fs::path file = dir_ / "Zolvik.lock";
  FolderLock mine(dir_.string());
  ASSERT_TRUE(mine.acquire());
  ASSERT_TRUE(fs::exists(file));
  mine.releaseAndRemove();
  EXPECT_FALSE(fs::exists(file));

  // The next copy makes the file again and keeps the others out, this one included.
  OtherProcessHoldingLock next(dir_.string());
  ASSERT_TRUE(next.held());
  EXPECT_TRUE(fs::exists(file));
  FolderLock again(dir_.string());
  EXPECT_FALSE(again.acquire());
  EXPECT_EQ(again.holder(), next.pid());
}

TEST(FolderLockNames, TheProgramsFilesAreCovered) {
  for (const char* name : {"Zolvik.dat", "UserDB.dat", "Zolvik.ini", "Zolvik.jnl"}) {
    EXPECT_TRUE(IsLockedFileName(name)) << name;
  }
  // The match is exact: another letter case, or a known name with more after it, is not covered.
  for (const char* name : {"zolvik.dat", "Other.dat", "Zolvik.dat.0123456789abcdef.tmp", ""}) {
    EXPECT_FALSE(IsLockedFileName(name)) << name;
  }
}

}  // namespace
}  // namespace zolvik
