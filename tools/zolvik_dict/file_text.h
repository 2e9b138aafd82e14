#ifndef ZOLVIK_TOOLS_FILE_TEXT_H_
#define ZOLVIK_TOOLS_FILE_TEXT_H_

#include <string>

namespace zolvik {

// The whole content of a file, byte for byte. Throws zolvik::Error("Cannot open file <path>") when
// the file cannot be opened (or is a folder) and "Cannot read file <path>" when reading fails.
std::string ReadFileText(const std::string& path);

}  // namespace zolvik

#endif  // ZOLVIK_TOOLS_FILE_TEXT_H_
