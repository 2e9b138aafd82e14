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

// Entries for a dictionary file, both texts in the stored form: Windows-1250, capitals, the
// Serbian letters as YUSCII codes. The texts lie one after the other in one buffer, and a text
// may serve several pairs (a headword and each of its translations), so that a list of a million
// pairs costs a few allocations rather than millions.
class PairList {
 public:
  // Where a text lies in the buffer.
  struct Span {
    std::size_t offset = 0;
    std::size_t size = 0;
  };

  std::size_t size() const { return pairs_.size(); }
  bool empty() const { return pairs_.empty(); }
  std::string_view english(std::size_t i) const { return text(pairs_[i].english); }
  std::string_view serbian(std::size_t i) const { return text(pairs_[i].serbian); }

  // Appends a pair of texts given elsewhere.
  void add(std::string_view english, std::string_view serbian);
  // Appends a pair of texts already written to the buffer.
  void add(Span english, Span serbian) { pairs_.push_back({english, serbian}); }
  // The buffer, to write the next text at its end; the text from `start` to the end is then
  // spanAfter(start).
  std::string& buffer() { return buffer_; }
  Span spanAfter(std::size_t start) const { return {start, buffer_.size() - start}; }
  // In the pairs from `first` on, the English texts become the Serbian ones and the other way
  // round.
  void swapSidesFrom(std::size_t first);
  void reserve(std::size_t pairs) { pairs_.reserve(pairs); }
  // The length of the longest text of a pair.
  std::size_t longestText() const;

 private:
  struct Pair {
    Span english;
    Span serbian;
  };
  std::string_view text(Span span) const {
    return std::string_view(buffer_).substr(span.offset, span.size);
  }

  std::string buffer_;
  std::vector<Pair> pairs_;
};

// The pairs read from a file of another format, with what could not be taken.
struct PairsRead {
  PairList pairs;                             // in the file's order, repeats kept
  std::size_t skipped = 0;                    // pairs with a text the stored form cannot hold
  std::vector<std::string> skipped_examples;  // the first few of them, with the reason
  std::size_t cut_articles_repaired = 0;      // dictd: headwords cut short, made whole
  std::size_t cut_articles_left_out = 0;      // dictd: headwords cut short, left out
  std::size_t empty_articles = 0;             // an empty headword or no translation: left out
  std::vector<std::string> names;             // the file's names that may tell its languages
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

// The same, appended to `out`; false, with `out` as it was, when there is none (the function
// above then tells why). Made in one pass over the text, as a reader makes a million of them.
bool AppendStoredDictionaryText(std::string_view utf8, std::optional<uint32_t> width,
                                std::string& out);

// Why a UTF-8 text has no Windows-1250 form: its first character that the code page lacks.
std::string WhyNotWindows1250(std::string_view utf8);

// Appends a pair per translation of each article, the headword on the side `headwords` says;
// a pair with a text that has no stored form is skipped and counted, and so is an article with an
// empty headword or no translation (empty_articles).
void AddArticlePairs(const std::vector<Article>& articles, Headwords headwords,
                     std::optional<uint32_t> width, PairsRead& read);

// The language of a dictionary's headwords, guessed from its names (a file name or a title such
// as "eng-srp", "sr-en" or "English-Serbian": the language named first) and, when they say
// nothing, from which side holds more Cyrillic or Serbian Latin letters. English when in doubt.
Headwords GuessHeadwords(const std::vector<std::string>& names, const std::vector<Article>& articles);

// The language named first in the names, if any (the first step of GuessHeadwords).
std::optional<Headwords> HeadwordsNamed(const std::vector<std::string>& names);

// AddArticlePairs for articles that come one at a time and are not kept, as a large dictionary's
// are read. The side of the headwords may be left open (none) until all are read: it is then
// settled by GuessHeadwords' count of Serbian letters.
class ArticlePairs {
 public:
  ArticlePairs(std::optional<Headwords> headwords, std::optional<uint32_t> width, PairsRead& read);
  void add(const Article& article);
  // Puts the pairs the right way round and writes the examples of skipped pairs.
  void finish();

 private:
  struct Skipped {
    std::string headword;
    std::string translation;
    std::string why;
  };

  std::optional<Headwords> headwords_;
  std::optional<uint32_t> width_;
  PairsRead& read_;
  std::size_t first_pair_;
  std::size_t letters_in_headwords_ = 0;
  std::size_t letters_in_translations_ = 0;
  std::vector<Skipped> skipped_;  // the first few, until the side of the headwords is known
};

}  // namespace zolvik

#endif  // ZOLVIK_FORMATS_WORD_PAIRS_H_
