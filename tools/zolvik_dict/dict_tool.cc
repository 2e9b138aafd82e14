#include "tools/zolvik_dict/dict_tool.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <set>
#include <string_view>
#include <system_error>
#include <utility>

#include "core/atomic_file.h"
#include "core/dictionary_import.h"
#include "core/errors.h"
#include "core/letter_folding.h"
#include "core/table.h"
#include "core/windows1250.h"
#include "formats/cut_headwords.h"
#include "formats/dictd_reader.h"
#include "formats/stardict_reader.h"
#include "formats/tsv_reader.h"
#include "formats/word_pairs.h"
#include "ui/platform/folder_lock.h"

namespace zolvik {
namespace {

constexpr char kEnglishField[] = "Engleski";
constexpr char kSerbianField[] = "Srpski";
// The default width leaves room for the words a user adds later in the program, which are cut to
// the width of the file's fields.
constexpr uint32_t kSmallestDefaultWidth = 64;
constexpr uint32_t kLargestWidth = kLargestFieldWidth;
constexpr char kDefaultEngSrp[] = "/usr/share/dictd/freedict-eng-srp";
constexpr char kDefaultSrpEng[] = "/usr/share/dictd/freedict-srp-eng";

// A command line the tool does not understand (exit status 2).
struct UsageError {
  std::string text;
  std::string command;  // "" for the tool as a whole
};

// --- help texts -------------------------------------------------------------------------------

constexpr char kUsage[] =
    "Usage:\n"
    "  zolvik-dict from-tsv IN.tsv OUT.dat [--width N] [--encoding utf-8|windows-1250] [--force]\n"
    "  zolvik-dict from-dictd OUT.dat [--eng-srp BASE] [--srp-eng BASE] [--width N] [--force]\n"
    "  zolvik-dict from-stardict IN.ifo OUT.dat [--width N] [--headwords english|serbian]\n"
    "              [--force]\n"
    "  zolvik-dict empty LIKE.dat OUT.dat [--force]\n"
    "  zolvik-dict dump IN.dat [--raw]\n"
    "  zolvik-dict info IN.dat\n"
    "  zolvik-dict merge SOURCE.dat INTO.dat\n";

constexpr char kGeneralHelp[] =
    "zolvik-dict: makes, shows and merges the dictionary files of the Zolvik dictionary\n"
    "(\"Zolvik.dat\", \"UserDB.dat\"): tables with the text fields Engleski and Srpski.\n"
    "\n"
    "%USAGE%"
    "\n"
    "Texts are stored as the program stores the words it is given: in Windows-1250, in capitals,\n"
    "with the Serbian letters as capital YUSCII codes.\n"
    "An output file is written only when the whole command succeeded, in one atomic step; an\n"
    "existing output file is replaced only with --force.\n"
    "Exit status: 0 done, 1 failed (bad input, a file that cannot be read or written),\n"
    "2 the command line is wrong.\n"
    "\n"
    "'zolvik-dict COMMAND --help' explains one command.\n";

const std::map<std::string, std::string, std::less<>>& CommandHelp() {
  static const std::map<std::string, std::string, std::less<>> help = {
      {"from-tsv",
       "zolvik-dict from-tsv IN.tsv OUT.dat [--width N] [--encoding utf-8|windows-1250] [--force]\n"
       "\n"
       "Makes a dictionary file from tab-separated text: one entry per line, the English text, a\n"
       "tab and the Serbian text. Blanks around each text are dropped, empty lines skipped, a\n"
       "carriage return at a line's end and a UTF-8 byte order mark at the start ignored.\n"
       "A line without a tab, with more than one tab or with an empty text is an error naming the\n"
       "line, and so is a text that the dictionary file cannot hold (from-dictd skips those):\n"
       "one with a character that Windows-1250 lacks, or with one of @ [ \\ ] ^ ` { | } ~,\n"
       "which the stored form uses for the Serbian letters, or, without --width, one longer\n"
       "than 65535 characters. Nothing is written then.\n"
       "IN.tsv must be a regular file of at most 512 MiB.\n"
       "\n"
       "  --width N        the width of both fields in characters (1 to 65535); longer texts are\n"
       "                   cut to it. Default: the longest text, and at least 64.\n"
       "  --encoding E     utf-8 (the default) or windows-1250\n"
       "  --force          replace OUT.dat if it exists\n"},
      {"from-dictd",
       "zolvik-dict from-dictd OUT.dat [--eng-srp BASE] [--srp-eng BASE] [--width N] [--force]\n"
       "\n"
       "Makes a dictionary file from dictd dictionaries (BASE.index with BASE.dict or\n"
       "BASE.dict.dz): an English-Serbian one, a Serbian-English one, or both. Without either\n"
       "option both are read from\n"
       "  /usr/share/dictd/freedict-eng-srp and /usr/share/dictd/freedict-srp-eng\n"
       "(Debian packages dict-freedict-eng-srp and dict-freedict-srp-eng).\n"
       "Each translation becomes one entry (lists and numbered senses are split), the English\n"
       "text in Engleski and the Serbian text in Srpski; pronunciations and notes are left out\n"
       "and Serbian Cyrillic is written in the Latin alphabet. A pair that occurs more than once\n"
       "is written once. Pairs that the dictionary file cannot hold are skipped and counted:\n"
       "a character that Windows-1250 lacks, one of @ [ \\ ] ^ ` { | } ~ (which the stored form\n"
       "uses for the Serbian letters) or, without --width, a text longer than 65535 characters.\n"
       "An article whose headword is only the first word of a phrase (\"house /hausofwe:ship/\n"
       "crkva\" for \"house of worship\": its pronunciation is that of a longer text, or the\n"
       "other direction gives the phrase for its translation) gets the whole phrase when the\n"
       "other direction gives exactly one, and is left out otherwise; both are counted.\n"
       "\n"
       "  --eng-srp BASE   the English-Serbian dictionary (path without .index/.dict)\n"
       "  --srp-eng BASE   the Serbian-English dictionary\n"
       "  --width N        the width of both fields (1 to 65535); longer texts are cut to it.\n"
       "                   Default: the longest text, and at least 64.\n"
       "  --force          replace OUT.dat if it exists\n"},
      {"from-stardict",
       "zolvik-dict from-stardict IN.ifo OUT.dat [--width N] [--headwords english|serbian]\n"
       "              [--force]\n"
       "\n"
       "Makes a dictionary file from a StarDict dictionary: IN.ifo with IN.idx (or IN.idx.gz),\n"
       "IN.dict (or IN.dict.dz) and, when there is one, IN.syn, whose synonyms get the\n"
       "translations of their headwords. Each translation becomes one entry (lists and numbered\n"
       "senses are split); markup (HTML, XDXF, pango), pronunciations and notes are left out and\n"
       "Serbian Cyrillic is written in the Latin alphabet. Whether the headwords are English or\n"
       "Serbian is told by the file's name or the dictionary's title (\"eng-srp\",\n"
       "\"Serbian-English\": the language named first), else by the side with more Serbian\n"
       "letters. A pair that occurs more than once is written once; pairs that the dictionary\n"
       "file cannot hold are skipped and counted, as from-dictd does.\n"
       "\n"
       "  --width N        the width of both fields (1 to 65535); longer texts are cut to it.\n"
       "                   Default: the longest text, and at least 64.\n"
       "  --headwords L    english or serbian: the language of the headwords, not guessed\n"
       "  --force          replace OUT.dat if it exists\n"},
      {"empty",
       "zolvik-dict empty LIKE.dat OUT.dat [--force]\n"
       "\n"
       "Makes a dictionary file with the fields (names and widths) of LIKE.dat and no entries,\n"
       "for example the table of the user's own words, \"UserDB.dat\". LIKE.dat must be a\n"
       "dictionary file: one with the fields Engleski and Srpski.\n"
       "\n"
       "  --force          replace OUT.dat if it exists\n"},
      {"dump",
       "zolvik-dict dump IN.dat [--raw]\n"
       "\n"
       "Writes the entries of IN.dat in the file's own order, one line each: the English text, a\n"
       "tab and the Serbian text, in UTF-8, the YUSCII codes shown as the Serbian letters again.\n"
       "Tabs, line breaks and other control characters inside a text are written as \\t, \\n, \\r\n"
       "and \\xHH; an empty field and a field without a value both show as nothing.\n"
       "\n"
       "  --raw            the exact stored bytes instead: \\\\ for a backslash, \\t \\n \\r, \\xHH\n"
       "                   for control characters and every byte from 0x80 up, and \\N for a\n"
       "                   field without a value\n"},
      {"info",
       "zolvik-dict info IN.dat\n"
       "\n"
       "Shows the fields with their widths, the number of entries and whether the file is whole\n"
       "(its checksum holds). A damaged file, or one without the fields Engleski and Srpski, is\n"
       "reported and gives exit status 1.\n"},
      {"merge",
       "zolvik-dict merge SOURCE.dat INTO.dat\n"
       "\n"
       "Adds to INTO.dat every pair of SOURCE.dat that INTO.dat does not hold yet (same English and\n"
       "same Serbian text, byte for byte), exactly as the program's import does, reports how many\n"
       "were added and saves INTO.dat in one atomic step. Like the program, it refuses a SOURCE\n"
       "whose path contains \"zolvik.dat\" (letter case counts).\n"},
  };
  return help;
}

std::string GeneralHelp() {
  std::string text = kGeneralHelp;
  text.replace(text.find("%USAGE%"), 7, kUsage);
  return text;
}

// --- the command line -------------------------------------------------------------------------

struct CommandForm {
  std::size_t positional;
  std::set<std::string, std::less<>> value_options;  // take a value: --name V or --name=V
  std::set<std::string, std::less<>> flags;
};

const std::map<std::string, CommandForm, std::less<>>& CommandForms() {
  static const std::map<std::string, CommandForm, std::less<>> forms = {
      {"from-tsv", {2, {"width", "encoding"}, {"force"}}},
      {"from-dictd", {1, {"eng-srp", "srp-eng", "width"}, {"force"}}},
      {"from-stardict", {2, {"width", "headwords"}, {"force"}}},
      {"empty", {2, {}, {"force"}}},
      {"dump", {1, {}, {"raw"}}},
      {"info", {1, {}, {}}},
      {"merge", {2, {}, {}}},
  };
  return forms;
}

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

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  line.command = args.at(0);
  const CommandForm& form = CommandForms().at(line.command);
  bool options_ended = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (options_ended || arg.size() < 2 || arg[0] != '-') {
      line.positional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_ended = true;
      continue;
    }
    if (arg == "-h" || arg == "--help") {
      line.help = true;
      continue;
    }
    if (!arg.starts_with("--")) throw UsageError{"unknown option '" + arg + "'", line.command};
    std::string name = arg.substr(2);
    std::optional<std::string> value;
    if (const std::size_t equals = name.find('='); equals != std::string::npos) {
      value = name.substr(equals + 1);
      name.resize(equals);
    }
    if (form.flags.count(name) > 0) {
      if (value) throw UsageError{"option '--" + name + "' takes no value", line.command};
      line.flags.insert(name);
    } else if (form.value_options.count(name) > 0) {
      if (!value) {
        if (i + 1 >= args.size()) {
          throw UsageError{"option '--" + name + "' needs a value", line.command};
        }
        value = args[++i];
      }
      if (line.values.count(name) > 0) {
        throw UsageError{"option '--" + name + "' is given twice", line.command};
      }
      line.values[name] = *value;
    } else {
      throw UsageError{"unknown option '--" + name + "'", line.command};
    }
  }
  if (!line.help && line.positional.size() != form.positional) {
    throw UsageError{line.positional.size() < form.positional ? "too few arguments"
                                                              : "too many arguments",
                     line.command};
  }
  return line;
}

