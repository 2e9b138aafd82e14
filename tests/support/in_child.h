#ifndef ZOLVIK_TESTS_SUPPORT_IN_CHILD_H_
#define ZOLVIK_TESTS_SUPPORT_IN_CHILD_H_

#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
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

// Runs `task` in a child process held to the file permissions as any user is: a privileged one
// (root) first gives up the powers to write, search and change files and folders regardless of
// their permissions, so a folder without write permission refuses new files to it too. Returns
// what `task` returned, or a text saying what went wrong in the child.
inline std::string InChildBoundByPermissions(const std::function<std::string()>& task) {
  int pipe_ends[2];
  if (::pipe(pipe_ends) != 0) return "(no pipe)";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(pipe_ends[0]);
    std::string result;
    __user_cap_header_struct header = {_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3] = {};
    if (::syscall(SYS_capget, &header, data) != 0) {
      result = "(cannot read the capabilities)";
    } else {
      for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
        const unsigned bit = 1u << (capability % 32);
        data[capability / 32].effective &= ~bit;
        data[capability / 32].permitted &= ~bit;  // access() as root uses the permitted set
      }
      result = ::syscall(SYS_capset, &header, data) == 0 ? task() : "(cannot drop capabilities)";
    }
    const ssize_t written = ::write(pipe_ends[1], result.data(), result.size());
    ::_exit(written == static_cast<ssize_t>(result.size()) ? 0 : 1);
  }
  ::close(pipe_ends[1]);
  std::string result;
  char buffer[512];
  ssize_t got;
  while ((got = ::read(pipe_ends[0], buffer, sizeof buffer)) > 0) result.append(buffer, got);
  ::close(pipe_ends[0]);
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    return "(the child failed: " + result + ")";
  }
  return result;
}

// Makes a FIFO at `path`; true when it was made.
inline bool MakeFifo(const std::string& path) { return ::mkfifo(path.c_str(), 0600) == 0; }

}  // namespace zolvik::test_support

#endif  // ZOLVIK_TESTS_SUPPORT_IN_CHILD_H_
