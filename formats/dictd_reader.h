#ifndef ZOLVIK_FORMATS_DICTD_READER_H_
#define ZOLVIK_FORMATS_DICTD_READER_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "formats/article_text.h"

namespace zolvik::dictd {

// Reading of dictionaries in the dictd server's file pair: BASE.index (one line per headword:
// headword TAB offset TAB length, the numbers in dictd's base-64 digits A-Za-z0-9+/, most
// significant digit first) and BASE.dict, or BASE.dict.dz (gzip, with dictzip's random-access
// extra field, which a plain whole-file inflate ignores). Articles are UTF-8 text: a headword line
// with an optional pronunciation in slashes, then the translations, in lists separated by commas
// or semicolons and possibly in numbered senses "1. ... 2. ...", and possibly note lines.
//
// Every function throws zolvik::Error with a text naming the file and the place when the input is
// not in this form.

// One line of an index.
struct IndexEntry {
  std::string headword;
  uint64_t offset = 0;
  uint64_t length = 0;
  int line = 0;  // 1-based line of the index, for error texts
};

// The value of a number in dictd's base-64 digits; throws for an empty text, a foreign character
// or a value beyond 64 bits. `what` names the number in the error text.
uint64_t DecodeNumber(std::string_view digits, const std::string& what);

// All lines of an index text; `name` (the file) and the line number appear in errors. Empty lines
// are skipped; columns after the third are ignored.
std::vector<IndexEntry> ParseIndex(std::string_view text, const std::string& name);

// Bounds of what is read: the index whole, the data as far as the index reaches.
inline constexpr uint64_t kMaxIndexSize = uint64_t{256} << 20;
inline constexpr uint64_t kMaxDataSize = uint64_t{1} << 30;

// True for the headwords of the dictionary's own description ("00-database-info" and its kin,
// written "00databaseinfo" in the index).
bool IsMetadataHeadword(std::string_view headword);

// Splits an article's text. The headword is the first line up to its pronunciation, which is kept
// apart; the translations are those of the following lines (article_text.h).
Article ParseArticle(std::string_view text);

// The first `limit` bytes (or fewer, when it ends earlier) of the data of BASE: BASE.dict when it
// exists, otherwise BASE.dict.dz inflated. Only regular files are read.
std::string ReadDictionaryData(const std::string& base, uint64_t limit);

// The articles of BASE.index with BASE.dict(.dz), in index order, the description entries and
// repeated references to the same article left out. The index may hold at most kMaxIndexSize
// bytes, and its articles must lie within the first kMaxDataSize bytes of the data, which is read
// only as far as they reach.
std::vector<Article> ReadDictionary(const std::string& base);

}  // namespace zolvik::dictd

#endif  // ZOLVIK_FORMATS_DICTD_READER_H_