uint32_t ParseWidth(const std::string& text, const std::string& command) {
  uint32_t width = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), width);
  if (ec != std::errc() || end != text.data() + text.size() || width < 1 || width > kLargestWidth) {
    throw UsageError{"--width needs a whole number from 1 to " + std::to_string(kLargestWidth) +
                         ", not '" + text + "'",
                     command};
  }
  return width;
}

// --- shared steps -----------------------------------------------------------------------------

bool PathExists(const std::string& path) {
  std::error_code ec;
  return std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found &&
         !ec;
}

// A copy of the program at work in the folder would overwrite one of its files at its close, and
// its user's words with it: those files are written only while no copy holds the folder, and the
// lock is kept until the tool ends, so none starts meanwhile.
[[nodiscard]] std::unique_ptr<FolderLock> LockOutput(const std::string& path) {
  const std::filesystem::path output(path);
  if (!IsLockedFileName(output.filename().string())) return nullptr;
  auto lock = std::make_unique<FolderLock>(output.parent_path().string());
  if (!lock->acquire()) {
    const std::string process = lock->holder() > 0 ? " (process " + std::to_string(lock->holder()) + ")" : "";
    throw Error(path + " is in use by the Zolvik program" + process +
                "; close the program first. " + path + " was not changed");
  }
  return lock;
}

