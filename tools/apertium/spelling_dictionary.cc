/*
 * Loads a Hunspell dictionary and looks up a text word by word, stopping at the first unknown
 * word.
 */
#include "tools/apertium/spelling_dictionary.h"

#include <hunspell.hxx>

#include "core/errors.h"
#include "core/input_file.h"

namespace zolvik::apertium {

SpellingDictionary::SpellingDictionary(const std::string& base) {
  const std::string aff = base + ".aff";
  const std::string dic = base + ".dic";
  // Opened here first: Hunspell takes a missing file for an empty dictionary without a word.
  for (const std::string& path : {aff, dic}) InputFile check(path);
  hunspell_ = std::make_unique<Hunspell>(aff.c_str(), dic.c_str());
  // accepts() hands its UTF-8 words to Hunspell unconverted, so a dictionary in another encoding
  // would misjudge every word with a non-ASCII letter.
  if (hunspell_->get_dict_encoding() != "UTF-8") {
    throw Error(aff + " is not a UTF-8 spelling dictionary (it is " +
                hunspell_->get_dict_encoding() + ")");
  }
}

SpellingDictionary::~SpellingDictionary() = default;

bool SpellingDictionary::accepts(std::string_view text) const {
  bool any = false;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find_first_of(" -", start);
    if (end == std::string_view::npos) end = text.size();
    if (end > start) {
      if (!hunspell_->spell(std::string(text.substr(start, end - start)))) return false;
      any = true;
    }
    start = end + 1;
  }
  // Empty pieces, as after the hyphen of "auto-", are skipped; a text of nothing but separators,
  // or an empty one, is refused.
  return any;
}

}  // namespace zolvik::apertium
