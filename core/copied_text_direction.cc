/*
 * Picks the lookup direction of a copied text by scanning it character by character; one telling
 * character outweighs the caller's choice.
 */
#include "core/copied_text_direction.h"

namespace zolvik {

namespace {

bool IsSerbianLetterOrItsCode(char32_t c) {
  switch (c) {
    case U'č': case U'Č': case U'ć': case U'Ć': case U'š': case U'Š':
    case U'ž': case U'Ž': case U'đ': case U'Đ':
    // One code is enough: "a@b" gives "S>E" whatever was chosen.
    case U'@': case U'[': case U'\\': case U']': case U'^':
    case U'`': case U'{': case U'|': case U'}': case U'~':
      return true;
    default:
      return false;
  }
}

// The Cyrillic block and its supplement, less the thousands sign and the combining marks.
bool IsCyrillicLetter(char32_t c) {
  return (c >= 0x0400 && c <= 0x0481) || (c >= 0x048A && c <= 0x052F);
}

// Stops at the first match; an empty text has none, so it keeps the chosen direction.
bool HoldsLetterNoEnglishWordHas(std::u32string_view copied) {
  for (char32_t c : copied) {
    if (IsSerbianLetterOrItsCode(c) || IsCyrillicLetter(c)) return true;
  }
  return false;
}

}  // namespace

std::string CopiedTextDirection(std::u32string_view copied, std::string_view chosen) {
  return HoldsLetterNoEnglishWordHas(copied) ? std::string("S>E") : std::string(chosen);
}

}  // namespace zolvik
