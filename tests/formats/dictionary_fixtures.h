#ifndef ZOLVIK_TESTS_FORMATS_DICTIONARY_FIXTURES_H_
#define ZOLVIK_TESTS_FORMATS_DICTIONARY_FIXTURES_H_

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace zolvik::testing {

// Small dictionaries in the dictd and StarDict formats, written byte by byte from the formats'
// descriptions, for the readers' and the tool's tests.

void WriteFile(const std::filesystem::path& path, const std::string& bytes);

// gzip with an extra field in the header, as dictzip writes its random-access table there.
std::string Gzip(const std::string& data);

// gzip of `zeros` zero bytes and then `tail`, made piece by piece: small however many zeros.
std::string GzipOfZerosThen(uint64_t zeros, const std::string& tail);

// A number in dictd's base-64 digits.
std::string DictdNumber(uint64_t value);

struct DictdArticle {
  std::string index_headword;
  std::string text;
};

// BASE.index and BASE.dict (or BASE.dict.dz) holding the articles one after the other.
void WriteDictd(const std::filesystem::path& base, const std::vector<DictdArticle>& articles,
                bool compressed);

struct StarDictEntry {
  std::string word;
  std::string data;  // the article's fields as stored
};

struct StarDictFixture {
  std::string bookname = "Test";
  std::string sametypesequence = "m";  // "" for a type letter before each field
  std::vector<StarDictEntry> entries;
  std::vector<std::pair<std::string, uint32_t>> synonyms;  // none: no .syn
  bool compressed = false;  // .dict.dz instead of .dict
  int offset_bits = 32;
};

// BASE.ifo, BASE.idx, BASE.dict(.dz) and BASE.syn; returns the .ifo's path. The .ifo's counts
// and sizes are those of the files written.
std::string WriteStarDict(const std::filesystem::path& base, const StarDictFixture& fixture);

}  // namespace zolvik::testing

#endif  // ZOLVIK_TESTS_FORMATS_DICTIONARY_FIXTURES_H_
