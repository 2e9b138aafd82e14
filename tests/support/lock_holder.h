#ifndef ZOLVIK_TESTS_SUPPORT_LOCK_HOLDER_H_
#define ZOLVIK_TESTS_SUPPORT_LOCK_HOLDER_H_

#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "state/folder_lock.h"

namespace zolvik {

// Another process holding the folder lock of `folder` until this object goes: a lock taken in the
// test's own process would not keep the test itself out. The child tells when it holds the lock and
// ends (dropping it) when the pipe closes.
class OtherProcessHoldingLock {
 public:
  explicit OtherProcessHoldingLock(const std::string& folder) {
    int ready[2], release[2];
    if (::pipe(ready) != 0 || ::pipe(release) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      ::close(release[1]);
      FolderLock lock(folder);
      const char held = lock.acquire() ? 1 : 0;
      [[maybe_unused]] const ssize_t told = ::write(ready[1], &held, 1);
      char byte;
      while (::read(release[0], &byte, 1) > 0) {
      }
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(release[0]);
    release_ = release[1];
    char held = 0;
    held_ = ::read(ready[0], &held, 1) == 1 && held == 1;
    ::close(ready[0]);
  }
  ~OtherProcessHoldingLock() { release(); }
  OtherProcessHoldingLock(const OtherProcessHoldingLock&) = delete;
  OtherProcessHoldingLock& operator=(const OtherProcessHoldingLock&) = delete;

  bool held() const { return held_; }
  long pid() const { return pid_; }
  void release() {
    if (release_ < 0) return;
    ::close(release_);
    release_ = -1;
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }

 private:
  pid_t pid_ = -1;
  int release_ = -1;
  bool held_ = false;
};

}  // namespace zolvik

#endif  // ZOLVIK_TESTS_SUPPORT_LOCK_HOLDER_H_
