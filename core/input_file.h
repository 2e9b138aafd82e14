#ifndef ZOLVIK_CORE_INPUT_FILE_H_
#define ZOLVIK_CORE_INPUT_FILE_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace zolvik {

// A regular file open for reading. Whatever else stands at the path (a folder, a FIFO, a device
// such as /dev/zero, a socket, or a link to one of them) is refused before anything waits on it or
// reads from it, so a data file's name can neither stop the program nor fill its memory. Every
// reader of the program's and the tool's files opens them here and bounds what it reads by the
// size and by what its format can hold.
class InputFile {
 public:
  // Throws Error("Cannot open file <path>") unless the path names a regular file that opens.
  explicit InputFile(const std::string& path);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  const std::string& path() const { return path_; }
  // The file's size when it was opened.
  uint64_t size() const { return size_; }
  // Reads up to `n` bytes; fewer only at the end of the file. Throws Error("Cannot read file
  // <path>") when the system reports a failure.
  size_t read(void* buffer, size_t n);

 private:
  std::string path_;
  int handle_ = -1;
  uint64_t size_ = 0;
};

// The whole of a regular file of at most `max_size` bytes. A larger one is refused before it is
// read: Error("<path> is too large for <what> (<size> bytes; at most <max_size>)"). Other
// failures as InputFile says.
std::string ReadWholeFile(const std::string& path, uint64_t max_size, const std::string& what);

}  // namespace zolvik

#endif  // ZOLVIK_CORE_INPUT_FILE_H_
