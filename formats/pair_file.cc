#include "formats/pair_file.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "core/table.h"
#include "core/word_schema.h"
#include "formats/cut_headwords.h"
#include "formats/dictionary_languages.h"
#include "formats/dictd_reader.h"
#include "formats/stardict_reader.h"
#include "formats/tsv_reader.h"

namespace zolvik {
namespace {

bool EndsWithNoCase(std::string_view text, std::string_view end) {
  if (text.size() < end.size()) return false;
  text.remove_prefix(text.size() - end.size());
  return std::equal(text.begin(), text.end(), end.begin(), [](char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) == b;
  });
}

std::string FileStem(const std::string& path) {
  return std::filesystem::path(path).stem().string();
}

// The dictionary of the other direction beside a dictd dictionary, by the usual naming of a
// pair of them ("freedict-eng-srp" and "freedict-srp-eng"): the base with its last two
// hyphenated words swapped, when such a dictionary is there.
std::optional<std::string> ReverseDictdBase(const std::string& base) {
  const std::size_t slash = base.find_last_of('/');
  const std::size_t name_start = slash == std::string::npos ? 0 : slash + 1;
  const std::size_t second = base.find_last_of('-');
  if (second == std::string::npos || second <= name_start) return std::nullopt;
  const std::size_t first = base.find_last_of('-', second - 1);
  if (first == std::string::npos || first < name_start) return std::nullopt;
  const std::string from = base.substr(first + 1, second - first - 1);
  const std::string to = base.substr(second + 1);
  if (from.empty() || to.empty() || from == to) return std::nullopt;
  const std::string reverse = base.substr(0, first + 1) + to + "-" + from;
  const auto exists = [](const std::string& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
  };
  if (!exists(reverse + ".index") || (!exists(reverse + ".dict") && !exists(reverse + ".dict.dz"))) {
    return std::nullopt;
  }
  return reverse;
}

}  // namespace

PairFormat PairFormatOfPath(std::string_view path) {
  if (EndsWithNoCase(path, ".tsv") || EndsWithNoCase(path, ".txt")) return PairFormat::kTsv;
  if (EndsWithNoCase(path, ".index")) return PairFormat::kDictd;
  if (EndsWithNoCase(path, ".ifo")) return PairFormat::kStarDict;
  return PairFormat::kDictionaryFile;
}

PairsRead ReadPairFile(const std::string& path, std::optional<uint32_t> width) {
  PairsRead read;
  switch (PairFormatOfPath(path)) {
    case PairFormat::kTsv:
      read.pairs = tsv::ReadPairs(path, tsv::Encoding::kUtf8, width);
      read.names = {FileStem(path)};
      break;
    case PairFormat::kDictd: {
      const std::string base = path.substr(0, path.size() - 6);  // without ".index"
      std::vector<Article> articles = dictd::ReadDictionary(base);
      // The dictionary of the other direction, when it lies beside this one, mends the headwords
      // cut short as the starter dictionary's build does; without it they are only left out.
      std::vector<Article> reverse;
      if (const std::optional<std::string> reverse_base = ReverseDictdBase(base)) {
        reverse = dictd::ReadDictionary(*reverse_base);
      }
      const CutHeadwords cut = MendCutHeadwords(articles, reverse);
      read.cut_articles_repaired = cut.repaired;
      read.cut_articles_left_out = cut.left_out;
      AddArticlePairs(articles, GuessHeadwords({FileStem(base)}, articles), width, read);
      read.names = {FileStem(base)};
      break;
    }
    case PairFormat::kStarDict: {
      // The articles become pairs as they are read; when the names do not tell the language of
      // the headwords, the letters counted on the way do.
      std::optional<ArticlePairs> pairs;
      stardict::ReadArticles(
          path,
          [&](const stardict::Info& info, uint64_t bytes_read) {
            // Room made at once: a list grown step by step fills fresh memory again and again.
            read.pairs.reserve(info.wordcount);
            read.pairs.buffer().reserve(bytes_read);
            read.names = {FileStem(path), info.bookname};
            pairs.emplace(HeadwordsNamed(read.names), width, read);
          },
          [&](const Article& article) { pairs->add(article); });
      pairs->finish();
      break;
    }
    case PairFormat::kDictionaryFile:
      throw Error(path + ": a dictionary file is loaded as a table, not read as pairs");
  }
  return read;
}

ImportSourceNote LoadImportSource(const std::string& path, Table& source) {
  if (PairFormatOfPath(path) == PairFormat::kDictionaryFile) {
    source.loadFromFile(path);
    return {};
  }
  source.close();  // as loading a table file closes it first
  // Texts longer than a field can be are cut to it here and then to the main table's width, as
  // the merge cuts every text.
  const PairsRead read = ReadPairFile(path, kLargestFieldWidth);
  const std::size_t longest = std::max<std::size_t>(read.pairs.longestText(), 1);
  const auto width = static_cast<uint32_t>(std::min<std::size_t>(longest, kLargestFieldWidth));
  try {
    source.create({{kEnglishField, width}, {kSerbianField, width}});
    source.appendBatch(0, 1, read.pairs.size(), [&read](std::size_t i) {
      return std::pair(read.pairs.english(i), read.pairs.serbian(i));
    });
    source.first();
  } catch (...) {
    source.close();
    throw;
  }
  ImportSourceNote note;
  note.left_out = static_cast<int64_t>(read.skipped + read.empty_articles);
  note.languages = CheckLanguages(read.names, read.pairs);
  return note;
}

}  // namespace zolvik
