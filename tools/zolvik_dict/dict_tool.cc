/*
 * Runs the whole tool: RunDictTool calls Run, which answers requests for the version and for help,
 * parses the other command lines and passes them to the function of their command. The commands
 * empty, dump, info and merge are carried out here, the from- commands in convert_commands. A
 * command returns its exit status or throws, and RunDictTool turns what is thrown into a message
 * on `err` and a status. Usage errors give kDictToolUsage, the other failures kDictToolFailure.
 */
#include "tools/zolvik_dict/dict_tool.h"

#include <cstdint>
#include <exception>
#include <filesystem>
#include <new>
#include <optional>
#include <string_view>
#include <system_error>

#include "core/atomic_file.h"
#include "core/dictionary_import.h"
#include "core/errors.h"
#include "core/table.h"
#include "core/windows1250.h"
#include "core/word_schema.h"
#include "tools/zolvik_dict/command_line.h"
#include "tools/zolvik_dict/convert_commands.h"
#include "tools/zolvik_dict/output_files.h"

namespace zolvik {
namespace {

using namespace dict_tool;

// --- empty, dump, info ------------------------------------------------------------------------

int Empty(const CommandLine& line, std::ostream& out) {
  const std::string& like_path = line.positional[0];
  const std::string& out_path = line.positional[1];
  const auto output_lock = CheckOutput(out_path, line.flag("force"));
  Table like(like_path);
  like.loadFromFile(like_path);
  // Checked before the new table takes over the fields, so a file without Engleski and Srpski
  // cannot become the model for another.
  RequireDictionaryFields(like, like_path);
  Table table(out_path);
  table.create(like.fields());
  table.saveToFile(out_path);
  out << "Wrote " << out_path << " with no entries and the fields of " << like_path << ".\n";
  return kDictToolOk;
}

// Appends two hexadecimal digits in every case, the high half first: 0x07 becomes \x07 and 0x1F
// becomes \x1F. The byte has to be unsigned, since a negative one would index outside kDigits.
void AppendHex(std::string& out, unsigned char byte) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  out += "\\x";
  out += kDigits[byte >> 4];
  out += kDigits[byte & 0xF];
}

// A readable text: the stored form shown with the Serbian letters, control characters escaped.
// The stored form holds no backslash once shown (0x5C is Đ), so the escapes cannot be mistaken.
std::string ReadableText(std::string_view stored) {
  std::string out;
  for (char c : YusciiToUtf8(stored)) {
    // char may be signed, and then the bytes of a UTF-8 letter such as č would be negative and
    // count as below 0x20. As unsigned values they are 0x80 or more and pass through unchanged.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (byte < 0x20 || byte == 0x7F) {
      AppendHex(out, byte);
    } else {
      out += c;
    }
  }
  return out;
}

// The exact bytes, in ASCII: \\ \t \n \r, \xHH for other control characters and bytes >= 0x80,
// \N for a field without a value.
std::string RawText(const std::optional<std::string>& value) {
  // Cannot be confused with a text: a stored backslash is doubled below, so the text \N comes out
  // as \\N. An empty text gives nothing at all.
  if (!value) return "\\N";
  std::string out;
  for (char c : *value) {
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\\') {
      out += "\\\\";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (byte < 0x20 || byte >= 0x7F) {
      // The named escapes have to be tested before this, as tab, line feed and carriage return are
      // below 0x20 too.
      AppendHex(out, byte);
    } else {
      out += c;
    }
  }
  return out;
}

int Dump(const CommandLine& line, std::ostream& out) {
  const std::string& path = line.positional[0];
  Table table(path);
  table.loadFromFile(path);
  RequireDictionaryFields(table, path);
  const bool raw = line.flag("raw");
  std::string text;
  for (table.first(); !table.eof(); table.next()) {
    // The raw form reads fieldValue, which tells a missing value from an empty one; the readable
    // form shows both as nothing.
    if (raw) {
      text += RawText(table.fieldValue(kEnglishField));
      text += '\t';
      text += RawText(table.fieldValue(kSerbianField));
    } else {
      text += ReadableText(table.fieldText(kEnglishField));
      text += '\t';
      text += ReadableText(table.fieldText(kSerbianField));
    }
    text += '\n';
    // Output goes out in blocks of about 64 KiB instead of line by line. The size is tested after
    // a whole line, so a block may be somewhat larger, and the rest is written after the loop.
    if (text.size() >= (1 << 16)) {
      out << text;
      text.clear();
    }
  }
  out << text;
  return kDictToolOk;
}

int Info(const CommandLine& line, std::ostream& out, std::ostream& err) {
  const std::string& path = line.positional[0];
  Table table(path);
  try {
    table.loadFromFile(path);
  } catch (const Error& e) {
    // A file that opens but does not load is damaged (or was never a dictionary file).
    std::error_code ec;
    // Tells a damaged file from one that is missing or is a folder; those go on to RunDictTool by
    // the bare throw, which keeps the exception's type. With `ec` the test returns false on
    // failure and does not throw an exception of its own.
    if (std::filesystem::is_regular_file(path, ec)) {
      err << "zolvik-dict: " << e.what() << "\n"
          << "zolvik-dict: " << path << " cannot be used: it is damaged or not a dictionary file\n";
      return kDictToolFailure;
    }
    throw;
  }
  out << "File: " << path << "\nFields:";
  const char* separator = " ";
  for (const FieldDef& field : table.fields()) {
    out << separator << field.name << " (width " << field.width << ")";
    separator = ", ";
  }
  // Fixed text: this line is reached only if loadFromFile did not throw.
  out << "\nEntries: " << table.recordCount() << "\nChecksum: holds\n";
  // Comes after the printing, so a table without the dictionary fields is still shown before it is
  // reported as an error.
  RequireDictionaryFields(table, path);
  return kDictToolOk;
}

