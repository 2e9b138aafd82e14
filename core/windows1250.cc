/*
 * Converts single characters and whole texts between Windows-1250 bytes, Unicode code points and
 * UTF-8. Bytes below 0x80 map to themselves; the rest go through one table, and the reverse table
 * is computed from it at compile time, so the two directions cannot drift apart. The YUSCII
 * functions read ten ASCII codes as letters and leave every other byte to the Windows-1250
 * decoder.
 */
#include "core/windows1250.h"

#include <algorithm>
#include <array>
#include <utility>

#include "core/utf8.h"

namespace zolvik {
namespace {

// Serves both as the mark of an undefined byte in the table and as the result of decoding one.
constexpr char32_t kReplacement = 0xFFFD;

// The upper half of the code page (0x80..0xFF); the lower half is ASCII. U+FFFD marks the five
// bytes the code page leaves undefined.
constexpr char32_t kUpperHalf[128] = {
    0x20AC, 0xFFFD, 0x201A, 0xFFFD, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0xFFFD, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,  // 0x88
    0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0xFFFD, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,  // 0x98
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7,  // 0xA0
    0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,  // 0xA8
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7,  // 0xB0
    0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,  // 0xB8
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7,  // 0xC0
    0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,  // 0xC8
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,  // 0xD0
    0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,  // 0xD8
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7,  // 0xE0
    0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,  // 0xE8
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7,  // 0xF0
    0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,  // 0xF8
};

using ReverseEntry = std::pair<char32_t, unsigned char>;

// The defined upper-half bytes sorted by code point, for a binary search when encoding.
constexpr auto MakeReverse() {
  // The size is the 128 upper bytes less the five undefined ones. It must match the table: a spare
  // slot would stay zero and sort to the front as a false entry, and one too few would be written
  // past the end.
  std::array<ReverseEntry, 123> reverse{};
  size_t n = 0;
  for (int i = 0; i < 128; ++i) {
    if (kUpperHalf[i] != kReplacement) {
      reverse[n++] = {kUpperHalf[i], static_cast<unsigned char>(0x80 + i)};
    }
  }
  std::sort(reverse.begin(), reverse.end());
  return reverse;
}
constexpr auto kReverse = MakeReverse();

}  // namespace

char32_t Windows1250ToUnicode(unsigned char byte) {
  return byte < 0x80 ? byte : kUpperHalf[byte - 0x80];
}

std::optional<unsigned char> UnicodeToWindows1250(char32_t code_point) {
  if (code_point < 0x80) return static_cast<unsigned char>(code_point);
  // Pairs compare by code point first and byte second, so a probe with byte 0 never sorts after
  // the entry sought. For U+017D the search lands on the pair with byte 0x8E.
  auto it = std::lower_bound(kReverse.begin(), kReverse.end(), ReverseEntry{code_point, 0});
  // A code point between two entries lands on the next larger one, hence the equality test. U+FFFD
  // is not in the table, so an undefined byte does not survive decoding and encoding.
  if (it == kReverse.end() || it->first != code_point) return std::nullopt;
  return it->second;
}

std::string Windows1250ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) AppendUtf8(out, Windows1250ToUnicode(static_cast<unsigned char>(c)));
  return out;
}

std::optional<std::string> Utf8ToWindows1250(std::string_view utf8) {
  std::string out;
  // Each code point takes at least one UTF-8 byte and gives exactly one here, so this is always
  // enough.
  out.reserve(utf8.size());
  size_t pos = 0;
  while (pos < utf8.size()) {
    char32_t cp = 0;
    if (!NextCodePoint(utf8, pos, cp)) return std::nullopt;
    const std::optional<unsigned char> byte = UnicodeToWindows1250(cp);
    if (!byte) return std::nullopt;
    out.push_back(static_cast<char>(*byte));
  }
  return out;
}

// The mapping cannot be reversed: 0x40 and 0x8E both give U+017D, and a stored @ meant as that
// sign also comes out as the letter.
char32_t YusciiToUnicode(unsigned char byte) {
  switch (byte) {
    case 0x40: return 0x017D;  // Ž
    case 0x5B: return 0x0160;  // Š
    case 0x5C: return 0x0110;  // Đ
    case 0x5D: return 0x0106;  // Ć
    case 0x5E: return 0x010C;  // Č
    case 0x60: return 0x017E;  // ž
    case 0x7B: return 0x0161;  // š
    case 0x7C: return 0x0111;  // đ
    case 0x7D: return 0x0107;  // ć
    case 0x7E: return 0x010D;  // č
    default: return Windows1250ToUnicode(byte);
  }
}

std::string YusciiToUtf8(std::string_view stored) {
  std::string out;
  out.reserve(stored.size());
  for (char c : stored) AppendUtf8(out, YusciiToUnicode(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace zolvik
