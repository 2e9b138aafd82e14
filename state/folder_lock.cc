#include "state/folder_lock.h"

#include <utility>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#endif

namespace zolvik {

namespace {
constexpr char kLockFileName[] = "Zolvik.lock";
}  // namespace

bool IsLockedFileName(std::string_view file_name) {
  return file_name == "Zolvik.dat" || file_name == "UserDB.dat" || file_name == "Zolvik.ini" ||
         file_name == "Zolvik.jnl";
}

FolderLock::FolderLock(std::string folder)
    : folder_(folder.empty() ? std::string(".") : std::move(folder)) {}

#ifndef _WIN32

FolderLock::~FolderLock() {
  if (fd_ >= 0) ::close(fd_);  // closing drops the lock
}

bool FolderLock::acquire() {
  if (fd_ >= 0) return true;
  holder_ = 0;
  std::string path = folder_;
  path.append("/").append(kLockFileName);
  // A copy that ends cleanly removes the file it locked: one opened before that removal and
  // locked after it would be a lock nobody else sees, so the file locked must be the one named.
  for (int attempt = 0; attempt < 16; ++attempt) {
    // Never through a link: one planted in a shared folder would have the lock file's text
    // written into whatever it points at. A link, like a folder without a lock file, takes no
    // lock, and the files beside it are refused by the same rule.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return true;  // a folder without a lock file lets nothing be replaced
    // A whole-file write lock; fcntl rather than flock, because fcntl can tell who holds it.
    struct flock lock = {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    if (::fcntl(fd, F_SETLK, &lock) != 0) {
      struct flock probe = {};
      probe.l_type = F_WRLCK;
      probe.l_whence = SEEK_SET;
      if (::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK) holder_ = probe.l_pid;
      ::close(fd);
      return false;
    }
    struct stat locked = {}, named = {};
    if (::fstat(fd, &locked) != 0 || ::lstat(path.c_str(), &named) != 0 ||
        locked.st_dev != named.st_dev || locked.st_ino != named.st_ino) {
      ::close(fd);  // removed by the holder that just ended: the next one is made anew
      continue;
    }
    // The holder's id in the file too, for a person who looks; only into a file of this user's
    // own with no other name, which can be nobody else's data.
    const std::string pid = std::to_string(::getpid()) + "\n";
    if (S_ISREG(locked.st_mode) && locked.st_nlink == 1 && locked.st_uid == ::geteuid() &&
        ::ftruncate(fd, 0) == 0) {
      [[maybe_unused]] const ssize_t written = ::pwrite(fd, pid.data(), pid.size(), 0);
    }
    fd_ = fd;
    return true;
  }
  return false;
}

void FolderLock::releaseAndRemove() {
  if (fd_ < 0) return;
  std::string path = folder_;
  path.append("/").append(kLockFileName);
  ::unlink(path.c_str());
  ::close(fd_);
  fd_ = -1;
}

#else

FolderLock::~FolderLock() = default;
bool FolderLock::acquire() { return true; }
void FolderLock::releaseAndRemove() {}

#endif

}  // namespace zolvik
