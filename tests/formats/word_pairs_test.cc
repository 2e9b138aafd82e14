#include "formats/word_pairs.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/letter_folding.h"
#include "core/serbian_cyrillic.h"
#include "core/windows1250.h"

namespace zolvik {
namespace {

// The conversion step by step, as the stored form is defined: Latin, Windows-1250, StoredForm.
std::optional<std::string> StepByStep(const std::string& utf8, std::optional<uint32_t> width) {
  const std::optional<std::string> bytes = Utf8ToWindows1250(SerbianCyrillicToLatin(utf8));
  if (!bytes) return std::nullopt;
  std::string why;
  return StoredForm(*bytes, width, why);
}

TEST(WordPairsTest, OnePassConversionGivesTheStoredFormOrNone) {
  struct Case {
    std::string utf8;
    std::optional<uint32_t> width;
    std::optional<std::string> stored;
  };
  const Case cases[] = {
      {"house", {}, "HOUSE"},
      {"kuća", {}, "KU]A"},
      {"Љубав", {}, "LJUBAV"},               // a digraph before a small letter
      {"ЉУБАВ", {}, "LJUBAV"},
      {"đak čaša šž", {}, "\\AK ^A[A [@"},
      {"Ыx", {}, std::nullopt},              // Cyrillic, but not Serbian: no Windows-1250 form
      {"Љ\xD0", {}, std::nullopt},           // a Cyrillic text with a broken character
      {"\xC0\x80", {}, std::nullopt},        // an overlong NUL
      {"caf\xC3\xA9 \xE2\x82\xAC", {}, "CAF\xE9 \x80"},  // é (capitals are A-Z only), €
      {"日本", {}, std::nullopt},
      {"a|b", {}, std::nullopt},             // a YUSCII code
      {"tab\there\r", {}, "TAB\tHERE\r"},    // control characters are left to the caller
      {std::string(65536, 'a'), {}, std::nullopt},
      {std::string(65536, 'a'), 10u, std::string(65536, 'A')},  // cut later, to the width
      {"", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8.substr(0, 20));
    std::string out = "kept";
    const bool stored = AppendStoredDictionaryText(c.utf8, c.width, out);
    EXPECT_EQ(stored, c.stored.has_value());
    EXPECT_EQ(out, "kept" + c.stored.value_or(""));
    EXPECT_EQ(StepByStep(c.utf8, c.width), c.stored);
    std::string why;
    EXPECT_EQ(StoredDictionaryText(c.utf8, c.width, why), c.stored);
    EXPECT_EQ(why.empty(), c.stored.has_value());
  }
}

TEST(WordPairsTest, ArticlePairsSettleTheSideOfTheHeadwordsAtTheEnd) {
  const std::vector<Article> articles = {
      {"кућа", "", {"house", "home"}},
      {"вода", "", {"water|"}},  // no stored form: skipped, with the reason
  };
  for (const std::optional<Headwords> given :
       {std::optional<Headwords>(), std::optional<Headwords>(Headwords::kSerbian)}) {
    PairsRead read;
    ArticlePairs pairs(given, {}, read);
    for (const Article& article : articles) pairs.add(article);
    pairs.finish();
    ASSERT_EQ(read.pairs.size(), 2u);
    EXPECT_EQ(read.pairs.english(0), "HOUSE");
    EXPECT_EQ(read.pairs.serbian(0), "KU]A");
    EXPECT_EQ(read.pairs.english(1), "HOME");
    EXPECT_EQ(read.pairs.serbian(1), "KU]A");
    EXPECT_EQ(read.skipped, 1u);
    EXPECT_EQ(read.skipped_examples,
              std::vector<std::string>{"water| / вода: the character '|' would read as a "
                                       "Serbian letter in the stored form"});
  }
}

}  // namespace
}  // namespace zolvik
