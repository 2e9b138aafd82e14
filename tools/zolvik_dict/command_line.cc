/*
 * Turns the words of a command line into a CommandLine and holds the usage and help texts. One
 * table gives the form of each command: how many positional arguments it needs, which options take
 * a value and which are flags. IsCommand looks a name up in it and ParseCommandLine reads the
 * arguments against that form, so IsCommand has to hold before ParseCommandLine is called. Option
 * values stay plain text here; a command hands its --width to ParseWidth when it runs. A mistake
 * of the user is thrown as a UsageError with the command's name, so that the caller can show the
 * fitting usage.
 */
#include "tools/zolvik_dict/command_line.h"

#include <charconv>
#include <system_error>

#include "formats/word_pairs.h"

namespace zolvik::dict_tool {
namespace {

// ParseWidth takes both its upper limit and the number in its message from this constant. The help
// texts spell the limit out as 65535 and do not follow it.
constexpr uint32_t kLargestWidth = kLargestFieldWidth;

// GeneralHelp puts kUsage in the place of %USAGE%, so the usage lines exist once and cannot differ
// between the help and the error output. The marker has no line break of its own because kUsage
// ends with one; the break after the marker then makes the empty line before the next paragraph.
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
    "'zolvik-dict COMMAND --help' explains one command; 'zolvik-dict --version' names the\n"
    "version.\n";

// What a command accepts. The names are kept without the leading "--", which ParseCommandLine cuts
// off before it looks them up. A name belongs in one of the two sets: flags are looked up first,
// so a name in both would never take a value.
struct CommandForm {
  // The exact number, neither a minimum nor a maximum: from-tsv has 2, so one argument or three
  // are a UsageError.
  std::size_t positional;
  std::set<std::string, std::less<>> value_options;  // take a value: --name V or --name=V
  // Given or not given: a value attached with "=" is refused, and a repeated flag counts once.
  std::set<std::string, std::less<>> flags;
};

// Being in this table is what makes a name a command. A new command also needs a text in
// CommandHelp and a branch in Run, whose last line takes whatever is left over for merge.
const std::map<std::string, CommandForm, std::less<>>& CommandForms() {
  // Built at the first call and kept until the program ends, so the reference that
  // ParseCommandLine takes to a form stays valid. std::less<> allows a lookup by string_view
  // without making a std::string first.
  static const std::map<std::string, CommandForm, std::less<>> forms = {
      {"from-tsv", {2, {"width", "encoding"}, {"force"}}},
      {"from-dictd", {1, {"eng-srp", "srp-eng", "width"}, {"force"}}},
      {"from-stardict", {2, {"width", "headwords"}, {"force"}}},
      {"from-apertium",
       {1, {"bilingual", "generator", "english-generator", "spelling", "rejected", "width"},
        {"force"}}},
      {"empty", {2, {}, {"force"}}},
      {"dump", {1, {}, {"raw"}}},
      {"info", {1, {}, {}}},
      {"merge", {2, {}, {}}},
  };
  return forms;
}

}  // namespace

// A const array at namespace scope is private to its file unless it was declared extern before;
// the declaration in the header does that. The text has to end with a line break, since
// GeneralHelp and RunDictTool both put more text right after it.
const char kUsage[] =
    "Usage:\n"
    "  zolvik-dict from-tsv IN.tsv OUT.dat [--width N] [--encoding utf-8|windows-1250] [--force]\n"
    "  zolvik-dict from-dictd OUT.dat [--eng-srp BASE] [--srp-eng BASE] [--width N] [--force]\n"
    "  zolvik-dict from-stardict IN.ifo OUT.dat [--width N] [--headwords english|serbian]\n"
    "              [--force]\n"
    "  zolvik-dict from-apertium OUT.dat [--bilingual FILE] [--generator FILE]\n"
    "              [--english-generator FILE] [--spelling BASE] [--rejected LIST] [--width N]\n"
    "              [--force]\n"
    "  zolvik-dict empty LIKE.dat OUT.dat [--force]\n"
    "  zolvik-dict dump IN.dat [--raw]\n"
    "  zolvik-dict info IN.dat\n"
    "  zolvik-dict merge SOURCE.dat INTO.dat\n";

// Needs the same keys as CommandForms, because Run and RunDictTool fetch a text with at(), which
// throws std::out_of_range for a missing key. Each text starts with the command's form: after a
// usage error RunDictTool prints the part before the first line break.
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
      {"from-apertium",
       "zolvik-dict from-apertium OUT.dat [--bilingual FILE] [--generator FILE]\n"
       "              [--english-generator FILE] [--spelling BASE] [--rejected LIST] [--width N]\n"
       "              [--force]\n"
       "\n"
       "Makes a dictionary file from Apertium's Serbo-Croatian-English data (Debian package\n"
       "apertium-hbs-eng), in Serbian: ekavian, in the Latin alphabet. Each entry of the\n"
       "bilingual dictionary gives a pair of the English lemma and the Serbian citation form\n"
       "(nominative singular, infinitive) that the Serbian generator makes of the other lemma\n"
       "(\"čovjek\" becomes \"čovek\", \"voljeti\" \"voleti\"); the lemma itself when the\n"
       "generator makes nothing of it. An entry whose English lemma the English generator does\n"
       "not know with its part of speech is left out. Every Serbian word must be accepted by the Serbian Latin\n"
       "spelling dictionary (Debian package hunspell-sr); a rejected one is left out and\n"
       "reported. Proper names, abbreviations, texts with digits or signs, compound numerals,\n"
       "inflected forms given as lemmas, and entries whose two\n"
       "sides are the same word (unless it is a loan word, one that Serbian declines) are left\n"
       "out; how many of each is reported. A pair that occurs more than once is written once;\n"
       "pairs that the dictionary file cannot hold are skipped and counted, as from-dictd does.\n"
       "\n"
       "  --bilingual FILE the bilingual transducer, by default\n"
       "                   /usr/share/apertium/apertium-hbs-eng/hbs-eng.autobil.bin\n"
       "  --generator FILE the Serbian generator, by default\n"
       "                   /usr/share/apertium/apertium-hbs-eng/eng-hbs_SR.autogen.bin\n"
       "  --english-generator FILE  the English generator, by default\n"
       "                   /usr/share/apertium/apertium-hbs-eng/hbs-eng.autogen.bin\n"
       "  --spelling BASE  the spelling dictionary BASE.aff and BASE.dic, by default\n"
       "                   /usr/share/hunspell/sr_Latn_RS\n"
       "  --rejected LIST  also write each rejected word, with the form tried, to LIST\n"
       "  --width N        the width of both fields (1 to 65535); longer texts are cut to it.\n"
       "                   Default: the longest text, and at least 64.\n"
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
  // 7 is the length of "%USAGE%". Without the marker in the template, find would give npos and
  // replace would throw std::out_of_range, so the marker, the search text and the length have to
  // change together.
  text.replace(text.find("%USAGE%"), 7, kUsage);
  return text;
}

// The match is exact, letter case included: "dump" is a command, "Dump" and "" are not. Run deals
// with --help, --version and help before it asks this.
bool IsCommand(std::string_view name) { return CommandForms().count(name) > 0; }

// Goes through the arguments once, from left to right, and sorts each by the command's form.
// "from-tsv a.tsv b.dat --width=80 --force" gives the positional a.tsv and b.dat, the value "80"
// for width and the flag force. Options may stand before, between or after the positional
// arguments.
CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine line;
  // An empty list, or a name that is no command in the next line, makes at() throw
  // std::out_of_range instead of a UsageError. Run rules out both before it calls.
  line.command = args.at(0);
  const CommandForm& form = CommandForms().at(line.command);
  bool options_ended = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // After "--" every argument is positional, which is how a file whose name starts with a dash
    // can be given. A lone "-" and an empty argument are too short to be options and count as
    // positional too.
    if (options_ended || arg.size() < 2 || arg[0] != '-') {
      line.positional.push_back(arg);
      continue;
    }
    if (arg == "--") {
      options_ended = true;
      continue;
    }
    // Parsing goes on after a request for help, so an unknown option further along is still an
    // error.
    if (arg == "-h" || arg == "--help") {
      line.help = true;
      continue;
    }
    // Short options other than -h end here, so "-force" is unknown and not read as --force. What
    // passes starts with two dashes, which the next line drops.
    if (!arg.starts_with("--")) throw UsageError{"unknown option '" + arg + "'", line.command};
    std::string name = arg.substr(2);
    std::optional<std::string> value;
    // Cuts at the first "=", so the value may contain more of them: "--spelling=a=b" gives the
    // name spelling and the value "a=b". "--width=" gives an empty value, which still counts as
    // given and does not take the next argument.
    if (const std::size_t equals = name.find('='); equals != std::string::npos) {
      // The value has to be copied out first, since resize cuts it off the name.
      value = name.substr(equals + 1);
      name.resize(equals);
    }
    if (form.flags.count(name) > 0) {
      // An empty value is refused as well: "--force=" is an error.
      if (value) throw UsageError{"option '--" + name + "' takes no value", line.command};
      line.flags.insert(name);
    } else if (form.value_options.count(name) > 0) {
      if (!value) {
        // The next argument is taken as the value whatever it looks like. In "--width --force" the
        // width becomes "--force", which ParseWidth refuses later.
        if (i + 1 >= args.size()) {
          throw UsageError{"option '--" + name + "' needs a value", line.command};
        }
        // Moves the loop's own index on, so the value is not read a second time as an argument.
        value = args[++i];
      }
      // The second value is refused even if it equals the first, so neither silently wins over the
      // other.
      if (line.values.count(name) > 0) {
        throw UsageError{"option '--" + name + "' is given twice", line.command};
      }
      line.values[name] = *value;
    } else {
      throw UsageError{"unknown option '--" + name + "'", line.command};
    }
  }
  // With --help the number is not checked, so "dump --help" works without a file. A caller
  // therefore has to look at `help` before it reads `positional` by index.
  if (!line.help && line.positional.size() != form.positional) {
    throw UsageError{line.positional.size() < form.positional ? "too few arguments"
                                                              : "too many arguments",
                     line.command};
  }
  return line;
}

// Accepts nothing but digits from start to end: "64" gives 64, while "", "64x", "+64", "-1", " 64"
// and "0" are each a UsageError. `command` is used just for that error, so that the usage shown is
// that of the right command.
uint32_t ParseWidth(const std::string& text, const std::string& command) {
  uint32_t width = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), width);
  // from_chars stops at the first character that is no digit and still reports success, so "64x"
  // is caught by the comparison of `end`, not by `ec`. A number too large for 32 bits sets `ec`
  // and cannot wrap round to a small width.
  if (ec != std::errc() || end != text.data() + text.size() || width < 1 || width > kLargestWidth) {
    throw UsageError{"--width needs a whole number from 1 to " + std::to_string(kLargestWidth) +
                         ", not '" + text + "'",
                     command};
  }
  return width;
}

}  // namespace zolvik::dict_tool
