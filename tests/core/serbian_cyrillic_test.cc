#include "core/serbian_cyrillic.h"

#include <gtest/gtest.h>

#include <string>

#include "core/windows1250.h"

namespace zolvik {
namespace {

struct Case {
  const char* cyrillic;
  const char* latin;
};

TEST(SerbianCyrillicTest, WritesSerbianInTheLatinAlphabet) {
  const Case cases[] = {
      {"шума", "šuma"},
      {"ШУМА", "ŠUMA"},
      {"љубав", "ljubav"},
      {"Љубав", "Ljubav"},      // a capital digraph before a small letter
      {"ЉУБАВ", "LJUBAV"},
      {"Њ", "NJ"},              // alone, the capital stays whole
      {"њега џак Џак ЏАК", "njega džak Džak DŽAK"},
      {"ђак ћуп Ђ Ћ жаба Жар чај Чај", "đak ćup Đ Ć žaba Žar čaj Čaj"},
      {"АБВГДЕЗИЈКЛМНОПРСТУФХЦ", "ABVGDEZIJKLMNOPRSTUFHC"},
      {"абвгдезијклмнопрстуфхц", "abvgdezijklmnoprstufhc"},
      {"mixed шума 12", "mixed šuma 12"},
      {"Њ-", "NJ-"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cyrillic);
    EXPECT_EQ(SerbianCyrillicToLatin(std::string_view(c.cyrillic)), c.latin);
  }
}

TEST(SerbianCyrillicTest, KeepsOtherCyrillicLettersAndMalformedBytes) {
  // я, ы and ё are not Serbian: kept, so a caller can tell the text has no Latin form.
  EXPECT_EQ(SerbianCyrillicToLatin(std::string_view("яыё")), "яыё");
  const std::string malformed = "\xD1\xFF\xD1\x88";  // a cut sequence, a stray byte, ш
  EXPECT_EQ(SerbianCyrillicToLatin(std::string_view(malformed)), "\xD1\xFFš");
}

TEST(SerbianCyrillicTest, EveryResultOfTheAlphabetHasAWindows1250Form) {
  std::u32string alphabet;
  for (char32_t c = U'Ѐ'; c <= U'џ'; ++c) alphabet += c;
  const std::u32string latin = SerbianCyrillicToLatin(alphabet);
  std::size_t kept = 0;
  for (char32_t c : latin) {
    if (c >= U'Ѐ' && c <= U'џ') {
      ++kept;
    } else {
      EXPECT_TRUE(UnicodeToWindows1250(c).has_value()) << static_cast<unsigned>(c);
    }
  }
  // 96 code points, 60 of them Serbian letters.
  EXPECT_EQ(kept, 96u - 60u);
}

TEST(SerbianCyrillicTest, Utf32AndUtf8FormsAgree) {
  const std::u32string text = U"Џеп, ЉИЉА и Њујорк";
  const std::u32string latin = SerbianCyrillicToLatin(text);
  EXPECT_EQ(latin, U"Džep, LJILJA i Njujork");
  EXPECT_EQ(SerbianCyrillicToLatin(std::string_view("Џеп, ЉИЉА и Њујорк")),
            "Džep, LJILJA i Njujork");
}

}  // namespace
}  // namespace zolvik
