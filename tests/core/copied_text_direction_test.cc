#include "core/copied_text_direction.h"

#include <gtest/gtest.h>

#include <string>

namespace zolvik {
namespace {

struct Case {
  const char32_t* copied;
  const char* chosen;
  const char* looked_up;
};

TEST(CopiedTextDirectionTest, SerbianAndCyrillicLettersMakeTheTextSerbian) {
  const Case cases[] = {
      // Each Serbian letter in either case, whatever the chosen direction says.
      {U"kuća", "E>S", "S>E"},
      {U"KUĆA", "E>S", "S>E"},
      {U"ŽENA", "E>S", "S>E"},
      {U"žena", "", "S>E"},
      {U"čaša Čaša", "E>S", "S>E"},
      {U"Šuma", "E>S", "S>E"},
      {U"đak", "xyz", "S>E"},
      {U"Đak", "E>S", "S>E"},
      // Their stored forms.
      {U"ku}a", "E>S", "S>E"},
      {U"@ENA", "E>S", "S>E"},
      {U"{uma", "E>S", "S>E"},
      {U"[uma", "E>S", "S>E"},
      {U"~a{a", "E>S", "S>E"},
      {U"^", "E>S", "S>E"},
      {U"\\ak", "E>S", "S>E"},
      {U"|ak", "E>S", "S>E"},
      {U"]", "E>S", "S>E"},
      {U"`ena", "E>S", "S>E"},
      // Cyrillic, Serbian or not, also spelt without a letter of its own in Latin.
      {U"кућа", "E>S", "S>E"},
      {U"мама", "E>S", "S>E"},
      {U"ЖЕНА", "E>S", "S>E"},
      {U"ы", "E>S", "S>E"},
      {U"  house кућа", "E>S", "S>E"},
      // Already Serbian stays so.
      {U"kuća", "S>E", "S>E"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.chosen) + " " + std::to_string(std::u32string(c.copied).size()));
    EXPECT_EQ(CopiedTextDirection(c.copied, c.chosen), c.looked_up);
  }
}

TEST(CopiedTextDirectionTest, OtherTextsKeepTheChosenDirection) {
  const Case cases[] = {
      {U"house", "E>S", "E>S"},
      {U"house", "S>E", "S>E"},
      {U"kuca", "E>S", "E>S"},   // without its diacritic a word may be either
      {U"café naïve", "E>S", "E>S"},  // Latin letters of other languages
      {U"Łódź ő", "E>S", "E>S"},
      {U"", "E>S", "E>S"},
      {U"  house  ", "", ""},
      {U"house", "xyz", "xyz"},
      {U"1,5 ¤ - _ #", "E>S", "E>S"},
      {U"\u0482\u0483", "E>S", "E>S"},  // the Cyrillic thousands sign and a combining mark
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    EXPECT_EQ(CopiedTextDirection(c.copied, c.chosen), c.looked_up);
  }
}

}  // namespace
}  // namespace zolvik
