#ifndef ZOLVIK_BENCH_DICTIONARY_GENERATOR_H_
#define ZOLVIK_BENCH_DICTIONARY_GENERATOR_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zolvik::bench {

// One entry: the English word or phrase and one Serbian translation, both in the stored form
// (capitals A-Z; the Serbian letters as the capital YUSCII codes [ \ ] ^ @ for Š Đ Ć Č Ž).
using DictionaryPair = std::pair<std::string, std::string>;

// Makes `count` entries that look like a real dictionary: pronounceable words of 2..20 letters
// (mostly 4..10), some phrases with blanks, one to four translations per English word (one entry
// each, adjacent), and a skewed spread of first letters so that at a million entries the busiest
// two-letter prefixes hold tens of thousands of entries. The same seed gives the same entries on
// every platform (own random generator, no std distributions). The entries are in generation
// order, not sorted.
std::vector<DictionaryPair> GenerateDictionaryPairs(size_t count, uint64_t seed);

// Writes the pairs as a dictionary file with the fields "Engleski" and "Srpski" of the given width
// (texts longer than it are cut), through the table component. Throws zolvik::Error on failure.
void WriteDictionaryFile(const std::string& path, const std::vector<DictionaryPair>& pairs,
                         uint32_t width = 40);

// Writes the same pairs as tab-separated UTF-8 text, the Serbian letters written as letters again,
// so that reading it gives the pairs back.
void WriteTsvFile(const std::string& path, const std::vector<DictionaryPair>& pairs);

// Writes the same pairs as a StarDict dictionary BASE.ifo, BASE.idx, BASE.dict: an English
// headword per pair, its translation as plain text. Returns the .ifo's path.
std::string WriteStarDictFiles(const std::string& base, const std::vector<DictionaryPair>& pairs);

}  // namespace zolvik::bench

#endif  // ZOLVIK_BENCH_DICTIONARY_GENERATOR_H_