// Refuses to go on when OUT exists and --force was not given, or is in use, before any work is
// done. The returned lock is held while OUT is written.
[[nodiscard]] std::unique_ptr<FolderLock> CheckOutput(const std::string& path, bool force) {
  if (!force && PathExists(path)) {
    throw Error(path + " already exists; add --force to replace it");
  }
  return LockOutput(path);
}

// Makes an open table with the two fields and the pairs, counting the texts cut to the width.
struct BuiltTable {
  uint32_t width = 0;
  int64_t cut_texts = 0;
};

BuiltTable FillTable(Table& table, const PairList& pairs, std::optional<uint32_t> width) {
  BuiltTable built;
  std::size_t longest = 0;
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    longest = std::max({longest, pairs.english(i).size(), pairs.serbian(i).size()});
  }
  built.width = width ? *width
                      : static_cast<uint32_t>(std::max<std::size_t>(longest, kSmallestDefaultWidth));
  table.create({{kEnglishField, built.width}, {kSerbianField, built.width}});
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    built.cut_texts +=
        (pairs.english(i).size() > built.width) + (pairs.serbian(i).size() > built.width);
    table.append();
    table.setFieldText(kEnglishField, pairs.english(i));
    table.setFieldText(kSerbianField, pairs.serbian(i));
    table.post();
  }
  return built;
}

