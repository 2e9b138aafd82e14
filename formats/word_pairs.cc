#include "formats/word_pairs.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>
#include <utility>

#include "core/letter_folding.h"
#include "core/serbian_cyrillic.h"
#include "core/utf8.h"
#include "core/windows1250.h"
#include "formats/dictionary_languages.h"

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

// English or Serbian, whichever a name names first (other languages named are passed over).
std::optional<Headwords> FirstLanguageNamed(std::string_view name) {
  for (const LanguageName* language : LanguagesNamed(name)) {
    if (language->kind == LanguageName::Kind::kEnglish) return Headwords::kEnglish;
    if (language->kind == LanguageName::Kind::kSerbian) return Headwords::kSerbian;
  }
  return std::nullopt;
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

// Adds the letters of GuessHeadwords' count in an article's headword and translations.
void CountSerbianLetters(const Article& article, std::size_t& in_headwords,
                         std::size_t& in_translations) {
  in_headwords += SerbianLetters(article.headword);
  for (const std::string& translation : article.translations) {
    in_translations += SerbianLetters(translation);
  }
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

namespace {

bool IsAscii(std::string_view text) {
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// What a byte is to the one-pass conversion to the stored form.
enum ByteKind : unsigned char {
  kAscii,      // kept as it is (then folded)
  kYuscii,     // @ [ \ ] ^ ` { | } ~: the YUSCII codes of the stored form, which would read as
               // Serbian letters; no stored form
  kLead,       // starts a character beyond ASCII
  kCyrillic,   // starts a character of U+0400..U+047F, where the Serbian Cyrillic letters are
};

constexpr std::array<ByteKind, 256> MakeByteKinds() {
  std::array<ByteKind, 256> kinds{};
  for (int c = 0x80; c < 0x100; ++c) kinds[c] = kLead;
  for (const char c : std::string_view("@[\\]^`{|}~")) kinds[static_cast<unsigned char>(c)] = kYuscii;
  kinds[0xD0] = kinds[0xD1] = kCyrillic;
  return kinds;
}
constexpr std::array<ByteKind, 256> kByteKinds = MakeByteKinds();

}  // namespace

std::optional<std::string> StoredDictionaryText(std::string_view utf8,
                                                std::optional<uint32_t> width, std::string& why) {
  std::string stored;
  if (AppendStoredDictionaryText(utf8, width, stored)) return stored;
  // Only the reason is wanted now: the conversion step by step, to see where it fails.
  if (IsAscii(utf8)) return StoredForm(utf8, width, why);
  const std::string latin = SerbianCyrillicToLatin(utf8);
  const std::optional<std::string> bytes = Utf8ToWindows1250(latin);
  if (!bytes) {
    why = WhyNotWindows1250(latin);
    return std::nullopt;
  }
  return StoredForm(*bytes, width, why);
}

namespace {

// AppendStoredDictionaryText; `latin` says that the Cyrillic in the text was written in Latin.
bool AppendStoredForm(std::string_view utf8, std::optional<uint32_t> width, bool latin,
                      std::string& out) {
  // FoldEntryText byte by byte.
  static const std::array<char, 256> kFolded = [] {
    std::array<char, 256> folded{};
    for (int c = 0; c < 256; ++c) folded[c] = static_cast<char>(c);
    FoldEntryTextInPlace(folded.data(), folded.size());
    return folded;
  }();
  // No character takes more than a byte in Windows-1250, so the text is written in place.
  const std::size_t start = out.size();
  out.resize(start + utf8.size());
  char* const begin = out.data() + start;
  char* end = begin;
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const unsigned char c = static_cast<unsigned char>(utf8[pos]);
    const ByteKind kind = kByteKinds[c];
    if (kind == kAscii) {
      *end++ = kFolded[c];
      ++pos;
      continue;
    }
    if (kind == kCyrillic && !latin) {
      // Written in Latin first; a text without Cyrillic is its own Latin form.
      out.resize(start);
      return AppendStoredForm(SerbianCyrillicToLatin(utf8), width, true, out);
    }
    char32_t code_point = 0;
    std::optional<unsigned char> byte;
    if (kind != kYuscii && NextCodePoint(utf8, pos, code_point)) byte = UnicodeToWindows1250(code_point);
    if (!byte) {
      out.resize(start);
      return false;
    }
    *end++ = kFolded[*byte];
  }
  const std::size_t size = static_cast<std::size_t>(end - begin);
  if (!width && size > kLargestFieldWidth) {
    out.resize(start);
    return false;
  }
  out.resize(start + size);
  return true;
}

}  // namespace

bool AppendStoredDictionaryText(std::string_view utf8, std::optional<uint32_t> width,
                                std::string& out) {
  return AppendStoredForm(utf8, width, false, out);
}

void PairList::add(std::string_view english, std::string_view serbian) {
  const std::size_t english_start = buffer_.size();
  buffer_ += english;
  const Span english_span = spanAfter(english_start);
  const std::size_t serbian_start = buffer_.size();
  buffer_ += serbian;
  add(english_span, spanAfter(serbian_start));
}

std::size_t PairList::longestText() const {
  std::size_t longest = 0;
  for (const Pair& pair : pairs_) {
    longest = std::max({longest, pair.english.size, pair.serbian.size});
  }
  return longest;
}

void PairList::swapSidesFrom(std::size_t first) {
  for (std::size_t i = first; i < pairs_.size(); ++i) {
    std::swap(pairs_[i].english, pairs_[i].serbian);
  }
}

ArticlePairs::ArticlePairs(std::optional<Headwords> headwords, std::optional<uint32_t> width,
                           PairsRead& read)
    : headwords_(headwords), width_(width), read_(read), first_pair_(read.pairs.size()) {}

void ArticlePairs::add(const Article& article) {
  if (!headwords_) CountSerbianLetters(article, letters_in_headwords_, letters_in_translations_);
  if (article.headword.empty() || article.translations.empty()) {
    ++read_.empty_articles;
    return;
  }
  std::string& buffer = read_.pairs.buffer();
  const std::size_t headword_start = buffer.size();
  const bool headword_stored = AppendStoredDictionaryText(article.headword, width_, buffer);
  const PairList::Span headword = read_.pairs.spanAfter(headword_start);
  std::string why;
  bool headword_why_known = false;
  for (const std::string& translation : article.translations) {
    const std::size_t start = buffer.size();
    if (headword_stored && AppendStoredDictionaryText(translation, width_, buffer)) {
      read_.pairs.add(headword, read_.pairs.spanAfter(start));
      continue;
    }
    ++read_.skipped;
    if (skipped_.size() + read_.skipped_examples.size() >= kSkipExamples) continue;
    // The reason, as the conversion gives it: the headword's when it has no stored form.
    if (!headword_stored) {
      if (!headword_why_known) StoredDictionaryText(article.headword, width_, why);
      headword_why_known = true;
    } else {
      StoredDictionaryText(translation, width_, why);
    }
    skipped_.push_back({article.headword, translation, why});
  }
}

void ArticlePairs::finish() {
  const Headwords headwords = headwords_.value_or(
      letters_in_headwords_ > letters_in_translations_ ? Headwords::kSerbian : Headwords::kEnglish);
  if (headwords == Headwords::kSerbian) read_.pairs.swapSidesFrom(first_pair_);
  for (const Skipped& s : skipped_) {
    const std::string& english = headwords == Headwords::kEnglish ? s.headword : s.translation;
    const std::string& serbian = headwords == Headwords::kEnglish ? s.translation : s.headword;
    read_.skipped_examples.push_back(english + " / " + serbian + ": " + s.why);
  }
  skipped_.clear();
}

void AddArticlePairs(const std::vector<Article>& articles, Headwords headwords,
                     std::optional<uint32_t> width, PairsRead& read) {
  std::size_t count = read.pairs.size();
  for (const Article& article : articles) count += article.translations.size();
  read.pairs.reserve(count);
  ArticlePairs pairs(headwords, width, read);
  for (const Article& article : articles) pairs.add(article);
  pairs.finish();
}

std::optional<Headwords> HeadwordsNamed(const std::vector<std::string>& names) {
  for (const std::string& name : names) {
    if (const std::optional<Headwords> named = FirstLanguageNamed(name)) return named;
  }
  return std::nullopt;
}

Headwords GuessHeadwords(const std::vector<std::string>& names, const std::vector<Article>& articles) {
  if (const std::optional<Headwords> named = HeadwordsNamed(names)) return *named;
  std::size_t in_headwords = 0;
  std::size_t in_translations = 0;
  for (const Article& article : articles) CountSerbianLetters(article, in_headwords, in_translations);
  return in_headwords > in_translations ? Headwords::kSerbian : Headwords::kEnglish;
}

}  // namespace zolvik
