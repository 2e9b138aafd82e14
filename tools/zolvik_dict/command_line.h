#ifndef ZOLVIK_TOOLS_ZOLVIK_DICT_COMMAND_LINE_H_
#define ZOLVIK_TOOLS_ZOLVIK_DICT_COMMAND_LINE_H_

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace zolvik::dict_tool {

// A command line the tool does not understand (exit status 2).
struct UsageError {
  std::string text;
  std::string command;  // "" for the tool as a whole
};

// The usage lines of all commands.
extern const char kUsage[];

// The help of the tool as a whole, and of each command by its name.
std::string GeneralHelp();
const std::map<std::string, std::string, std::less<>>& CommandHelp();

// A command with its arguments: the positional ones, the options with a value and the flags, as
// the command's form allows them (UsageError otherwise).
struct CommandLine {
  std::string command;
  std::vector<std::string> positional;
  std::map<std::string, std::string, std::less<>> values;
  std::set<std::string, std::less<>> flags;
  bool help = false;

  std::optional<std::string> value(std::string_view name) const {
    const auto it = values.find(name);
    if (it == values.end()) return std::nullopt;
    return it->second;
  }
  bool flag(std::string_view name) const { return flags.count(name) > 0; }
};

bool IsCommand(std::string_view name);
// `args` starts with a command name for which IsCommand holds.
CommandLine ParseCommandLine(const std::vector<std::string>& args);
// The value of --width: 1 to the widest field.
uint32_t ParseWidth(const std::string& text, const std::string& command);

}  // namespace zolvik::dict_tool

#endif  // ZOLVIK_TOOLS_ZOLVIK_DICT_COMMAND_LINE_H_