void ReportWritten(std::ostream& out, const std::string& path, std::size_t entries,
                   const BuiltTable& built, bool width_given) {
  out << "Wrote " << entries << (entries == 1 ? " entry" : " entries") << " to " << path
      << " (field width " << built.width << (width_given ? "" : ", the default") << ").\n";
  if (built.cut_texts > 0) {
    out << built.cut_texts << (built.cut_texts == 1 ? " text was" : " texts were")
        << " longer than " << built.width << " characters and cut to that width.\n";
  }
}

void RequireDictionaryFields(const Table& table, const std::string& path) {
  for (const char* field : {kEnglishField, kSerbianField}) {
    const auto& fields = table.fields();
    const bool found = std::any_of(fields.begin(), fields.end(), [&](const Table::FieldDef& f) {
      return UpperAscii(f.name) == UpperAscii(field);
    });
    if (!found) throw Error(path + " has no field " + field + "; it is not a dictionary file");
  }
}

// --- from-tsv, from-dictd, from-stardict -------------------------------------------------------

// Each pair once, in order; how many repeats were left out.
std::size_t LeaveOutRepeats(PairList& pairs) {
  std::set<std::pair<std::string_view, std::string_view>> unique;
  for (std::size_t i = 0; i < pairs.size(); ++i) unique.emplace(pairs.english(i), pairs.serbian(i));
  const std::size_t repeats = pairs.size() - unique.size();
  PairList kept;
  kept.reserve(unique.size());
  for (const auto& [english, serbian] : unique) kept.add(english, serbian);
  pairs = std::move(kept);
  return repeats;
}

void ReportSkipped(std::ostream& err, const PairsRead& read) {
  if (read.skipped == 0) return;
  err << "Skipped " << read.skipped << " pair" << (read.skipped == 1 ? "" : "s")
      << " that the dictionary file cannot hold:\n";
  for (const std::string& s : read.skipped_examples) err << "  " << s << "\n";
  if (read.skipped > read.skipped_examples.size()) {
    err << "  and " << (read.skipped - read.skipped_examples.size()) << " more\n";
  }
}

// Writes the pairs of a dictionary, each once, and reports what was left out.
void WriteDictionaryPairs(PairsRead& read, const std::string& out_path,
                          std::optional<uint32_t> width, std::ostream& out, std::ostream& err) {
  ReportSkipped(err, read);
  const std::size_t repeats = LeaveOutRepeats(read.pairs);
  Table table(out_path);
  const BuiltTable built = FillTable(table, read.pairs, width);
  table.saveToFile(out_path);
  out << repeats << " repeated pairs left out, " << read.skipped << " skipped.\n";
  ReportWritten(out, out_path, read.pairs.size(), built, width.has_value());
}

