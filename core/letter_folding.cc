/*
 * Converts bytes between Windows-1250, YUSCII and capitals through 256-entry tables built at
 * compile time. Each table starts as the identity, so a byte without a rule passes unchanged. The
 * functions after the unnamed namespace pick a table and apply it with MapChar or MapText, and
 * HasSmallAscii tests by arithmetic instead. One byte gives one byte, so a text keeps its length
 * except for the blanks that NormalizeClipboardText drops.
 */
#include "core/letter_folding.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace zolvik {
namespace {

using ByteMap = std::array<unsigned char, 256>;

// The ten Serbian letters of Windows-1250 with their YUSCII codes of the same case and capital.
struct SerbianLetter {
  unsigned char windows1250;
  unsigned char yuscii_same_case;
  unsigned char yuscii_capital;
};
constexpr SerbianLetter kSerbianLetters[] = {
    {0x9A, 0x7B, 0x5B},  // š
    {0xF0, 0x7C, 0x5C},  // đ
    {0xE8, 0x7E, 0x5E},  // č
    {0xE6, 0x7D, 0x5D},  // ć
    {0x9E, 0x60, 0x40},  // ž
    {0x8A, 0x5B, 0x5B},  // Š
    {0xD0, 0x5C, 0x5C},  // Đ
    {0xC8, 0x5E, 0x5E},  // Č
    {0xC6, 0x5D, 0x5D},  // Ć
    {0x8E, 0x40, 0x40},  // Ž
};

// The five small YUSCII codes; each capital partner is 0x20 lower.
constexpr unsigned char kSmallYuscii[] = {0x60, 0x7B, 0x7C, 0x7D, 0x7E};

constexpr ByteMap Identity() {
  ByteMap map{};
  for (int i = 0; i < 256; ++i) map[i] = static_cast<unsigned char>(i);
  return map;
}

// Stops at 'z': the neighbouring codes 0x60 and 0x7B to 0x7E are YUSCII letters and need
// SmallYusciiToCapital.
constexpr void UpperCase(ByteMap& map) {
  for (int c = 'a'; c <= 'z'; ++c) map[c] = static_cast<unsigned char>(c - 0x20);
}

constexpr void SmallYusciiToCapital(ByteMap& map) {
  for (unsigned char c : kSmallYuscii) map[c] = static_cast<unsigned char>(c - 0x20);
}

// š (0x9A) becomes 0x7B and Š (0x8A) becomes 0x5B; a byte that is already YUSCII stays as it is.
constexpr ByteMap MakeTypedMap() {
  ByteMap map = Identity();
  for (const SerbianLetter& l : kSerbianLetters) map[l.windows1250] = l.yuscii_same_case;
  return map;
}

// Takes 0x9A straight to 0x5B, but leaves a small YUSCII code such as 0x7B alone; MakeEntryTextMap
// folds that one too.
constexpr ByteMap MakeEntryCharMap() {
  ByteMap map = Identity();
  UpperCase(map);
  for (const SerbianLetter& l : kSerbianLetters) map[l.windows1250] = l.yuscii_capital;
  return map;
}

constexpr ByteMap MakeEntryTextMap() {
  ByteMap map = MakeEntryCharMap();
  SmallYusciiToCapital(map);
  return map;
}

// Has no rule for Windows-1250 letters: 0x9A stays 0x9A and cannot match a stored 0x5B, so such
// letters must be converted before the lookup.
constexpr ByteMap MakeLookupMap() {
  ByteMap map = Identity();
  UpperCase(map);
  SmallYusciiToCapital(map);
  return map;
}

constexpr ByteMap MakeUpperMap() {
  ByteMap map = Identity();
  UpperCase(map);
  return map;
}

constexpr ByteMap kTyped = MakeTypedMap();
constexpr ByteMap kEntryChar = MakeEntryCharMap();
constexpr ByteMap kEntryText = MakeEntryTextMap();
constexpr ByteMap kLookup = MakeLookupMap();
constexpr ByteMap kUpper = MakeUpperMap();

// The index goes through unsigned char because a plain char may be signed, which would make 0x9A a
// negative index.
char MapChar(const ByteMap& map, char c) {
  return static_cast<char>(map[static_cast<unsigned char>(c)]);
}

std::string MapText(const ByteMap& map, std::string_view text) {
  std::string out(text.size(), '\0');
  for (size_t i = 0; i < text.size(); ++i) out[i] = MapChar(map, text[i]);
  return out;
}

}  // namespace

char FoldTypedChar(char c) { return MapChar(kTyped, c); }

char FoldEntryChar(char c) { return MapChar(kEntryChar, c); }

std::string FoldEntryText(std::string_view text) { return MapText(kEntryText, text); }

void FoldEntryTextInPlace(char* text, size_t size) {
  for (size_t i = 0; i < size; ++i) text[i] = MapChar(kEntryText, text[i]);
}

std::string FoldLookupText(std::string_view text) { return MapText(kLookup, text); }

// Drops the space character alone, not tabs or line ends. A text of nothing but spaces gives an
// empty result.
std::string NormalizeClipboardText(std::string_view text) {
  size_t start = 0;
  while (start < text.size() && text[start] == ' ') ++start;
  return MapText(kTyped, text.substr(start));
}

std::string UpperAscii(std::string_view text) { return MapText(kUpper, text); }

bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
  // Folding never changes a length, so different sizes settle the answer, and the check keeps b[i]
  // within bounds.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (MapChar(kUpper, a[i]) != MapChar(kUpper, b[i])) return false;
  }
  return true;
}

// `text` must not view `out` itself, since the resize may move its bytes.
void AppendUpperAscii(std::string& out, std::string_view text) {
  const size_t start = out.size();
  out.resize(start + text.size());
  for (size_t i = 0; i < text.size(); ++i) out[start + i] = MapChar(kUpper, text[i]);
}

bool HasSmallAscii(std::string_view text) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t x;
    // memcpy allows a start at any address; byte order does not matter, as a hit in any byte
    // counts.
    std::memcpy(&x, text.data() + i, 8);
    // Per byte, without carries between bytes: the high bit of `below` is set where the low
    // seven bits are at most 'z', that of `above` where they are at least 'a'; ~x keeps the
    // bytes below 0x80.
    const uint64_t low7 = x & (kOnes * 0x7F);
    // Each byte is 0xFA - low7: 'z' (0x7A) gives 0x80, '{' (0x7B) gives 0x7F. The smallest result
    // is 0x7B, so nothing is borrowed.
    const uint64_t below = kOnes * (0x7F + 'z' + 1) - low7;
    // Each byte is low7 + 0x1F: 'a' (0x61) gives 0x80, 0x60 gives 0x7F. The largest sum is 0x9E,
    // so nothing is carried.
    const uint64_t above = low7 + kOnes * (0x7F - ('a' - 1));
    if ((below & above & ~x & (kOnes * 0x80)) != 0) return true;
  }
  // The last bytes, at most seven, are too few for a step of eight.
  for (; i < text.size(); ++i) {
    if (text[i] >= 'a' && text[i] <= 'z') return true;
  }
  return false;
}

}  // namespace zolvik
