#include "core/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/in_child.h"

namespace zolvik {
namespace {

namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  // The empty braces make the end-of-stream iterator. A file that cannot be opened reads as an
  // empty string, so a comparison with expected text fails instead of throwing.
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& path, const std::string& bytes) {
  // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
  // file before the caller goes on.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class AtomicFileTest : public ::testing::Test {
 protected:
  AtomicFileTest() {
    // Process id plus test name keeps tests that run at the same time apart; the removal below
    // clears what an earlier process with the same id may have left.
    dir_ = fs::temp_directory_path() /
           ("zolvik_atomic_" + std::to_string(::getpid()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  ~AtomicFileTest() override {
    std::error_code error;
    // A test may end while the folder is still write-protected, and its entries could not be
    // deleted then. The error_code overloads keep a failed cleanup from throwing out of the
    // destructor.
    fs::permissions(dir_, fs::perms::owner_all, error);
    fs::remove_all(dir_, error);
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  // Only the named files: no temporary file was left behind.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    // The listing is not recursive, so a subfolder counts as one name and its contents do not
    // show.
    for (const auto& item : fs::directory_iterator(dir_)) names.push_back(item.path().filename());
    // Directory order is unspecified. Sorting by bytes puts capitals first, hence "UserDB.dat"
    // before "shared" in the expected lists.
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path dir_;
};

TEST_F(AtomicFileTest, ReplacingThroughASymbolicLinkKeepsTheLink) {
  fs::create_directory(path("shared"));
  WriteBytes(path("shared/UserDB.dat"), "old");
  // A relative link target is resolved from the link's own folder, not from the working directory.
  fs::create_symlink("shared/UserDB.dat", path("UserDB.dat"));

  WriteFileAtomically(path("UserDB.dat"), "new");
  EXPECT_TRUE(fs::is_symlink(path("UserDB.dat")));
  EXPECT_EQ(ReadBytes(path("shared/UserDB.dat")), "new");
  EXPECT_EQ(Names(), (std::vector<std::string>{"UserDB.dat", "shared"}));

  // A dangling link names the file to make.
  fs::create_symlink("shared/made.dat", path("made.dat"));
  WriteFileAtomically(path("made.dat"), "made");
  EXPECT_TRUE(fs::is_symlink(path("made.dat")));
  EXPECT_EQ(ReadBytes(path("shared/made.dat")), "made");
}

TEST_F(AtomicFileTest, ReplacementKeepsPermissionBits) {
  // The modes are 0600, 0660 and 0200. A common umask of 022 would strip group write from a newly
  // created file, so 0660 shows that the bits are set explicitly; 0200 shows that the old file
  // need not be readable.
  for (const fs::perms mode : {fs::perms::owner_read | fs::perms::owner_write,
                               fs::perms::owner_read | fs::perms::owner_write |
                                   fs::perms::group_read | fs::perms::group_write,
                               fs::perms::owner_write}) {
    WriteBytes(path("Zolvik.ini"), "old");
    fs::permissions(path("Zolvik.ini"), mode);
    WriteFileAtomically(path("Zolvik.ini"), "new");
    EXPECT_EQ(fs::status(path("Zolvik.ini")).permissions(), mode);
    // The mode is checked first, because this line changes it: without it, an unprivileged run
    // could not read the 0200 file back.
    fs::permissions(path("Zolvik.ini"), fs::perms::owner_all);
    EXPECT_EQ(ReadBytes(path("Zolvik.ini")), "new");
  }
}

TEST_F(AtomicFileTest, ReplacementKeepsOwnerAndGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "only a privileged process can give a file away";
  WriteBytes(path("UserDB.dat"), "old");
  ASSERT_EQ(::chown(path("UserDB.dat").c_str(), 4321, 8765), 0);
  WriteFileAtomically(path("UserDB.dat"), "new");
  struct stat status;
  ASSERT_EQ(::stat(path("UserDB.dat").c_str(), &status), 0);
  EXPECT_EQ(status.st_uid, 4321u);
  EXPECT_EQ(status.st_gid, 8765u);
}

TEST_F(AtomicFileTest, RefusalsSayWhy) {
  WriteBytes(path("Zolvik.dat"), "old");
  // A rename needs write permission on the folder, not on the file it replaces, so the read-only
  // mode alone would not stop the save.
  fs::permissions(path("Zolvik.dat"), fs::perms::owner_read | fs::perms::group_read);
  fs::create_directory(path("folder"));
  struct Case {
    std::string target;
    std::string reason;
  };
  const Case cases[] = {
      {path("Zolvik.dat"), "the file is read-only"},
      {path("folder"), "a folder has that name"},
      {path("missing/Zolvik.dat"), "the folder does not exist"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    try {
      WriteFileAtomically(c.target, "new");
      // This records a failure without leaving the loop, so the remaining targets are still tried.
      ADD_FAILURE() << "no error";
    } catch (const FileCreateError& error) {
      EXPECT_EQ(std::string(error.what()), "Cannot create file " + c.target);
      EXPECT_EQ(error.reason(), c.reason);
    }
  }
  EXPECT_EQ(ReadBytes(path("Zolvik.dat")), "old");
  // "missing" must not appear either: a refused save does not create the absent folder.
  EXPECT_EQ(Names(), (std::vector<std::string>{"Zolvik.dat", "folder"}));
}

TEST_F(AtomicFileTest, FolderWithoutNewFilesIsNamedAsTheReason) {
  WriteBytes(path("Zolvik.ini"), "old");
  // Mode 0500 lets the folder be listed and its files opened, but no entry can be added or renamed
  // in it.
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
  // Held to the permissions even when the tests run as root.
  const std::string reason = test_support::InChildBoundByPermissions([this]() -> std::string {
    try {
      WriteFileAtomically(path("Zolvik.ini"), "new");
      return "no error";
    } catch (const FileCreateError& error) {
      return error.reason();
    }
  });
  EXPECT_NE(reason.find("the folder allows no new files"), std::string::npos) << reason;
  fs::permissions(dir_, fs::perms::owner_all);
  EXPECT_EQ(ReadBytes(path("Zolvik.ini")), "old");
  EXPECT_EQ(Names(), std::vector<std::string>{"Zolvik.ini"});
}

// In a folder others may write, a link is followed only when it belongs to this user or to root;
// one planted by another user would have the save replace whatever it points at.
TEST_F(AtomicFileTest, OnlyLinksOfThisUserOrOfRootAreFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "only a privileged process can make another user's link";
  fs::create_directory(path("private"));
  WriteBytes(path("private/thesis.txt"), "my thesis");
  fs::create_symlink(path("private/thesis.txt"), path("Zolvik.dat"));
  ASSERT_EQ(::lchown(path("Zolvik.dat").c_str(), 4321, 4321), 0);
  try {
    WriteFileAtomically(path("Zolvik.dat"), "dictionary");
    ADD_FAILURE() << "another user's link was followed";
  } catch (const FileCreateError& error) {
    EXPECT_NE(error.reason().find("link made by another user"), std::string::npos) << error.reason();
  }
  EXPECT_EQ(ReadBytes(path("private/thesis.txt")), "my thesis");
  EXPECT_TRUE(fs::is_symlink(path("Zolvik.dat")));

  // The same link made by this user is followed, as before.
  ASSERT_EQ(::lchown(path("Zolvik.dat").c_str(), ::geteuid(), ::getegid()), 0);
  WriteFileAtomically(path("Zolvik.dat"), "dictionary");
  EXPECT_EQ(ReadBytes(path("private/thesis.txt")), "dictionary");
}

// Another user's file that all may read but only its owner write is not this user's to replace,
// whatever write bit it carries.
TEST_F(AtomicFileTest, AFileThisUserMayNotWriteIsLeftWithItsOwner) {
  if (::geteuid() != 0) GTEST_SKIP() << "only a privileged process can give a file away";
  WriteBytes(path("UserDB.dat"), "old");
  ASSERT_EQ(::chown(path("UserDB.dat").c_str(), 4321, 4321), 0);
  fs::permissions(path("UserDB.dat"), fs::perms::owner_read | fs::perms::owner_write |
                                          fs::perms::group_read | fs::perms::others_read);
  struct stat before;
  ASSERT_EQ(::stat(path("UserDB.dat").c_str(), &before), 0);
  const std::string reason = test_support::InChildBoundByPermissions([this]() -> std::string {
    try {
      WriteFileAtomically(path("UserDB.dat"), "new");
      return "no error";
    } catch (const FileCreateError& error) {
      return error.reason();
    }
  });
  EXPECT_EQ(reason, "the file is read-only");
  struct stat after;
  ASSERT_EQ(::stat(path("UserDB.dat").c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_uid, 4321u);
  EXPECT_EQ(ReadBytes(path("UserDB.dat")), "old");
}

// A file read at the start is written back only while its name still refers to it: whatever was
// put in its place since (a link, a file of someone else's) is left alone and named as the reason.
TEST_F(AtomicFileTest, AFileSwappedSinceItWasReadIsNotReplaced) {
  struct Case {
    const char* name;
    void (*swap)(const fs::path& file, const fs::path& other);
  };
  const Case cases[] = {
      {"another file renamed over it", [](const fs::path& f, const fs::path& o) { fs::rename(o, f); }},
      {"a link of this user", [](const fs::path& f, const fs::path& o) {
         fs::remove(f);
         fs::create_symlink(o, f);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = path("Zolvik.dat");
    const fs::path other = path("notes.txt");
    fs::remove(file);
    WriteBytes(file, "dictionary");
    const ExpectedFileIdentity expected(file.string(), CurrentFileIdentity(file.string()));
    WriteBytes(other, "notes");
    c.swap(file, other);
    try {
      WriteFileAtomically(file.string(), "saved again");
      ADD_FAILURE() << "the swapped file was replaced";
    } catch (const FileCreateError& error) {
      EXPECT_NE(error.reason().find("another file has been put in its place"), std::string::npos)
          << error.reason();
    }
    EXPECT_EQ(ReadBytes(file), "notes");
    fs::remove(other);
  }
  // Once the expectation is gone, the name is written as any other.
  WriteFileAtomically(path("Zolvik.dat"), "saved");
  EXPECT_EQ(ReadBytes(path("Zolvik.dat")), "saved");
}

// The rename lives in the folder's entry: unless the folder is flushed after it, a power cut can
// bring the old file back although the save returned.
TEST_F(AtomicFileTest, FolderIsFlushedToDiskAfterTheRename) {
  fs::create_directory(path("shared"));
  WriteBytes(path("shared/UserDB.dat"), "old");
  fs::create_symlink("shared/UserDB.dat", path("UserDB.dat"));
  WriteBytes(path("Zolvik.ini"), "old");
  struct Case {
    std::string target;
    fs::path folder;  // the folder of the file behind any link
    fs::path file;
  };
  const Case cases[] = {
      {path("Zolvik.ini"), dir_, path("Zolvik.ini")},
      {path("UserDB.dat"), path("shared"), path("shared/UserDB.dat")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    struct stat folder;
    ASSERT_EQ(::stat(c.folder.c_str(), &folder), 0);
    // Each flush as it happens: a file's, or the folder's with what the target held by then.
    std::vector<std::string> flushes;
    // The callback holds references to locals of this loop pass, so it has to be unset before they
    // go out of scope.
    WatchFlushesToDisk([&](int descriptor) {
      struct stat flushed;
      if (::fstat(descriptor, &flushed) != 0) {
        flushes.push_back("?");
      } else if (S_ISDIR(flushed.st_mode)) {
        // Device and inode together identify the folder whatever path it was opened by.
        const bool ours = flushed.st_dev == folder.st_dev && flushed.st_ino == folder.st_ino;
        // Reading the target during the flush reveals the order: a folder flushed before the
        // rename would be logged as "folder, file holds old".
        flushes.push_back((ours ? "folder, file holds " : "another folder, file holds ") +
                          ReadBytes(c.file));
      } else {
        flushes.push_back("file");
      }
    });
    WriteFileAtomically(c.target, "new");
    WatchFlushesToDisk(nullptr);
    EXPECT_EQ(flushes, (std::vector<std::string>{"file", "folder, file holds new"}));
  }
}

TEST(FileFailureReasonTest, CommonFailuresInPlainWords) {
  // The error number is passed in, so no full or failing disk is needed.
  EXPECT_EQ(FileFailureReason(EACCES), "permission denied");
  EXPECT_EQ(FileFailureReason(ENOSPC), "the disk is full");
  EXPECT_EQ(FileFailureReason(EROFS), "the file system is read-only");
  EXPECT_EQ(FileFailureReason(EIO), "input/output error");
}

TEST_F(AtomicFileTest, OnlyOurOwnStaleTemporaryFilesAreRemoved) {
  struct Case {
    const char* name;
    bool ours;
  };
  // The middle part must be exactly sixteen digits: the entries with fifteen and seventeen are
  // refused, as is anything before the name or after ".tmp".
  const Case cases[] = {
      {"Zolvik.dat.0123456789abcdef.tmp", true},
      {"UserDB.dat.fedcba9876543210.tmp", true},
      {"Zolvik.dat.0123456789ABCDEF.tmp", false},  // we write small digits only
      {"Zolvik.dat.0123456789abcde.tmp", false},
      {"Zolvik.dat.0123456789abcdefa.tmp", false},
      {"Other.dat.0123456789abcdef.tmp", false},
      {"Zolvik.dat.0123456789abcdef.tmp.bak", false},
      {"xZolvik.dat.0123456789abcdef.tmp", false},
      {"Zolvik.dat", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(IsTemporaryFileOf(c.name, "Zolvik.dat") || IsTemporaryFileOf(c.name, "UserDB.dat"),
              c.ours)
        << c.name;
    // The same names become real files, so the deletion below is held to the same table as the
    // name check.
    WriteBytes(path(c.name), "x");
  }
  fs::create_directory(path("Zolvik.dat.aaaaaaaaaaaaaaaa.tmp"));  // not a file of ours either

  // Two is the number of entries marked as ours; the folder made above has a matching name but is
  // neither counted nor removed.
  EXPECT_EQ(RemoveStaleTemporaryFiles(dir_.string(), {"Zolvik.dat", "UserDB.dat"}), 2);
  for (const Case& c : cases) EXPECT_EQ(fs::exists(path(c.name)), !c.ours) << c.name;
  EXPECT_TRUE(fs::is_directory(path("Zolvik.dat.aaaaaaaaaaaaaaaa.tmp")));
}

// A temporary file another process is writing right now (its writer holds a lock on it) is not
// stale, whoever looks: the program at its start, or the tool's next run in a folder it does not
// lock.
TEST_F(AtomicFileTest, ATemporaryFileStillBeingWrittenIsNotRemoved) {
  const std::string name = path("Zolvik.dat.0123456789abcdef.tmp");
  WriteBytes(name, "being written");
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t writer = ::fork();
  if (writer == 0) {
    const int fd = ::open(name.c_str(), O_RDWR);
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    const char done = ::fcntl(fd, F_SETLK, &lock) == 0 ? 'y' : 'n';
    [[maybe_unused]] const ssize_t written = ::write(ready[1], &done, 1);
    ::pause();
    ::_exit(0);
  }
  char done = 0;
  ASSERT_EQ(::read(ready[0], &done, 1), 1);
  ASSERT_EQ(done, 'y');
  EXPECT_EQ(RemoveStaleTemporaryFiles(dir_.string(), {"Zolvik.dat"}), 0);
  EXPECT_TRUE(fs::exists(name));
  ::kill(writer, SIGKILL);
  ::waitpid(writer, nullptr, 0);
  ::close(ready[0]);
  ::close(ready[1]);
  EXPECT_EQ(RemoveStaleTemporaryFiles(dir_.string(), {"Zolvik.dat"}), 1);  // its writer is gone
}

}  // namespace
}  // namespace zolvik