int FromTsv(const CommandLine& line, std::ostream& out) {
  const std::string& in_path = line.positional[0];
  const std::string& out_path = line.positional[1];
  std::optional<uint32_t> width;
  if (auto text = line.value("width")) width = ParseWidth(*text, line.command);
  tsv::Encoding encoding = tsv::Encoding::kUtf8;
  if (auto name = line.value("encoding")) {
    const std::string upper = UpperAscii(*name);
    if (upper == "UTF-8" || upper == "UTF8") {
      encoding = tsv::Encoding::kUtf8;
    } else if (upper == "WINDOWS-1250" || upper == "CP1250") {
      encoding = tsv::Encoding::kWindows1250;
    } else {
      throw UsageError{"--encoding is utf-8 or windows-1250, not '" + *name + "'", line.command};
    }
  }
  const auto output_lock = CheckOutput(out_path, line.flag("force"));

  const PairList pairs = tsv::ReadPairs(in_path, encoding, width);
  Table table(out_path);
  const BuiltTable built = FillTable(table, pairs, width);
  table.saveToFile(out_path);
  ReportWritten(out, out_path, pairs.size(), built, width.has_value());
  return kDictToolOk;
}

std::size_t CountPairs(const std::vector<Article>& articles) {
  std::size_t pairs = 0;
  for (const Article& article : articles) pairs += article.translations.size();
  return pairs;
}

int FromDictd(const CommandLine& line, std::ostream& out, std::ostream& err) {
  const std::string& out_path = line.positional[0];
  std::optional<uint32_t> width;
  if (auto text = line.value("width")) width = ParseWidth(*text, line.command);
  std::optional<std::string> eng_srp = line.value("eng-srp");
  std::optional<std::string> srp_eng = line.value("srp-eng");
  if (!eng_srp && !srp_eng) {
    eng_srp = kDefaultEngSrp;
    srp_eng = kDefaultSrpEng;
  }
  const auto output_lock = CheckOutput(out_path, line.flag("force"));

  struct Source {
    const std::optional<std::string>& base;
    Headwords headwords;
    std::vector<Article> articles;
  };
  Source sources[] = {{eng_srp, Headwords::kEnglish, {}}, {srp_eng, Headwords::kSerbian, {}}};
  for (Source& source : sources) {
    if (source.base) source.articles = dictd::ReadDictionary(*source.base);
  }
  // Each direction is mended with the other as it was read.
  const std::vector<Article> as_read[] = {sources[0].articles, sources[1].articles};
  PairsRead read;
  CutHeadwords cut;
  for (std::size_t i = 0; i < 2; ++i) {
    Source& source = sources[i];
    if (!source.base) continue;
    const std::size_t articles = source.articles.size();
    const std::size_t pairs = CountPairs(source.articles);
    const CutHeadwords mended = MendCutHeadwords(source.articles, as_read[1 - i]);
    cut.repaired += mended.repaired;
    cut.left_out += mended.left_out;
    AddArticlePairs(source.articles, source.headwords, width, read);
    out << *source.base << ": " << articles << " articles, " << pairs << " translation pairs.\n";
  }
  out << "Articles whose headword is cut short to a phrase's first word: " << cut.repaired
      << " made whole from the other direction, " << cut.left_out << " left out.\n";
  WriteDictionaryPairs(read, out_path, width, out, err);
  return kDictToolOk;
}

int FromStarDict(const CommandLine& line, std::ostream& out, std::ostream& err) {
  const std::string& in_path = line.positional[0];
  const std::string& out_path = line.positional[1];
  std::optional<uint32_t> width;
  if (auto text = line.value("width")) width = ParseWidth(*text, line.command);
  std::optional<Headwords> headwords;
  if (auto language = line.value("headwords")) {
    if (*language == "english") {
      headwords = Headwords::kEnglish;
    } else if (*language == "serbian") {
      headwords = Headwords::kSerbian;
    } else {
      throw UsageError{"--headwords is english or serbian, not '" + *language + "'",
                       line.command};
    }
  }
  const auto output_lock = CheckOutput(out_path, line.flag("force"));

  const stardict::Dictionary dictionary = stardict::ReadDictionary(in_path);
  if (!headwords) {
    headwords = GuessHeadwords({std::filesystem::path(in_path).stem().string(),
                                dictionary.info.bookname},
                               dictionary.articles);
  }
  PairsRead read;
  AddArticlePairs(dictionary.articles, *headwords, width, read);
  out << in_path << ": " << dictionary.articles.size() << " articles ("
      << (*headwords == Headwords::kEnglish ? "English" : "Serbian") << " headwords), "
      << CountPairs(dictionary.articles) << " translation pairs.\n";
  WriteDictionaryPairs(read, out_path, width, out, err);
  return kDictToolOk;
}

// --- empty, dump, info ------------------------------------------------------------------------

