#ifndef ZOLVIK_FORMATS_WORD_PAIRS_H_
#define ZOLVIK_FORMATS_WORD_PAIRS_H_

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/article_text.h"

namespace zolvik {

// One entry for a dictionary file, both texts in the stored form: Windows-1250, capitals, the
// Serbian letters as YUSCII codes.
struct WordPair {
  std::string english;
  std::string serbian;
};

// The pairs read from a file of another format, with what could not be taken.
struct PairsRead {
  std::vector<WordPair> pairs;  // in the file's order, repeats kept
  std::size_t skipped = 0;      // pairs with a text the stored form cannot hold
  std::vector<std::string> skipped_examples;  // the first few of them, with the reason
  std::size_t cut_articles_repaired = 0;      // dictd: headwords cut short, made whole
  std::size_t cut_articles_left_out = 0;      // dictd: headwords cut short, left out
};

// The widest field a dictionary file can hold.
inline constexpr uint32_t kLargestFieldWidth = 65535;

// Which side of a dictionary's articles is English.
enum class Headwords { kEnglish, kSerbian };

// The stored form of a Windows-1250 text: capitals and YUSCII codes. Every text that a reader
// stores passes here. None, with the reason in `why`, when the text holds one of the ASCII
// characters that are YUSCII codes (@ [ \ ] ^ ` { | } ~), which would read as Serbian letters,
// or when no `width` is given (the field is then as wide as the longest text) and the text is
// longer than kLargestFieldWidth; a given width cuts longer texts later.
std::optional<std::string> StoredForm(std::string_view windows1250, std::optional<uint32_t> width,
                                      std::string& why);

// The stored form of a UTF-8 text from a dictionary: Serbian Cyrillic written in Latin, then
// Windows-1250 and StoredForm. None, with the reason in `why`, when a character has no place in
// Windows-1250 or StoredForm refuses the text.
std::optional<std::string> StoredDictionaryText(std::string_view utf8,
                                                std::optional<uint32_t> width, std::string& why);

// Why a UTF-8 text has no Windows-1250 form: its first character that the code page lacks.
std::string WhyNotWindows1250(std::string_view utf8);

// Appends a pair per translation of each article, the headword on the side `headwords` says;
// a pair with a text that has no stored form is skipped and counted.
void AddArticlePairs(const std::vector<Article>& articles, Headwords headwords,
                     std::optional<uint32_t> width, PairsRead& read);

// The language of a dictionary's headwords, guessed from its names (a file name or a title such
// as "eng-srp", "sr-en" or "English-Serbian": the language named first) and, when they say
// nothing, from which side holds more Cyrillic or Serbian Latin letters. English when in doubt.
Headwords GuessHeadwords(const std::vector<std::string>& names, const std::vector<Article>& articles);

}  // namespace zolvik

#endif  // ZOLVIK_FORMATS_WORD_PAIRS_H_
