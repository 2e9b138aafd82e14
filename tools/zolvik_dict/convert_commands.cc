/*
 * Makes dictionary files from tab-separated text, dictd, StarDict and Apertium data, one function
 * for each format. They all go the same way: check the options, call CheckOutput, read the input,
 * fill a Table and save it, so that a wrong option is reported before any input is read. The
 * dictd, StarDict and Apertium commands bring their data into Articles, gather the pairs in a
 * PairsRead and end in WriteDictionaryPairs, which drops repeats. FromTsv fills its table straight
 * from the pairs it read, without that step.
 */
#include "tools/zolvik_dict/convert_commands.h"

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "core/letter_folding.h"
#include "core/table.h"
#include "formats/cut_headwords.h"
#include "formats/dictd_reader.h"
#include "formats/stardict_reader.h"
#include "formats/tsv_reader.h"
#include "formats/word_pairs.h"
#include "tools/apertium/apertium_pairs.h"
#include "tools/zolvik_dict/dict_tool.h"
#include "tools/zolvik_dict/output_files.h"

namespace zolvik::dict_tool {
namespace {

constexpr char kDefaultEngSrp[] = "/usr/share/dictd/freedict-eng-srp";
constexpr char kDefaultSrpEng[] = "/usr/share/dictd/freedict-srp-eng";
// Ends with a slash because the file names below are simply appended to it.
constexpr char kApertiumFolder[] = "/usr/share/apertium/apertium-hbs-eng/";
constexpr char kDefaultBilingual[] = "hbs-eng.autobil.bin";
constexpr char kDefaultGenerator[] = "eng-hbs_SR.autogen.bin";
constexpr char kDefaultEnglishGenerator[] = "hbs-eng.autogen.bin";
constexpr char kDefaultSpelling[] = "/usr/share/hunspell/sr_Latn_RS";
// How many of the words the spelling dictionary rejected are shown; --rejected lists them all.
constexpr std::size_t kRejectedShown = 5;

// Each pair once, in order; how many repeats were left out.
std::size_t LeaveOutRepeats(PairList& pairs) {
  // The set orders the pairs by their English and then their Serbian bytes, so the result is
  // sorted and no longer in the order read. House/kuća, dog/pas, house/kuća become dog/pas,
  // house/kuća with 1 repeat. The set holds views into `pairs`, which must therefore stay
  // unchanged until `kept` is filled.
  std::set<std::pair<std::string_view, std::string_view>> unique;
  for (std::size_t i = 0; i < pairs.size(); ++i) unique.emplace(pairs.english(i), pairs.serbian(i));
  const std::size_t repeats = pairs.size() - unique.size();
  PairList kept;
  kept.reserve(unique.size());
  for (const auto& [english, serbian] : unique) kept.add(english, serbian);
  pairs = std::move(kept);
  return repeats;
}

// Prints nothing when nothing was skipped. The examples may be fewer than the skipped pairs: with
// 12 skipped and 5 examples the last line says "and 7 more". The comparison there also keeps the
// unsigned subtraction from wrapping.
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
  if (read.empty_articles > 0) {
    out << read.empty_articles << " entr" << (read.empty_articles == 1 ? "y" : "ies")
        << " without a headword or a translation left out.\n";
  }
  // Repeats have to go before FillTable, which would otherwise get them as entries. From here on
  // read.pairs.size() is the number of distinct pairs, and that is what ReportWritten gets below.
  const std::size_t repeats = LeaveOutRepeats(read.pairs);
  Table table(out_path);
  const BuiltTable built = FillTable(table, read.pairs, width);
  table.saveToFile(out_path);
  out << repeats << " repeated pairs left out, " << read.skipped << " skipped.\n";
  ReportWritten(out, out_path, read.pairs.size(), built, width.has_value());
}

// Counts translations, not articles: an article with three translations adds 3, one without any
// adds 0.
std::size_t CountPairs(const std::vector<Article>& articles) {
  std::size_t pairs = 0;
  for (const Article& article : articles) pairs += article.translations.size();
  return pairs;
}

}  // namespace

// Takes no stream for warnings because it skips nothing itself: a line that cannot be used is an
// error that ends the command.
int FromTsv(const CommandLine& line, std::ostream& out) {
  const std::string& in_path = line.positional[0];
  const std::string& out_path = line.positional[1];
  std::optional<uint32_t> width;
  if (auto text = line.value("width")) width = ParseWidth(*text, line.command);
  tsv::Encoding encoding = tsv::Encoding::kUtf8;
  if (auto name = line.value("encoding")) {
    // Folding to capitals makes the name independent of letter case, so "utf-8", "UTF-8" and
    // "Utf8" all mean the same.
    const std::string upper = UpperAscii(*name);
    if (upper == "UTF-8" || upper == "UTF8") {
      encoding = tsv::Encoding::kUtf8;
    } else if (upper == "WINDOWS-1250" || upper == "CP1250") {
      encoding = tsv::Encoding::kWindows1250;
    } else {
      throw UsageError{"--encoding is utf-8 or windows-1250, not '" + *name + "'", line.command};
    }
  }
  // Kept in a named variable so that it lives until the function returns, past saveToFile. As an
  // unnamed result it would be destroyed at the end of this statement. The other commands here do
  // the same.
  const auto output_lock = CheckOutput(out_path, line.flag("force"));

  // The reader needs the width as well, since a text that is too long is an error without --width
  // but is cut with it.
  const PairList pairs = tsv::ReadPairs(in_path, encoding, width);
  Table table(out_path);
  const BuiltTable built = FillTable(table, pairs, width);
  table.saveToFile(out_path);
  ReportWritten(out, out_path, pairs.size(), built, width.has_value());
  return kDictToolOk;
}

