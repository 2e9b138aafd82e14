#include "formats/cut_headwords.h"

#include <cctype>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "core/utf8.h"

namespace zolvik {
namespace {

// A phrase is at least this many sounds longer than its first word's letters.
constexpr std::size_t kPhraseSounds = 3;
// ... or this many sounds longer than the first word's own pronunciation.
constexpr std::size_t kPhraseSoundsBeyondWord = 2;

// Code points of a text, without those that are no sound or letter of their own: stress and
// length marks, syllable dots, blanks, hyphens and apostrophes.
std::size_t Sounds(std::string_view utf8) {
  std::size_t count = 0;
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    char32_t c = 0;
    if (!NextCodePoint(utf8, pos, c)) {
      ++count;
      continue;
    }
    if (c == 0x02C8 || c == 0x02CC || c == 0x02D0 || c == 0x02D1 || c == 0x203F || c == '.' ||
        c == '\'' || c == ' ' || c == '-') {
      continue;
    }
    ++count;
  }
  return count;
}

std::string LowerAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Whether `phrase` is `word` followed by a blank or hyphen and more (letter case of a to z aside).
bool StartsPhrase(const std::string& phrase, const std::string& word) {
  return phrase.size() > word.size() + 1 && LowerAscii(phrase.substr(0, word.size())) == word &&
         (phrase[word.size()] == ' ' || phrase[word.size()] == '-');
}

bool PronouncedAsPhrase(const Article& article,
                        const std::multimap<std::string, std::string>& pronunciations) {
  if (article.pronunciation.empty()) return false;
  const std::size_t sounds = Sounds(article.pronunciation);
  if (sounds >= Sounds(article.headword) + kPhraseSounds) return true;
  const auto [begin, end] = pronunciations.equal_range(article.headword);
  for (auto it = begin; it != end; ++it) {
    const std::string& word = it->second;
    if (!word.empty() && word != article.pronunciation &&
        article.pronunciation.starts_with(word) &&
        sounds >= Sounds(word) + kPhraseSoundsBeyondWord) {
      return true;
    }
  }
  return false;
}

}  // namespace

CutHeadwords MendCutHeadwords(std::vector<Article>& articles, const std::vector<Article>& reverse) {
  // The translations the other direction gives for each of its headwords.
  // The translations the other direction gives for each of its headwords, lower-case, each with
  // its own spelling.
  std::map<std::string, std::map<std::string, std::string>> back;
  for (const Article& article : reverse) {
    std::map<std::string, std::string>& translations = back[article.headword];
    for (const std::string& translation : article.translations) {
      translations.emplace(LowerAscii(translation), translation);
    }
  }
  std::multimap<std::string, std::string> pronunciations;
  for (const Article& article : articles) {
    pronunciations.emplace(article.headword, article.pronunciation);
  }

  CutHeadwords outcome;
  std::vector<Article> kept;
  kept.reserve(articles.size());
  for (Article& article : articles) {
    const std::string word = LowerAscii(article.headword);
    bool leads_back_to_word = false;
    std::map<std::string, std::string> phrases;
    for (const std::string& translation : article.translations) {
      const auto found = back.find(translation);
      if (found == back.end()) continue;
      for (const auto& [phrase, written] : found->second) {
        if (phrase == word) leads_back_to_word = true;
        if (StartsPhrase(phrase, word)) phrases.emplace(phrase, written);
      }
    }
    if (leads_back_to_word || (phrases.empty() && !PronouncedAsPhrase(article, pronunciations))) {
      kept.push_back(std::move(article));
      continue;
    }
    if (phrases.size() == 1) {
      article.headword = phrases.begin()->second;  // as the other direction writes it
      ++outcome.repaired;
      kept.push_back(std::move(article));
      continue;
    }
    ++outcome.left_out;
  }
  articles = std::move(kept);
  return outcome;
}

}  // namespace zolvik
