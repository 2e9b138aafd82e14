#include "core/serbian_cyrillic.h"

#include <array>

#include "core/utf8.h"

namespace zolvik {
namespace {

struct Letter {
  char32_t capital;         // the Cyrillic capital; its small letter is derived
  std::u32string_view upper;  // the Latin capital(s)
  std::u32string_view title;  // a capital digraph before a small letter: "Lj", not "LJ"
  std::u32string_view lower;
};

// The thirty letters of the Serbian Cyrillic alphabet.
constexpr std::array<Letter, 30> kLetters = {{
    {U'А', U"A", U"A", U"a"},     {U'Б', U"B", U"B", U"b"},     {U'В', U"V", U"V", U"v"},
    {U'Г', U"G", U"G", U"g"},     {U'Д', U"D", U"D", U"d"},     {U'Ђ', U"Đ", U"Đ", U"đ"},
    {U'Е', U"E", U"E", U"e"},     {U'Ж', U"Ž", U"Ž", U"ž"},     {U'З', U"Z", U"Z", U"z"},
    {U'И', U"I", U"I", U"i"},     {U'Ј', U"J", U"J", U"j"},     {U'К', U"K", U"K", U"k"},
    {U'Л', U"L", U"L", U"l"},     {U'Љ', U"LJ", U"Lj", U"lj"},  {U'М', U"M", U"M", U"m"},
    {U'Н', U"N", U"N", U"n"},     {U'Њ', U"NJ", U"Nj", U"nj"},  {U'О', U"O", U"O", U"o"},
    {U'П', U"P", U"P", U"p"},     {U'Р', U"R", U"R", U"r"},     {U'С', U"S", U"S", U"s"},
    {U'Т', U"T", U"T", U"t"},     {U'Ћ', U"Ć", U"Ć", U"ć"},     {U'У', U"U", U"U", U"u"},
    {U'Ф', U"F", U"F", U"f"},     {U'Х', U"H", U"H", U"h"},     {U'Ц', U"C", U"C", U"c"},
    {U'Ч', U"Č", U"Č", U"č"},     {U'Џ', U"DŽ", U"Dž", U"dž"},  {U'Ш', U"Š", U"Š", U"š"},
}};

// The small letters are the capitals' code + 0x20 (А..Я) or + 0x50 (Ѐ..Џ).
constexpr char32_t SmallOf(char32_t capital) {
  return capital >= U'А' ? capital + 0x20 : capital + 0x50;
}

const Letter* FindLetter(char32_t c, bool& small) {
  for (const Letter& letter : kLetters) {
    if (letter.capital == c || SmallOf(letter.capital) == c) {
      small = letter.capital != c;
      return &letter;
    }
  }
  return nullptr;
}

bool IsSmallCyrillic(char32_t c) { return c >= U'а' && c <= U'џ'; }

// The Latin spelling of `c`, or empty when it is not a Serbian Cyrillic letter. `next` is the
// character that follows (0 at the end).
std::u32string_view LatinOf(char32_t c, char32_t next) {
  if (c < U'Ѐ' || c > U'џ') return {};  // most characters: not worth the search
  bool small = false;
  const Letter* letter = FindLetter(c, small);
  if (letter == nullptr) return {};
  if (small) return letter->lower;
  return IsSmallCyrillic(next) ? letter->title : letter->upper;
}

}  // namespace

std::u32string SerbianCyrillicToLatin(std::u32string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::u32string_view latin = LatinOf(text[i], i + 1 < text.size() ? text[i + 1] : 0);
    if (latin.empty()) {
      out += text[i];
    } else {
      out += latin;
    }
  }
  return out;
}

std::string SerbianCyrillicToLatin(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  std::size_t pos = 0;
  while (pos < utf8.size()) {
    const std::size_t start = pos;
    char32_t c = 0;
    if (!NextCodePoint(utf8, pos, c)) {
      out.append(utf8.substr(start, pos - start));
      continue;
    }
    std::size_t next_pos = pos;
    char32_t next = 0;
    if (next_pos < utf8.size() && !NextCodePoint(utf8, next_pos, next)) next = 0;
    const std::u32string_view latin = LatinOf(c, next);
    if (latin.empty()) {
      out.append(utf8.substr(start, pos - start));
    } else {
      for (char32_t l : latin) AppendUtf8(out, l);
    }
  }
  return out;
}

}  // namespace zolvik
