/*
 * Checks how the text of an article is cut into separate translations and how a headword line is
 * parted from its pronunciation. Each expected list is compared whole, so order, spacing and
 * dropped parts all count.
 */
#include "formats/article_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace zolvik {
namespace {

using Strings = std::vector<std::string>;

// A body read line by line, as the readers read it.
Strings TranslationsOfBody(std::string_view body) {
  Strings translations;
  // The lines append to one shared list, so a numbered body of two lines gives "jezik", "jezičak",
  // "govor" in reading order.
  for (const std::string_view line : SplitLines(body)) AddTranslationsOfLine(line, translations);
  return translations;
}

TEST(ArticleTextTest, BodiesSplitIntoTranslations) {
  struct Case {
    const char* body;
    Strings translations;
  };
  const Case cases[] = {
      {"kuća, dom; zgrada", {"kuća", "dom", "zgrada"}},
      {"1. jezik\n2. jezičak, 3. govor", {"jezik", "jezičak", "govor"}},
      {"  tea   pot  ", {"tea pot"}},
      {"coffee\xE2\x80\x90house", {"coffee-house"}},  // U+2010
      {"/haʊs/ kuća (zgrada) [n.] <b>", {"kuća"}},
      {"and/or", {"and/or"}},
      {"{cross} reference", {"cross reference"}},
      {"kuća\nNote: also a family\n\"my house\"\nSee also: dom", {"kuća"}},
      {"1.5 litre", {"1.5 litre"}},
      {" , ; ", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    EXPECT_EQ(TranslationsOfBody(c.body), c.translations);
  }
}

TEST(ArticleTextTest, HeadwordLineKeepsThePronunciationApart) {
  std::string headword, pronunciation;
  SplitHeadwordLine("house /hausɔfwəːʃip/ (n)", headword, pronunciation);
  EXPECT_EQ(headword, "house");
  EXPECT_EQ(pronunciation, "hausɔfwəːʃip");
  // The same two strings are passed again, so the empty pronunciation expected below also proves
  // that the one left from "house" is cleared.
  SplitHeadwordLine("  tea  pot ", headword, pronunciation);
  EXPECT_EQ(headword, "tea pot");
  EXPECT_EQ(pronunciation, "");
}

}  // namespace
}  // namespace zolvik
