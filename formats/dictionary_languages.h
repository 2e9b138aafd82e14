#ifndef ZOLVIK_FORMATS_DICTIONARY_LANGUAGES_H_
#define ZOLVIK_FORMATS_DICTIONARY_LANGUAGES_H_

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/dictionary_import.h"

namespace zolvik {

class PairList;

// A language a dictionary's name may name, by one of its words ("eng", "English", "srp",
// "Serbian", "ces", "Czech", ...), with its names in the program's two interface languages.
struct LanguageName {
  enum class Kind { kEnglish, kSerbian, kOther };
  Kind kind;
  const char* english;  // "Czech"
  const char* serbian;  // "ceski", written as the program's other Serbian texts are
};

// The language a word of a name names (letters a to z in any case), or null.
const LanguageName* LanguageOfWord(std::string_view word);

// The languages named in a name, word by word, in their order and without repeats.
std::vector<const LanguageName*> LanguagesNamed(std::string_view name);

// What the names of a file of word pairs (its file name, a dictionary's title) and its texts (in
// the stored form) say of its languages, for the question an import asks before it merges a file
// that may not be English and Serbian: doubtful when the names name another language, or when
// they do not name both and more than one pair in fifty holds a letter neither language writes.
ImportLanguageNote CheckLanguages(const std::vector<std::string>& names, const PairList& pairs);

}  // namespace zolvik

#endif  // ZOLVIK_FORMATS_DICTIONARY_LANGUAGES_H_
