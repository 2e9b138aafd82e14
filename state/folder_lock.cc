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
  // Never through a link: one planted in a shared folder would have the lock file's text written
  // into whatever it points at. A link, like a folder without a lock file, takes no lock, and the
  // files beside it are refused by the same rule.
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
  // The holder's id in the file too, for a person who looks; only into a file of this user's own
  // with no other name, which can be nobody else's data.
  const std::string pid = std::to_string(::getpid()) + "\n";
  struct stat status;
  if (::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_nlink == 1 &&
      status.st_uid == ::geteuid() && ::ftruncate(fd, 0) == 0) {
    [[maybe_unused]] const ssize_t written = ::pwrite(fd, pid.data(), pid.size(), 0);
  }
  fd_ = fd;
  return true;
}

#else

FolderLock::~FolderLock() = default;
bool FolderLock::acquire() { return true; }

#endif

}  // namespace zolvik
