#ifndef ZOLVIK_TOOLS_ZOLVIK_DICT_CONVERT_COMMANDS_H_
#define ZOLVIK_TOOLS_ZOLVIK_DICT_CONVERT_COMMANDS_H_

#include <ostream>

#include "tools/zolvik_dict/command_line.h"

namespace zolvik::dict_tool {

// The commands that make a dictionary file from another format: from-tsv, from-dictd,
// from-stardict and from-apertium, as their help texts say. They throw zolvik::Error and UsageError.
int FromTsv(const CommandLine& line, std::ostream& out);
int FromDictd(const CommandLine& line, std::ostream& out, std::ostream& err);
int FromStarDict(const CommandLine& line, std::ostream& out, std::ostream& err);
int FromApertium(const CommandLine& line, std::ostream& out, std::ostream& err);

}  // namespace zolvik::dict_tool

#endif  // ZOLVIK_TOOLS_ZOLVIK_DICT_CONVERT_COMMANDS_H_