// --- merge ------------------------------------------------------------------------------------

class CountingProgress : public ImportProgress {
 public:
  // Merge passes this object to the import just to learn this number, which it prints as the count
  // of entries in the source.
  void setMaximum(int64_t maximum) override { maximum_ = maximum; }
  void setPosition(int64_t) override {}
  int64_t maximum() const { return maximum_; }

 private:
  int64_t maximum_ = 0;
};

int Merge(const CommandLine& line, std::ostream& out, std::ostream& err) {
  const std::string& source_path = line.positional[0];
  const std::string& into_path = line.positional[1];
  // LockOutput takes the place of CheckOutput here: the target is an existing file that is to be
  // changed, so there is no --force to ask for.
  const auto output_lock = LockOutput(into_path);
  Table main_table(into_path);
  DeclareWordOrders(main_table);
  main_table.loadFromFile(into_path);
  Table source(source_path);
  CountingProgress progress;
  const ImportOutcome outcome = ImportDictionaryFile(source_path, source, main_table, progress);
  // Returns before the save below, so INTO.dat keeps its contents.
  if (outcome.refused) {
    err << "zolvik-dict: " << source_path
        << ": refused, as the program's import refuses every path that contains \"zolvik.dat\"; "
        << into_path << " was not changed\n";
    return kDictToolFailure;
  }
  // Without new pairs the file is not written again. A source with 10 entries of which 3 are new
  // prints "Added 3 of 10 entries".
  if (outcome.added > 0) main_table.saveToFile(into_path);
  out << "Added " << outcome.added << " of " << progress.maximum() << " entries of "
      << source_path << " to " << into_path << (outcome.added > 0 ? "" : " (not changed)")
      << ".\n";
  return kDictToolOk;
}

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) throw UsageError{"no command given", ""};
  const std::string& first = args[0];
  if (first == "--version" || first == "-V") {
    if (args.size() > 1) throw UsageError{"'--version' takes no arguments", ""};
    out << "zolvik-dict " << ZOLVIK_VERSION << "\n";
    return kDictToolOk;
  }
  if (first == "--help" || first == "-h" || first == "help") {
    if (args.size() == 1) {
      out << GeneralHelp();
      return kDictToolOk;
    }
    // args[1] exists, since a single argument was dealt with above.
    const auto help = CommandHelp().find(args[1]);
    if (args.size() > 2 || help == CommandHelp().end()) {
      throw UsageError{"'help' takes one command name", ""};
    }
    out << help->second;
    return kDictToolOk;
  }
  // ParseCommandLine relies on this test, as it looks the name up with at().
  if (!IsCommand(first)) throw UsageError{"unknown command '" + first + "'", ""};
  const CommandLine line = ParseCommandLine(args);
  if (line.help) {
    out << CommandHelp().at(line.command);
    return kDictToolOk;
  }
  if (line.command.starts_with("from-")) {
    try {
      if (line.command == "from-tsv") return FromTsv(line, out);
      if (line.command == "from-dictd") return FromDictd(line, out, err);
      if (line.command == "from-apertium") return FromApertium(line, out, err);
      // Takes every from- command not named above, so a new one has to be tested before this line.
      return FromStarDict(line, out, err);
    } catch (const FileCreateError& e) {
      // The new Error carries text alone, so the reason has to be put into it here. This handler
      // stands before the one for Error, which would drop the reason. A UsageError has no base
      // class and passes both unchanged.
      throw Error(std::string(e.what()) + ": " + e.reason() + "; nothing was written");
    } catch (const Error& e) {
      throw Error(std::string(e.what()) + "; nothing was written");
    }
  }
  if (line.command == "empty") return Empty(line, out);
  if (line.command == "dump") return Dump(line, out);
  if (line.command == "info") return Info(line, out, err);
  return Merge(line, out, err);
}

}  // namespace


int RunDictTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  try {
    return Run(args, out, err);
  } catch (const UsageError& e) {
    err << "zolvik-dict: " << e.text << "\n";
    // An empty command means that the mistake concerns the tool as a whole, so the usage of every
    // command is shown.
    if (e.command.empty()) {
      err << kUsage << "'zolvik-dict --help' explains more.\n";
    } else {
      err << "Usage: " << CommandHelp().at(e.command).substr(0, CommandHelp().at(e.command).find('\n'))
          << "\n'zolvik-dict " << e.command << " --help' explains more.\n";
    }
    return kDictToolUsage;
  } catch (const FileCreateError& e) {
    // Handled before Error so that the reason is printed as well.
    err << "zolvik-dict: " << e.what() << ": " << e.reason() << "\n";
    return kDictToolFailure;
  } catch (const Error& e) {
    err << "zolvik-dict: " << e.what() << "\n";
    return kDictToolFailure;
  } catch (const std::bad_alloc&) {
    // bad_alloc is a std::exception too, so its handler has to come before the general one to give
    // this clearer message.
    err << "zolvik-dict: out of memory\n";
    return kDictToolFailure;
  } catch (const std::exception& e) {
    err << "zolvik-dict: " << e.what() << "\n";
    return kDictToolFailure;
  }
}

}  // namespace zolvik
