#include "formats/word_pairs.h"

#include <cctype>
#include <cstdio>
#include <utility>

#include "core/letter_folding.h"
#include "core/serbian_cyrillic.h"
#include "core/utf8.h"
#include "core/windows1250.h"

namespace zolvik {
namespace {

// How many skipped pairs are kept with their reason.
constexpr std::size_t kSkipExamples = 20;

// The name of a code point for error texts: the character itself and its number.
std::string DescribeCodePoint(char32_t code_point) {
  char number[16];
  std::snprintf(number, sizeof number, "U+%04X", static_cast<unsigned>(code_point));
  std::string text;
  if (code_point >= 0x20 && code_point != 0x7F) {
    text = "'";
    AppendUtf8(text, code_point);
    text += "' ";
  }
  return text + "(" + number + ")";
}

enum class Language { kNone, kEnglish, kSerbian };

Language LanguageOfWord(const std::string& word) {
  static const char* const kEnglish[] = {"en", "eng", "english", "engleski", "engl"};
  static const char* const kSerbian[] = {"sr",  "srp",     "serbian", "srpski", "scr",
                                         "hbs", "sh",      "serbo",   "srb"};
  for (const char* name : kEnglish) {
    if (word == name) return Language::kEnglish;
  }
  for (const char* name : kSerbian) {
    if (word == name) return Language::kSerbian;
  }
  return Language::kNone;
}

// The language named first in a name, word by word (letters a to z, without regard to case).
Language FirstLanguageNamed(std::string_view name) {
  std::string word;
  for (std::size_t i = 0; i <= name.size(); ++i) {
    const char c = i < name.size() ? name[i] : ' ';
    if (std::isalpha(static_cast<unsigned char>(c))) {
      word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      continue;
    }
    if (const Language language = LanguageOfWord(word); language != Language::kNone) {
      return language;
    }
    word.clear();
  }
  return Language::kNone;
}

// Letters that only Serbian of the two languages writes: Cyrillic and č ć đ š ž.
std::size_t SerbianLetters(std::string_view utf8) {
  std::size_t count = 0;
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    char32_t c = 0;
    if (!NextCodePoint(utf8, pos, c)) continue;
    if ((c >= 0x0400 && c <= 0x04FF) || c == 0x010C || c == 0x010D || c == 0x0106 ||
        c == 0x0107 || c == 0x0110 || c == 0x0111 || c == 0x0160 || c == 0x0161 ||
        c == 0x017D || c == 0x017E) {
      ++count;
    }
  }
  return count;
}

}  // namespace

std::string WhyNotWindows1250(std::string_view utf8) {
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const std::size_t start = pos;
    char32_t code_point = 0;
    if (!NextCodePoint(utf8, pos, code_point)) {
      char byte[8];
      std::snprintf(byte, sizeof byte, "0x%02X",
                    static_cast<unsigned>(static_cast<unsigned char>(utf8[start])));
      return std::string("the byte ") + byte + " is not valid UTF-8";
    }
    if (!UnicodeToWindows1250(code_point)) {
      return "the character " + DescribeCodePoint(code_point) + " cannot be written in Windows-1250";
    }
  }
  return "the text cannot be written in Windows-1250";
}

std::optional<std::string> StoredForm(std::string_view windows1250, std::optional<uint32_t> width,
                                      std::string& why) {
  // These ASCII characters are the YUSCII codes of the stored form: kept, they would read as
  // Serbian letters.
  const std::size_t yuscii = windows1250.find_first_of("@[\\]^`{|}~");
  if (yuscii != std::string_view::npos) {
    why = std::string("the character '") + windows1250[yuscii] +
          "' would read as a Serbian letter in the stored form";
    return std::nullopt;
  }
  if (!width && windows1250.size() > kLargestFieldWidth) {
    why = "the text is " + std::to_string(windows1250.size()) +
          " characters long, more than a field can hold (" + std::to_string(kLargestFieldWidth) +
          "); --width cuts longer texts";
    return std::nullopt;
  }
  return FoldEntryText(windows1250);
}

std::optional<std::string> StoredDictionaryText(std::string_view utf8,
                                                std::optional<uint32_t> width, std::string& why) {
  // Plain ASCII is its own Latin, UTF-8 and Windows-1250 form.
  bool ascii = true;
  for (const char c : utf8) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) return StoredForm(utf8, width, why);
  const std::string latin = SerbianCyrillicToLatin(utf8);
  std::optional<std::string> bytes = Utf8ToWindows1250(latin);
  if (!bytes) {
    why = WhyNotWindows1250(latin);
    return std::nullopt;
  }
  return StoredForm(*bytes, width, why);
}

void AddArticlePairs(const std::vector<Article>& articles, Headwords headwords,
                     std::optional<uint32_t> width, PairsRead& read) {
  std::size_t count = read.pairs.size();
  for (const Article& article : articles) count += article.translations.size();
  read.pairs.reserve(count);
  for (const Article& article : articles) {
    std::string why;
    const std::optional<std::string> stored_headword =
        StoredDictionaryText(article.headword, width, why);
    for (const std::string& translation : article.translations) {
      const std::string& english = headwords == Headwords::kEnglish ? article.headword : translation;
      const std::string& serbian = headwords == Headwords::kEnglish ? translation : article.headword;
      std::optional<std::string> stored_translation;
      if (stored_headword) stored_translation = StoredDictionaryText(translation, width, why);
      if (!stored_translation) {
        ++read.skipped;
        if (read.skipped_examples.size() < kSkipExamples) {
          read.skipped_examples.push_back(english + " / " + serbian + ": " + why);
        }
        continue;
      }
      if (headwords == Headwords::kEnglish) {
        read.pairs.push_back({*stored_headword, std::move(*stored_translation)});
      } else {
        read.pairs.push_back({std::move(*stored_translation), *stored_headword});
      }
    }
  }
}

Headwords GuessHeadwords(const std::vector<std::string>& names, const std::vector<Article>& articles) {
  for (const std::string& name : names) {
    switch (FirstLanguageNamed(name)) {
      case Language::kEnglish:
        return Headwords::kEnglish;
      case Language::kSerbian:
        return Headwords::kSerbian;
      case Language::kNone:
        break;
    }
  }
  std::size_t in_headwords = 0;
  std::size_t in_translations = 0;
  for (const Article& article : articles) {
    in_headwords += SerbianLetters(article.headword);
    for (const std::string& translation : article.translations) {
      in_translations += SerbianLetters(translation);
    }
  }
  return in_headwords > in_translations ? Headwords::kSerbian : Headwords::kEnglish;
}

}  // namespace zolvik