int Empty(const CommandLine& line, std::ostream& out) {
  const std::string& like_path = line.positional[0];
  const std::string& out_path = line.positional[1];
  const auto output_lock = CheckOutput(out_path, line.flag("force"));
  Table like(like_path);
  like.loadFromFile(like_path);
  RequireDictionaryFields(like, like_path);
  Table table(out_path);
  table.create(like.fields());
  table.saveToFile(out_path);
  out << "Wrote " << out_path << " with no entries and the fields of " << like_path << ".\n";
  return kDictToolOk;
}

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
    if (std::filesystem::is_regular_file(path, ec)) {
      err << "zolvik-dict: " << e.what() << "\n"
          << "zolvik-dict: " << path << " cannot be used: it is damaged or not a dictionary file\n";
      return kDictToolFailure;
    }
    throw;
  }
  out << "File: " << path << "\nFields:";
  const char* separator = " ";
  for (const Table::FieldDef& field : table.fields()) {
    out << separator << field.name << " (width " << field.width << ")";
    separator = ", ";
  }
  out << "\nEntries: " << table.recordCount() << "\nChecksum: holds\n";
  RequireDictionaryFields(table, path);
  return kDictToolOk;
}

// --- merge ------------------------------------------------------------------------------------

class CountingProgress : public ImportProgress {
 public:
  void setMaximum(int64_t maximum) override { maximum_ = maximum; }
  void setPosition(int64_t) override {}
  int64_t maximum() const { return maximum_; }

 private:
  int64_t maximum_ = 0;
};

int Merge(const CommandLine& line, std::ostream& out, std::ostream& err) {
  const std::string& source_path = line.positional[0];
  const std::string& into_path = line.positional[1];
  const auto output_lock = LockOutput(into_path);
  Table main_table(into_path);
  main_table.declareOrder("Srpski", "srpski");
  main_table.declareOrder("Engleski", "engleski");
  main_table.loadFromFile(into_path);
  Table source(source_path);
  CountingProgress progress;
  const ImportOutcome outcome = ImportDictionaryFile(source_path, source, main_table, progress);
  if (outcome.refused) {
    err << "zolvik-dict: " << source_path
        << ": refused, as the program's import refuses every path that contains \"zolvik.dat\"; "
        << into_path << " was not changed\n";
    return kDictToolFailure;
  }
  if (outcome.added > 0) main_table.saveToFile(into_path);
  out << "Added " << outcome.added << " of " << progress.maximum() << " entries of "
      << source_path << " to " << into_path << (outcome.added > 0 ? "" : " (not changed)")
      << ".\n";
  return kDictToolOk;
}

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) throw UsageError{"no command given", ""};
  const std::string& first = args[0];
  if (first == "--help" || first == "-h" || first == "help") {
    if (args.size() == 1) {
      out << GeneralHelp();
      return kDictToolOk;
    }
    const auto help = CommandHelp().find(args[1]);
    if (args.size() > 2 || help == CommandHelp().end()) {
      throw UsageError{"'help' takes one command name", ""};
    }
    out << help->second;
    return kDictToolOk;
  }
  if (CommandForms().count(first) == 0) throw UsageError{"unknown command '" + first + "'", ""};
  const CommandLine line = ParseCommandLine(args);
  if (line.help) {
    out << CommandHelp().at(line.command);
    return kDictToolOk;
  }
  if (line.command.starts_with("from-")) {
    try {
      if (line.command == "from-tsv") return FromTsv(line, out);
      if (line.command == "from-dictd") return FromDictd(line, out, err);
      return FromStarDict(line, out, err);
    } catch (const FileCreateError& e) {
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
    if (e.command.empty()) {
      err << kUsage << "'zolvik-dict --help' explains more.\n";
    } else {
      err << "Usage: " << CommandHelp().at(e.command).substr(0, CommandHelp().at(e.command).find('\n'))
          << "\n'zolvik-dict " << e.command << " --help' explains more.\n";
    }
    return kDictToolUsage;
  } catch (const FileCreateError& e) {
    err << "zolvik-dict: " << e.what() << ": " << e.reason() << "\n";
    return kDictToolFailure;
  } catch (const Error& e) {
    err << "zolvik-dict: " << e.what() << "\n";
    return kDictToolFailure;
  } catch (const std::bad_alloc&) {
    err << "zolvik-dict: out of memory\n";
    return kDictToolFailure;
  } catch (const std::exception& e) {
    err << "zolvik-dict: " << e.what() << "\n";
    return kDictToolFailure;
  }
}

}  // namespace zolvik
