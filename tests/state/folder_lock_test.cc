#include "state/folder_lock.h"

#include <unistd.h>

#include <filesystem>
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
  EXPECT_TRUE(mine.acquire());
  OtherProcessHoldingLock later(dir_.string());
  EXPECT_FALSE(later.held());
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
  for (const char* name : {"zolvik.dat", "Other.dat", "Zolvik.dat.0123456789abcdef.tmp", ""}) {
    EXPECT_FALSE(IsLockedFileName(name)) << name;
  }
}

}  // namespace
}  // namespace zolvik
