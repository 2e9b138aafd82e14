#ifndef ZOLVIK_TESTS_SUPPORT_IN_CHILD_H_
#define ZOLVIK_TESTS_SUPPORT_IN_CHILD_H_

#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace zolvik::test_support {

// Runs `check` in a child process that is ended after `seconds`, so that an operation that would
// wait forever (the open of a FIFO without a writer) fails the test instead of hanging it. True
// when `check` returned true in time.
inline bool TrueInChildWithin(unsigned seconds, const std::function<bool()>& check) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::alarm(seconds);
    ::_exit(check() ? 0 : 1);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Makes a FIFO at `path`; true when it was made.
inline bool MakeFifo(const std::string& path) { return ::mkfifo(path.c_str(), 0600) == 0; }

}  // namespace zolvik::test_support

#endif  // ZOLVIK_TESTS_SUPPORT_IN_CHILD_H_
