#include "tools/zolvik_dict/file_text.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "core/errors.h"

namespace zolvik {

std::string ReadFileText(const std::string& path) {
  std::error_code ec;
  // An ifstream opens a folder without complaint on Linux and then fails to read it.
  if (std::filesystem::is_directory(path, ec)) throw Error("Cannot open file " + path);
  std::ifstream in(path, std::ios::binary);
  if (!in) throw Error("Cannot open file " + path);
  std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) throw Error("Cannot read file " + path);
  return content;
}

}  // namespace zolvik
