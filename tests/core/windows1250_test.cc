#include "core/windows1250.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace zolvik {
namespace {

bool Undefined(int b) { return b == 0x81 || b == 0x83 || b == 0x88 || b == 0x90 || b == 0x98; }

TEST(Windows1250Test, EveryDefinedByteRoundTripsAndNoTwoShareACodePoint) {
  std::set<char32_t> seen;
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    const char32_t cp = Windows1250ToUnicode(static_cast<unsigned char>(b));
    if (Undefined(b)) {
      EXPECT_EQ(cp, U'\uFFFD');
      continue;
    }
    EXPECT_NE(cp, U'\uFFFD');
    EXPECT_TRUE(seen.insert(cp).second) << "code point used twice";
    EXPECT_EQ(UnicodeToWindows1250(cp), static_cast<unsigned char>(b));
    if (b < 0x80) {
      EXPECT_EQ(cp, static_cast<char32_t>(b));
    }
    // The same through the whole-text helpers.
    const std::string one(1, static_cast<char>(b));
    EXPECT_EQ(Utf8ToWindows1250(Windows1250ToUtf8(one)), one);
  }
  EXPECT_EQ(seen.size(), 251u);
}

TEST(Windows1250Test, KnownLetters) {
  struct Case {
    unsigned char byte;
    char32_t cp;
  };
  const Case cases[] = {
      {0x80, U'\u20AC'},  // euro sign
      {0x8A, U'\u0160'}, {0x9A, U'\u0161'},  // Š š
      {0xD0, U'\u0110'}, {0xF0, U'\u0111'},  // Đ đ
      {0xC8, U'\u010C'}, {0xE8, U'\u010D'},  // Č č
      {0xC6, U'\u0106'}, {0xE6, U'\u0107'},  // Ć ć
      {0x8E, U'\u017D'}, {0x9E, U'\u017E'},  // Ž ž
      {0xA0, U'\u00A0'}, {0xE1, U'\u00E1'}, {0xFF, U'\u02D9'},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.byte));
    EXPECT_EQ(Windows1250ToUnicode(c.byte), c.cp);
    EXPECT_EQ(UnicodeToWindows1250(c.cp), c.byte);
  }
  EXPECT_EQ(Windows1250ToUtf8("\x8Aljiva \xE8"), "\u0160ljiva \u010D");
  EXPECT_EQ(Utf8ToWindows1250("\u0160ljiva \u010D"), "\x8Aljiva \xE8");
}

TEST(Windows1250Test, WhatCannotBeEncoded) {
  // Code points outside the code page, the replacement character itself (it stands for the
  // undefined bytes, which must not come back as real bytes) and malformed UTF-8.
  const char* cases[] = {
      "\u00E0",              // à is not in the code page
      "ok \u4E2D",           // CJK
      "\U0001F600",          // beyond the BMP
      "\uFFFD",              // replacement character
      "\xC3",                // truncated sequence
      "\xC0\x80",            // overlong NUL
      "\xE0\x80\xAF",        // overlong slash
      "\xED\xA0\x80",        // surrogate
      "\xF4\x90\x80\x80",    // beyond U+10FFFF
      "\x80",                // stray continuation byte
      "\xFF",                // never valid in UTF-8
  };
  for (const char* c : cases) {
    SCOPED_TRACE(c);
    EXPECT_EQ(Utf8ToWindows1250(c), std::nullopt);
  }
  for (char32_t cp : {U'\u00E0', U'\uFFFD', U'\U0001F600', char32_t{0x110000}}) {
    EXPECT_EQ(UnicodeToWindows1250(cp), std::nullopt) << static_cast<uint32_t>(cp);
  }
  EXPECT_EQ(Utf8ToWindows1250(""), "");
  EXPECT_EQ(Windows1250ToUtf8(""), "");
  EXPECT_EQ(Windows1250ToUtf8("\x81"), "\uFFFD");
}

TEST(Windows1250Test, YusciiCodesShowAsSerbianLetters) {
  EXPECT_EQ(YusciiToUtf8("@[\\]^`{|}~"), "\u017D\u0160\u0110\u0106\u010C\u017E\u0161\u0111\u0107\u010D");
  EXPECT_EQ(YusciiToUtf8("^A[A"), "\u010CA\u0160A");
  // Every other byte shows as the code page has it.
  const std::string yuscii = "@[\\]^`{|}~";
  for (int b = 0; b < 256; ++b) {
    if (yuscii.find(static_cast<char>(b)) != std::string::npos) continue;
    EXPECT_EQ(YusciiToUnicode(static_cast<unsigned char>(b)),
              Windows1250ToUnicode(static_cast<unsigned char>(b)))
        << b;
  }
}

}  // namespace
}  // namespace zolvik
