#ifndef ZOLVIK_TOOLS_DICT_TOOL_H_
#define ZOLVIK_TOOLS_DICT_TOOL_H_

#include <ostream>
#include <string>
#include <vector>

namespace zolvik {

// Exit statuses of the dictionary file tool.
inline constexpr int kDictToolOk = 0;
inline constexpr int kDictToolFailure = 1;  // bad input, a file that cannot be read or written
inline constexpr int kDictToolUsage = 2;    // a command line the tool does not understand

// The dictionary file tool `zolvik-dict`: makes dictionary files from tab-separated text, dictd
// and StarDict dictionaries, makes an empty file with the fields of another, shows a file's
// entries and summary, and merges one file into another with the program's own import. `args`
// are the command-line arguments after the program's name. Results go to `out`, messages and
// errors to `err`. A file is written only when the whole command succeeded, in one atomic step, and an
// existing output file is replaced only with --force.
int RunDictTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

}  // namespace zolvik

#endif  // ZOLVIK_TOOLS_DICT_TOOL_H_
