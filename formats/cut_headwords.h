#ifndef ZOLVIK_FORMATS_CUT_HEADWORDS_H_
#define ZOLVIK_FORMATS_CUT_HEADWORDS_H_

#include <cstddef>
#include <vector>

#include "formats/article_text.h"

namespace zolvik {

// Some dictionaries hold articles whose headword is only the first word of a phrase: "house
// /hausɔfwəːʃip/ црква" is "house of worship". Taken as they stand, they pair the commonest words
// with the phrase's translation. Such an article is recognised when
//  - the dictionary of the other direction gives, for one of its translations, a phrase that
//    starts with the headword and a blank or hyphen, and for none of them the headword itself; or
//  - its pronunciation is that of a longer text: at least 3 sounds more than the headword has
//    letters, or 2 more than another article of the same headword whose pronunciation it
//    begins with.
// An article whose translations lead back to exactly one such phrase gets that phrase as its
// headword; any other recognised article is left out. An article whose translation leads back to
// the headword itself is a true pair and stays as it is.
struct CutHeadwords {
  std::size_t repaired = 0;
  std::size_t left_out = 0;
};

// Mends `articles`; `reverse` is the dictionary of the other direction (its headwords are the
// translations of `articles`), or empty when there is none.
CutHeadwords MendCutHeadwords(std::vector<Article>& articles, const std::vector<Article>& reverse);

}  // namespace zolvik

#endif  // ZOLVIK_FORMATS_CUT_HEADWORDS_H_
