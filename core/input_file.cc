#include "core/input_file.h"

#include <algorithm>
#include <cerrno>
#include <string>

#include "core/errors.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace zolvik {

InputFile::InputFile(const std::string& path) : path_(path) {
  const Error cannot_open("Cannot open file " + path);
#ifdef _WIN32
  // Windows has no FIFOs that an open would wait on; the type is checked on the open handle.
  handle_ = _open(path.c_str(), _O_RDONLY | _O_BINARY);
  if (handle_ < 0) throw cannot_open;
  struct _stat64 status;
  if (_fstat64(handle_, &status) != 0 || (status.st_mode & _S_IFMT) != _S_IFREG) {
    _close(handle_);
    throw cannot_open;
  }
#else
  // Without O_NONBLOCK the open of a FIFO waits for a writer, possibly forever; the type is then
  // checked on what was opened, so nothing can be swapped in between.
  handle_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (handle_ < 0) throw cannot_open;
  struct stat status;
  if (::fstat(handle_, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(handle_);
    throw cannot_open;
  }
#endif
  size_ = static_cast<uint64_t>(status.st_size);
}

InputFile::~InputFile() {
#ifdef _WIN32
  _close(handle_);
#else
  ::close(handle_);
#endif
}

size_t InputFile::read(void* buffer, size_t n) {
  auto* out = static_cast<unsigned char*>(buffer);
  size_t done = 0;
  while (done < n) {
    // Pieces of at most 1 GiB: what every system's read accepts in one call.
    const size_t piece = std::min<size_t>(n - done, size_t{1} << 30);
#ifdef _WIN32
    const int got = _read(handle_, out + done, static_cast<unsigned>(piece));
#else
    const ssize_t got = ::read(handle_, out + done, piece);
#endif
    if (got < 0) {
      if (errno == EINTR) continue;
      throw Error("Cannot read file " + path_);
    }
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return done;
}

std::string ReadWholeFile(const std::string& path, uint64_t max_size, const std::string& what) {
  InputFile file(path);
  if (file.size() > max_size) {
    throw Error(path + " is too large for " + what + " (" + std::to_string(file.size()) +
                " bytes; at most " + std::to_string(max_size) + ")");
  }
  std::string bytes(static_cast<size_t>(file.size()), '\0');
  bytes.resize(file.read(bytes.data(), bytes.size()));
  // A file that grew since it was opened: read on, still within the bound.
  char buffer[4096];
  while (const size_t n = file.read(buffer, sizeof buffer)) {
    if (bytes.size() + n > max_size) {
      throw Error(path + " is too large for " + what + " (more than " +
                  std::to_string(max_size) + " bytes)");
    }
    bytes.append(buffer, n);
  }
  return bytes;
}

}  // namespace zolvik
