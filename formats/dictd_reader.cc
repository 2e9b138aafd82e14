/*
 * Turns a dictd index and its data into a list of articles. The index is read whole and decoded
 * into entries, and the entries are then walked twice: the first walk checks and collects the byte
 * ranges, a single read fetches them, and the second walk looks each range up and parses its text.
 * Both walks skip the same description entries, so the second asks only for ranges that the first
 * has requested. Input that breaks the format or the bounds ends the whole reading with an Error;
 * no partial list is returned.
 */
#include "formats/dictd_reader.h"

#include <algorithm>
#include <optional>
#include <set>
#include <utility>

#include "core/errors.h"
#include "core/input_file.h"
#include "formats/gzip.h"

namespace zolvik::dictd {

// Each digit shifts the value six bits up and fills the low six: "Bk" is 1, then 1 * 64 + 36 =
// 100. A leading 'A' is a zero and changes nothing.
uint64_t DecodeNumber(std::string_view digits, const std::string& what) {
  if (digits.empty()) throw Error(what + ": the number is missing");
  uint64_t value = 0;
  for (char c : digits) {
    int digit;
    if (c >= 'A' && c <= 'Z') {
      digit = c - 'A';
    } else if (c >= 'a' && c <= 'z') {
      digit = c - 'a' + 26;
    } else if (c >= '0' && c <= '9') {
      digit = c - '0' + 52;
    } else if (c == '+') {
      digit = 62;
    } else if (c == '/') {
      digit = 63;
    } else {
      throw Error(what + ": '" + std::string(digits) + "' is not a number in dictd's base 64");
    }
    // Tested before the shift, while the top six bits can still be seen; after it they would be
    // lost and a too long number would come out as a small one.
    if (value > (UINT64_MAX >> 6)) throw Error(what + ": the number is too large");
    value = (value << 6) | static_cast<uint64_t>(digit);
  }
  return value;
}

std::vector<IndexEntry> ParseIndex(std::string_view text, const std::string& name) {
  std::vector<IndexEntry> entries;
  const std::vector<std::string_view> lines = SplitLines(text);
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::string_view line = lines[n];
    // Skipped lines still count in `n`, so the numbers in error texts match the file.
    if (line.empty()) continue;
    const std::string where = name + ", line " + std::to_string(n + 1);
    const std::size_t tab1 = line.find('\t');
    // Without a first tab this is npos as well, so the one test below covers both missing tabs.
    const std::size_t tab2 = tab1 == std::string_view::npos ? tab1 : line.find('\t', tab1 + 1);
    if (tab2 == std::string_view::npos) {
      throw Error(where + ": expected a headword, an offset and a length separated by tabs");
    }
    std::size_t tab3 = line.find('\t', tab2 + 1);
    if (tab3 == std::string_view::npos) tab3 = line.size();
    IndexEntry entry;
    entry.headword = std::string(line.substr(0, tab1));
    entry.offset = DecodeNumber(line.substr(tab1 + 1, tab2 - tab1 - 1), where);
    entry.length = DecodeNumber(line.substr(tab2 + 1, tab3 - tab2 - 1), where);
    entry.line = static_cast<int>(n + 1);
    entries.push_back(std::move(entry));
  }
  return entries;
}

bool IsMetadataHeadword(std::string_view headword) {
  return headword.starts_with("00-database-") || headword.starts_with("00database");
}

// A text of blank lines gives an article with an empty headword, which ReadDictionary replaces; a
// text of one line gives a headword without translations.
Article ParseArticle(std::string_view text) {
  Article article;
  const std::vector<std::string_view> lines = SplitLines(text);
  std::size_t n = 0;
  while (n < lines.size() && TrimBlanks(lines[n]).empty()) ++n;
  if (n == lines.size()) return article;
  SplitHeadwordLine(lines[n], article.headword, article.pronunciation);
  for (++n; n < lines.size(); ++n) AddTranslationsOfLine(lines[n], article.translations);
  return article;
}

std::string ReadDictionaryData(const std::string& base, uint64_t limit) {
  // Deflate makes at most about 1032 bytes of one, so no useful compressed data is larger.
  return ReadPlainOrGzip(base + ".dict", base + ".dict.dz", limit, kMaxDataSize, "dictd data");
}

std::vector<Article> ReadDictionary(const std::string& base) {
  const std::string index_path = base + ".index";
  const std::vector<IndexEntry> index =
      ParseIndex(ReadWholeFile(index_path, kMaxIndexSize, "a dictd index"), index_path);
  // Only the articles' bytes are kept of the data, which is read as a stream as far as the last
  // of them reaches, and never past kMaxDataSize: an index that points far into the data costs
  // the reading, not the memory.
  std::vector<ByteRange> ranges;
  for (const IndexEntry& entry : index) {
    if (IsMetadataHeadword(entry.headword)) continue;
    // The offset is tested first, so the subtraction cannot go below zero; adding offset and
    // length instead could wrap around for the 64-bit values an index can hold.
    if (entry.offset > kMaxDataSize || entry.length > kMaxDataSize - entry.offset) {
      throw Error(index_path + ", line " + std::to_string(entry.line) + ": the article of '" +
                  entry.headword + "' lies beyond the " + std::to_string(kMaxDataSize) +
                  " bytes of dictionary data that are read");
    }
    ranges.push_back({entry.offset, entry.length});
  }
  const RangesRead data =
      ReadRangesOfPlainOrGzip(base + ".dict", base + ".dict.dz", ranges, kMaxDataSize, "dictd data");
  std::vector<Article> articles;
  std::set<std::pair<uint64_t, uint64_t>> seen;
  for (const IndexEntry& entry : index) {
    if (IsMetadataHeadword(entry.headword)) continue;
    const std::optional<std::string_view> text = data.find({entry.offset, entry.length});
    if (!text) {
      throw Error(index_path + ", line " + std::to_string(entry.line) + ": the article of '" +
                  entry.headword + "' lies beyond the end of the dictionary data (" +
                  std::to_string(data.content_size) + " bytes)");
    }
    // Several index lines may point at the same bytes, such as two spellings of one word; the
    // first yields the article. Only equal offset and length count as a repeat, not ranges that
    // merely overlap.
    if (!seen.insert({entry.offset, entry.length}).second) continue;
    Article article = ParseArticle(*text);
    // The headword in the article's own text takes precedence over that of the index, which serves
    // when the text yields none.
    if (article.headword.empty()) article.headword = entry.headword;
    articles.push_back(std::move(article));
  }
  return articles;
}

}  // namespace zolvik::dictd