// Reads one or both directions, mends headwords that were cut short, and gathers both directions
// in one PairsRead.
int FromDictd(const CommandLine& line, std::ostream& out, std::ostream& err) {
  const std::string& out_path = line.positional[0];
  std::optional<uint32_t> width;
  if (auto text = line.value("width")) width = ParseWidth(*text, line.command);
  std::optional<std::string> eng_srp = line.value("eng-srp");
  std::optional<std::string> srp_eng = line.value("srp-eng");
  // The defaults apply when neither option is given. With one of them given, the other direction
  // stays unset and is not read.
  if (!eng_srp && !srp_eng) {
    eng_srp = kDefaultEngSrp;
    srp_eng = kDefaultSrpEng;
  }
  const auto output_lock = CheckOutput(out_path, line.flag("force"));

  struct Source {
    // A reference to eng_srp or srp_eng above, which outlive the array. An unset base marks a
    // direction that is left out, and its articles stay empty.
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
    // Both numbers are taken before the mending, so the line printed below describes the
    // dictionary as it was read.
    const std::size_t articles = source.articles.size();
    const std::size_t pairs = CountPairs(source.articles);
    // 1 - i picks the other direction: 1 for 0 and 0 for 1. If that one was not read, its list is
    // empty and offers no phrases to mend with.
    const CutHeadwords mended = MendCutHeadwords(source.articles, as_read[1 - i]);
    cut.repaired += mended.repaired;
    cut.left_out += mended.left_out;
    // Both directions add to the same `read`. House with kuća from one and kuća with house from
    // the other become the same English-Serbian pair, which LeaveOutRepeats later counts as one
    // repeat.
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
    // Compared as given, so unlike --encoding the language has to be in small letters.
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
  // The guess needs the articles and so has to wait until the dictionary is read. It gets the file
  // name without folder and extension ("eng-srp" for "/x/eng-srp.ifo") and the title. An explicit
  // --headwords always wins.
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

int FromApertium(const CommandLine& line, std::ostream& out, std::ostream& err) {
  const std::string& out_path = line.positional[0];
  std::optional<uint32_t> width;
  if (auto text = line.value("width")) width = ParseWidth(*text, line.command);
  // Each option replaces its own default and no other. A path from the command line is used as it
  // stands, without the Apertium folder in front.
  const std::string bilingual_path =
      line.value("bilingual").value_or(std::string(kApertiumFolder) + kDefaultBilingual);
  const std::string generator_path =
      line.value("generator").value_or(std::string(kApertiumFolder) + kDefaultGenerator);
  const std::string english_generator_path =
      line.value("english-generator")
          .value_or(std::string(kApertiumFolder) + kDefaultEnglishGenerator);
  const std::string spelling_base = line.value("spelling").value_or(kDefaultSpelling);
  const std::optional<std::string> rejected_path = line.value("rejected");
  const auto output_lock = CheckOutput(out_path, line.flag("force"));

  const apertium::TransducerFile bilingual(bilingual_path);
  const apertium::TransducerFile generator(generator_path);
  const apertium::TransducerFile english_generator(english_generator_path);
  const apertium::SpellingDictionary spelling(spelling_base);
  const apertium::ApertiumWords words =
      apertium::ReadApertiumWords(bilingual, generator, spelling, &english_generator);

  // Each word pair becomes an article of its own with an English headword and one translation, so
  // that AddArticlePairs can apply the same width and skipping rules as for the other formats.
  std::vector<Article> articles;
  articles.reserve(words.pairs.size());
  for (const apertium::WordPair& pair : words.pairs) {
    articles.push_back(Article{pair.english, "", {pair.serbian}});
  }
  PairsRead read;
  AddArticlePairs(articles, Headwords::kEnglish, width, read);
  out << bilingual_path << ": " << words.entries << " entries, " << words.pairs.size()
      << " translation pairs.\n";
  for (const auto& [reason, count] : words.dropped) {
    out << "Dropped " << count << " (" << reason << ").\n";
  }
  if (!words.rejected.empty()) {
    err << words.rejected.size() << " Serbian word" << (words.rejected.size() == 1 ? "" : "s")
        << " rejected by " << spelling_base << ".dic and left out"
        << (rejected_path ? " (listed in " + *rejected_path + ")" : "") << ":\n";
    // Shows at most kRejectedShown words: of 8 rejected ones 5 are listed and the next lines add
    // "and 3 more".
    for (std::size_t i = 0; i < words.rejected.size() && i < kRejectedShown; ++i) {
      err << "  " << words.rejected[i] << "\n";
    }
    if (words.rejected.size() > kRejectedShown) {
      err << "  and " << (words.rejected.size() - kRejectedShown) << " more\n";
    }
  }
  WriteDictionaryPairs(read, out_path, width, out, err);
  if (rejected_path) {
    // A report beside the dictionary, written once the dictionary is.
    std::ofstream list(*rejected_path, std::ios::binary | std::ios::trunc);
    for (const std::string& word : words.rejected) list << word << "\n";
    // Closing flushes what is still buffered, so the test after it also sees a late write error. A
    // list that could not be opened is caught there too, as the stream has been in a failed state
    // since then.
    list.close();
    if (!list) throw Error("Cannot write the list " + *rejected_path + "; " + out_path + " was written");
  }
  return kDictToolOk;
}

}  // namespace zolvik::dict_tool
