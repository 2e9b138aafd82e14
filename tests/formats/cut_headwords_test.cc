#include "formats/cut_headwords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zolvik {
namespace {

using Strings = std::vector<std::string>;

// English-Serbian articles as FreeDict's data has them: true pairs beside articles whose headword
// is the first word of a phrase.
std::vector<Article> EngSrp() {
  return {
      {"house", "haus", {"кућа"}},
      {"house", "hausɔfwəːʃip", {"црква"}},  // house of worship
      {"church", "tʃəːtʃ", {"црква"}},
      {"coffee", "kˈɒfi", {"кафана"}},  // coffee-house; its pronunciation is the word's
      {"coffee", "kɔfiː", {"кафа"}},
      {"the", "ðdeibfɔːrjestədiː", {"прекјуче"}},
      {"at", "eitprizent", {"сад", "сада"}},
      {"so", "soulɔŋ", {"довиђења"}},  // so long; the other direction does not say
      {"what", "wɔt", {"шта"}},
      {"what", "wɔtfər", {"зашто"}},  // what for: 3 sounds more than "what" itself
      {"what", "wɔtə", {"како"}},     // one sound more: taken as the word
      {"us", "juːs", {"ми"}},         // a short word pronounced a little longer
      {"house of worship", "", {"богомоља"}},
  };
}

std::vector<Article> SrpEng() {
  return {
      {"кућа", "kˈuːtɕa", {"house", "home"}},
      {"црква", "tsrkvˈa", {"church", "church-building", "house of worship", "place of worship"}},
      {"кафана", "kˈafɐnɐ", {"café", "coffee-house"}},
      {"кафа", "kˈafa", {"coffee"}},
      {"прекјуче", "prˈɛkjʊtʃɛ", {"the day before yesterday"}},
      {"сад", "sˈad", {"at present", "now"}},
      {"сада", "sˈadɐ", {"at present", "now"}},
      {"зашто", "zˈaʃto", {"why"}},
  };
}

Strings Pairs(const std::vector<Article>& articles) {
  Strings pairs;
  for (const Article& article : articles) {
    for (const std::string& translation : article.translations) {
      pairs.push_back(article.headword + " = " + translation);
    }
  }
  return pairs;
}

TEST(CutHeadwordsTest, TheOtherDirectionGivesTheWholePhraseOrTheArticleIsLeftOut) {
  std::vector<Article> articles = EngSrp();
  const CutHeadwords cut = MendCutHeadwords(articles, SrpEng());
  EXPECT_EQ(cut.repaired, 4u);
  EXPECT_EQ(cut.left_out, 2u);
  EXPECT_EQ(Pairs(articles), (Strings{
                                 "house = кућа",
                                 "house of worship = црква",
                                 "church = црква",
                                 "coffee-house = кафана",
                                 "coffee = кафа",
                                 "the day before yesterday = прекјуче",
                                 "at present = сад",
                                 "at present = сада",
                                 "what = шта",
                                 "what = како",
                                 "us = ми",
                                 "house of worship = богомоља",
                             }));
}

TEST(CutHeadwordsTest, WithoutTheOtherDirectionThePronunciationDecides) {
  std::vector<Article> articles = EngSrp();
  const CutHeadwords cut = MendCutHeadwords(articles, {});
  EXPECT_EQ(cut.repaired, 0u);
  EXPECT_EQ(cut.left_out, 5u);  // house of worship, the day.., at present, so long, what for
  EXPECT_EQ(Pairs(articles), (Strings{
                                 "house = кућа",
                                 "church = црква",
                                 "coffee = кафана",  // nothing tells
                                 "coffee = кафа",
                                 "what = шта",
                                 "what = како",
                                 "us = ми",
                                 "house of worship = богомоља",
                             }));
}

}  // namespace
}  // namespace zolvik
