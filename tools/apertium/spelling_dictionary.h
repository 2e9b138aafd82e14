#ifndef ZOLVIK_TOOLS_APERTIUM_SPELLING_DICTIONARY_H_
#define ZOLVIK_TOOLS_APERTIUM_SPELLING_DICTIONARY_H_

#include <memory>
#include <string>
#include <string_view>

class Hunspell;

namespace zolvik::apertium {

// A Hunspell spelling dictionary (BASE.aff and BASE.dic, as in /usr/share/hunspell), through
// libhunspell. It promises that accepts() holds only for a text every word of which the
// dictionary knows. A missing or unreadable file throws zolvik::Error naming it, rather than
// giving a dictionary that would reject every word.
class SpellingDictionary {
 public:
  explicit SpellingDictionary(const std::string& base);
  ~SpellingDictionary();
  SpellingDictionary(const SpellingDictionary&) = delete;
  SpellingDictionary& operator=(const SpellingDictionary&) = delete;

  // `text` in UTF-8; its words are the parts between blanks and hyphens.
  bool accepts(std::string_view text) const;

 private:
  std::unique_ptr<Hunspell> hunspell_;
};

}  // namespace zolvik::apertium

#endif  // ZOLVIK_TOOLS_APERTIUM_SPELLING_DICTIONARY_H_
