#ifndef ZOLVIK_TOOLS_DICTD_READER_H_
#define ZOLVIK_TOOLS_DICTD_READER_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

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

// One article, reduced to what a word list needs: the headword and its separate translations,
// pronunciation, part-of-speech tags, parenthesised remarks and note lines left out.
struct Article {
  std::string headword;
  std::vector<std::string> translations;
};

// The value of a number in dictd's base-64 digits; throws for an empty text, a foreign character
// or a value beyond 64 bits. `what` names the number in the error text.
uint64_t DecodeNumber(std::string_view digits, const std::string& what);

// All lines of an index text; `name` (the file) and the line number appear in errors. Empty lines
// are skipped; columns after the third are ignored.
std::vector<IndexEntry> ParseIndex(std::string_view text, const std::string& name);

// The whole content of a gzip file (all members, one after the other).
std::string InflateGzip(std::string_view compressed, const std::string& name);

// True for the headwords of the dictionary's own description ("00-database-info" and its kin,
// written "00databaseinfo" in the index).
bool IsMetadataHeadword(std::string_view headword);

// Splits an article's text. The headword is the first line up to its pronunciation; the
// translations are the pieces of the following lines, in order, each trimmed, with runs of
// blanks made one and typographic hyphens (U+2010, U+2011) written as '-'; empty pieces are
// dropped.
Article ParseArticle(std::string_view text);

// The data file of BASE: BASE.dict when it exists, otherwise BASE.dict.dz inflated.
std::string ReadDictionaryData(const std::string& base);

// The articles of BASE.index with BASE.dict(.dz), in index order, the description entries and
// repeated references to the same article left out.
std::vector<Article> ReadDictionary(const std::string& base);

}  // namespace zolvik::dictd

#endif  // ZOLVIK_TOOLS_DICTD_READER_H_
