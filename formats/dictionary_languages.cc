/*
 * Judges whether an imported word list really is English and Serbian, from two kinds of evidence.
 * The names given with the list are cut into words and looked up in a fixed table of language
 * names and codes, while the pairs themselves are searched for letters that belong to neither
 * language. CheckLanguages gathers both into one note and derives the doubtful flag from them at
 * the end, when all names and pairs have been counted. Names weigh more than letters: another
 * language's name is enough for doubt, whereas letters count only when the names do not confirm
 * both languages.
 */
#include "formats/dictionary_languages.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "formats/word_pairs.h"

namespace zolvik {
namespace {

using Kind = LanguageName::Kind;

// Ties one word to the language it stands for. The word must be in lower case, since
// LanguagesNamed lowers its input and LanguageOfWord compares exactly; an entry with a capital
// would never match.
struct NamedBy {
  const char* word;
  LanguageName language;
};

// The English name also serves as the identity of a language when repeats are dropped, so all
// table entries of one language must spell it alike.
constexpr LanguageName kEnglishName{Kind::kEnglish, "English", "engleski"};
constexpr LanguageName kSerbianName{Kind::kSerbian, "Serbian", "srpski"};

// Full names and the ISO 639 codes of three letters; the two-letter codes of other languages are
// left out, since "it", "de" or "no" are words of many a title. English and Serbian keep theirs,
// which names such as "en-sr" use.
constexpr std::array kWords{
    NamedBy{"en", kEnglishName},        NamedBy{"eng", kEnglishName},
    NamedBy{"english", kEnglishName},   NamedBy{"engleski", kEnglishName},
    NamedBy{"engl", kEnglishName},      NamedBy{"sr", kSerbianName},
    NamedBy{"srp", kSerbianName},       NamedBy{"serbian", kSerbianName},
    NamedBy{"srpski", kSerbianName},    NamedBy{"scr", kSerbianName},
    NamedBy{"hbs", kSerbianName},       NamedBy{"sh", kSerbianName},
    NamedBy{"serbo", kSerbianName},     NamedBy{"srb", kSerbianName},
    NamedBy{"czech", {Kind::kOther, "Czech", "ceski"}},
    NamedBy{"ces", {Kind::kOther, "Czech", "ceski"}},
    NamedBy{"cze", {Kind::kOther, "Czech", "ceski"}},
    NamedBy{"slovak", {Kind::kOther, "Slovak", "slovacki"}},
    NamedBy{"slk", {Kind::kOther, "Slovak", "slovacki"}},
    NamedBy{"german", {Kind::kOther, "German", "nemacki"}},
    NamedBy{"deu", {Kind::kOther, "German", "nemacki"}},
    NamedBy{"ger", {Kind::kOther, "German", "nemacki"}},
    NamedBy{"french", {Kind::kOther, "French", "francuski"}},
    NamedBy{"fra", {Kind::kOther, "French", "francuski"}},
    NamedBy{"fre", {Kind::kOther, "French", "francuski"}},
    NamedBy{"spanish", {Kind::kOther, "Spanish", "spanski"}},
    NamedBy{"spa", {Kind::kOther, "Spanish", "spanski"}},
    NamedBy{"italian", {Kind::kOther, "Italian", "italijanski"}},
    NamedBy{"ita", {Kind::kOther, "Italian", "italijanski"}},
    NamedBy{"portuguese", {Kind::kOther, "Portuguese", "portugalski"}},
    NamedBy{"por", {Kind::kOther, "Portuguese", "portugalski"}},
    NamedBy{"russian", {Kind::kOther, "Russian", "ruski"}},
    NamedBy{"rus", {Kind::kOther, "Russian", "ruski"}},
    NamedBy{"polish", {Kind::kOther, "Polish", "poljski"}},
    NamedBy{"pol", {Kind::kOther, "Polish", "poljski"}},
    NamedBy{"croatian", {Kind::kOther, "Croatian", "hrvatski"}},
    NamedBy{"hrv", {Kind::kOther, "Croatian", "hrvatski"}},
    NamedBy{"bosnian", {Kind::kOther, "Bosnian", "bosanski"}},
    NamedBy{"bos", {Kind::kOther, "Bosnian", "bosanski"}},
    NamedBy{"slovene", {Kind::kOther, "Slovene", "slovenacki"}},
    NamedBy{"slovenian", {Kind::kOther, "Slovene", "slovenacki"}},
    NamedBy{"slv", {Kind::kOther, "Slovene", "slovenacki"}},
    NamedBy{"macedonian", {Kind::kOther, "Macedonian", "makedonski"}},
    NamedBy{"mkd", {Kind::kOther, "Macedonian", "makedonski"}},
    NamedBy{"bulgarian", {Kind::kOther, "Bulgarian", "bugarski"}},
    NamedBy{"bul", {Kind::kOther, "Bulgarian", "bugarski"}},
    NamedBy{"ukrainian", {Kind::kOther, "Ukrainian", "ukrajinski"}},
    NamedBy{"ukr", {Kind::kOther, "Ukrainian", "ukrajinski"}},
    NamedBy{"hungarian", {Kind::kOther, "Hungarian", "madjarski"}},
    NamedBy{"hun", {Kind::kOther, "Hungarian", "madjarski"}},
    NamedBy{"romanian", {Kind::kOther, "Romanian", "rumunski"}},
    NamedBy{"ron", {Kind::kOther, "Romanian", "rumunski"}},
    NamedBy{"rum", {Kind::kOther, "Romanian", "rumunski"}},
    NamedBy{"dutch", {Kind::kOther, "Dutch", "holandski"}},
    NamedBy{"nld", {Kind::kOther, "Dutch", "holandski"}},
    NamedBy{"swedish", {Kind::kOther, "Swedish", "svedski"}},
    NamedBy{"swe", {Kind::kOther, "Swedish", "svedski"}},
    NamedBy{"danish", {Kind::kOther, "Danish", "danski"}},
    NamedBy{"dan", {Kind::kOther, "Danish", "danski"}},
    NamedBy{"norwegian", {Kind::kOther, "Norwegian", "norveski"}},
    NamedBy{"nor", {Kind::kOther, "Norwegian", "norveski"}},
    NamedBy{"finnish", {Kind::kOther, "Finnish", "finski"}},
    NamedBy{"fin", {Kind::kOther, "Finnish", "finski"}},
    NamedBy{"greek", {Kind::kOther, "Greek", "grcki"}},
    NamedBy{"ell", {Kind::kOther, "Greek", "grcki"}},
    NamedBy{"turkish", {Kind::kOther, "Turkish", "turski"}},
    NamedBy{"tur", {Kind::kOther, "Turkish", "turski"}},
    NamedBy{"latin", {Kind::kOther, "Latin", "latinski"}},
    NamedBy{"lat", {Kind::kOther, "Latin", "latinski"}},
    NamedBy{"albanian", {Kind::kOther, "Albanian", "albanski"}},
    NamedBy{"sqi", {Kind::kOther, "Albanian", "albanski"}},
    NamedBy{"japanese", {Kind::kOther, "Japanese", "japanski"}},
    NamedBy{"jpn", {Kind::kOther, "Japanese", "japanski"}},
    NamedBy{"chinese", {Kind::kOther, "Chinese", "kineski"}},
    NamedBy{"zho", {Kind::kOther, "Chinese", "kineski"}},
    NamedBy{"arabic", {Kind::kOther, "Arabic", "arapski"}},
    NamedBy{"ara", {Kind::kOther, "Arabic", "arapski"}},
};

// Windows-1250 letters of neither language: in the stored form the Serbian ones are YUSCII codes,
// so what is left above ASCII and is a letter belongs to some other language (ř, ä, é, ł, ...).
bool IsOtherLetter(unsigned char c) {
  // These codes must be ruled out first, because many of them lie inside the wide range accepted
  // below: 0xE8 (č) would otherwise count as foreign, as its neighbour 0xE9 (é) rightly does.
  switch (c) {
    case 0x8A: case 0x9A: case 0x8E: case 0x9E: case 0xC8: case 0xE8:  // Š š Ž ž Č č
    case 0xC6: case 0xE6: case 0xD0: case 0xF0:                        // Ć ć Đ đ
    case 0xD7: case 0xF7:                                              // × ÷
      return false;
    default:
      break;
  }
  // The range stops at 0xFE since 0xFF is a lone dot accent in Windows-1250, not a letter. Below
  // 0xC0 letters and signs are mixed, so the letters there are listed singly.
  return c == 0x8C || c == 0x8D || c == 0x8F || c == 0x9C || c == 0x9D || c == 0x9F ||
         c == 0xA3 || c == 0xA5 || c == 0xAA || c == 0xAF || c == 0xB3 || c == 0xB9 ||
         c == 0xBA || c == 0xBC || c == 0xBE || c == 0xBF || (c >= 0xC0 && c <= 0xFE);
}

// Letters kept as examples in the question.
constexpr std::size_t kLetterExamples = 6;

// Only ever sets `found`, never clears it, so one flag can serve both sides of a pair. The
// examples gather in the note over all pairs: distinct bytes in the order first met, up to
// kLetterExamples, after which further letters still set the flag.
void NoteOtherLetters(std::string_view text, ImportLanguageNote& note, bool& found) {
  for (const char byte : text) {
    const auto c = static_cast<unsigned char>(byte);
    if (!IsOtherLetter(c)) continue;
    found = true;
    if (note.other_letters.size() < kLetterExamples &&
        note.other_letters.find(byte) == std::string::npos) {
      note.other_letters += byte;
    }
  }
}

}  // namespace

// The result points into the constant table, so it stays valid for the whole run and nobody frees
// it. An unknown word gives null, and so does an empty one, as no entry is empty.
const LanguageName* LanguageOfWord(std::string_view word) {
  for (const NamedBy& named : kWords) {
    if (word == named.word) return &named.language;
  }
  return nullptr;
}

std::vector<const LanguageName*> LanguagesNamed(std::string_view name) {
  std::vector<const LanguageName*> named;
  std::string word;
  // Runs one step past the end, where a blank is supplied, so that the last word is looked up like
  // the others. In "en-sr" the hyphen ends "en" and this extra blank ends "sr", giving English and
  // then Serbian.
  for (std::size_t i = 0; i <= name.size(); ++i) {
    const char c = i < name.size() ? name[i] : ' ';
    if (std::isalpha(static_cast<unsigned char>(c))) {
      word += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      continue;
    }
    // Two separators in a row leave an empty word here, which finds nothing.
    if (const LanguageName* language = LanguageOfWord(word)) {
      // One entry per language, whichever of its words named it.
      const bool seen = std::any_of(named.begin(), named.end(), [&](const LanguageName* known) {
        return std::string_view(known->english) == language->english;
      });
      if (!seen) named.push_back(language);
    }
    word.clear();
  }
  return named;
}

// The order of the names does not matter to the verdict, and the two languages may be confirmed by
// different names: one saying "english" and another "serbian" count as both.
ImportLanguageNote CheckLanguages(const std::vector<std::string>& names, const PairList& pairs) {
  ImportLanguageNote note;
  bool english = false;
  bool serbian = false;
  for (const std::string& name : names) {
    for (const LanguageName* language : LanguagesNamed(name)) {
      switch (language->kind) {
        case Kind::kEnglish: english = true; break;
        case Kind::kSerbian: serbian = true; break;
        case Kind::kOther: {
          // LanguagesNamed drops repeats within one name only; the same language may come again
          // from the next name, so it is checked against the whole note.
          const bool seen = std::any_of(
              note.other_languages.begin(), note.other_languages.end(),
              [&](const ImportLanguageNote::Language& known) {
                return known.english == language->english;
              });
          if (!seen) note.other_languages.push_back({language->english, language->serbian});
          break;
        }
      }
    }
  }
  // A pair counts once, however many foreign letters it has and whether they are on one side or
  // both, so the count can be compared with the number of pairs.
  for (std::size_t i = 0; i < pairs.size(); ++i) {
    bool found = false;
    NoteOtherLetters(pairs.english(i), note, found);
    NoteOtherLetters(pairs.serbian(i), note, found);
    if (found) ++note.pairs_with_other_letters;
  }
  const bool named_both = english && serbian;
  // Times 50 means more than one pair in fifty, or 2 percent, without division: of 100 pairs, 2
  // give 100, which is not above 100, but 3 give 150 and raise doubt. In a list below 50 pairs a
  // single such pair is enough. An empty list compares 0 with 0 and is doubtful only through a
  // name.
  note.doubtful = !note.other_languages.empty() ||
                  (!named_both && static_cast<std::size_t>(note.pairs_with_other_letters) * 50 > pairs.size());
  return note;
}

}  // namespace zolvik
