#include "core/letter_folding.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace zolvik {
namespace {

std::string Bytes(std::initializer_list<int> codes) {
  std::string s;
  for (int c : codes) s.push_back(static_cast<char>(c));
  return s;
}

// Every character that one of the four character maps changes, written out row by row as the
// folding rules give it (-1: unchanged). Independent of the implementation's way of building
// its tables, so any slip in either shows up.
struct FoldRow {
  int typed, entry_char, entry_text, lookup;
};
std::map<int, FoldRow> ExpectedRows() {
  std::map<int, FoldRow> rows;
  for (int c = 'a'; c <= 'z'; ++c) rows[c] = {-1, c - 0x20, c - 0x20, c - 0x20};
  rows[0x9A] = {0x7B, 0x5B, 0x5B, -1};  // š
  rows[0xF0] = {0x7C, 0x5C, 0x5C, -1};  // đ
  rows[0xE8] = {0x7E, 0x5E, 0x5E, -1};  // č
  rows[0xE6] = {0x7D, 0x5D, 0x5D, -1};  // ć
  rows[0x9E] = {0x60, 0x40, 0x40, -1};  // ž
  rows[0x8A] = {0x5B, 0x5B, 0x5B, -1};  // Š
  rows[0xD0] = {0x5C, 0x5C, 0x5C, -1};  // Đ
  rows[0xC8] = {0x5E, 0x5E, 0x5E, -1};  // Č
  rows[0xC6] = {0x5D, 0x5D, 0x5D, -1};  // Ć
  rows[0x8E] = {0x40, 0x40, 0x40, -1};  // Ž
  rows[0x7B] = {-1, -1, 0x5B, 0x5B};
  rows[0x7C] = {-1, -1, 0x5C, 0x5C};
  rows[0x7E] = {-1, -1, 0x5E, 0x5E};
  rows[0x7D] = {-1, -1, 0x5D, 0x5D};
  rows[0x60] = {-1, -1, 0x40, 0x40};
  return rows;
}

TEST(LetterFoldingTest, EveryByteFollowsTheFoldingTable) {
  const std::map<int, FoldRow> rows = ExpectedRows();
  for (int b = 0; b < 256; ++b) {
    SCOPED_TRACE(b);
    FoldRow want{b, b, b, b};
    if (auto it = rows.find(b); it != rows.end()) {
      const FoldRow& r = it->second;
      want = {r.typed < 0 ? b : r.typed, r.entry_char < 0 ? b : r.entry_char,
              r.entry_text < 0 ? b : r.entry_text, r.lookup < 0 ? b : r.lookup};
    }
    const char c = static_cast<char>(b);
    const std::string one(1, c);
    EXPECT_EQ(static_cast<unsigned char>(FoldTypedChar(c)), want.typed);
    EXPECT_EQ(static_cast<unsigned char>(FoldEntryChar(c)), want.entry_char);
    EXPECT_EQ(FoldEntryText(one), Bytes({want.entry_text}));
    EXPECT_EQ(FoldLookupText(one), Bytes({want.lookup}));
    // Upper-casing touches a to z and nothing else.
    const int upper = (b >= 'a' && b <= 'z') ? b - 0x20 : b;
    EXPECT_EQ(UpperAscii(one), Bytes({upper}));
    std::string appended = "x";
    AppendUpperAscii(appended, one);
    EXPECT_EQ(appended, "x" + Bytes({upper}));
    // A clipboard text of one non-blank character is that character typed.
    if (b != ' ') {
      EXPECT_EQ(NormalizeClipboardText(one), Bytes({want.typed}));
    }
  }
}

TEST(LetterFoldingTest, CharacterConversions) {
  struct Case {
    int in, typed, entry;
  };
  const Case cases[] = {
      {0x9A, 0x7B, 0x5B},  // š: same-case YUSCII when typed, capital in the entry dialog
      {0x8A, 0x5B, 0x5B},  // Š
      {'a', 'a', 'A'},     // a is kept when typed, upper-cased in the entry dialog
      {0x0D, 0x0D, 0x0D},  // Enter passes unchanged
      {0x7B, 0x7B, 0x7B},  // a small YUSCII code typed as such stays small in both
      {0xE1, 0xE1, 0xE1},  // á is no Serbian letter
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(FoldTypedChar(static_cast<char>(c.in)), static_cast<char>(c.typed));
    EXPECT_EQ(FoldEntryChar(static_cast<char>(c.in)), static_cast<char>(c.entry));
  }
}

TEST(LetterFoldingTest, TextConversions) {
  const std::string casa = Bytes({0xE8, 'a', 0x9A, 'a'});  // čaša
  struct Case {
    const char* name;
    std::string (*fold)(std::string_view);
    std::string in, out;
  };
  const Case cases[] = {
      {"entry: Windows-1250 letters to capital YUSCII", FoldEntryText, casa,
       Bytes({0x5E, 'A', 0x5B, 'A'})},
      {"entry: small YUSCII code to its capital", FoldEntryText, Bytes({'x', 0x7B, 'y'}),
       Bytes({'X', 0x5B, 'Y'})},
      {"entry: English text folds alike", FoldEntryText, "house of cards", "HOUSE OF CARDS"},
      {"entry: empty", FoldEntryText, "", ""},
      {"lookup: Windows-1250 letters stay", FoldLookupText, casa, Bytes({0xE8, 'A', 0x9A, 'A'})},
      {"lookup: small YUSCII and letters", FoldLookupText, Bytes({0x7B, 'u', 'm', 'a'}),
       Bytes({0x5B, 'U', 'M', 'A'})},
      {"lookup: empty", FoldLookupText, "", ""},
      {"clipboard: leading blanks dropped, trailing kept", NormalizeClipboardText,
       Bytes({' ', ' ', 0x8A, 'u', 'm', 'a', ' '}), Bytes({0x5B, 'u', 'm', 'a', ' '})},
      {"clipboard: blanks only", NormalizeClipboardText, "   ", ""},
      {"clipboard: a leading tab is kept", NormalizeClipboardText, "\t word", "\t word"},
      {"clipboard: line break at start kept", NormalizeClipboardText, " \r\nx", "\r\nx"},
      {"clipboard: inner blanks kept, case kept", NormalizeClipboardText, " two  Words",
       "two  Words"},
      {"clipboard: empty", NormalizeClipboardText, "", ""},
      {"upper: only a to z", UpperAscii, Bytes({'a', 'Z', 0x7B, 0xE8, 'q'}),
       Bytes({'A', 'Z', 0x7B, 0xE8, 'Q'})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.fold(c.in), c.out);
  }
}

// Every byte value at every place of a text longer than two steps of eight, over a background
// without small letters: found exactly when upper-casing would change the text.
TEST(LetterFoldingTest, HasSmallAsciiExactlyWhenUpperCasingChanges) {
  for (int b = 0; b < 256; ++b) {
    for (size_t place = 0; place < 19; ++place) {
      std::string text(19, 'Z');
      text[place] = static_cast<char>(b);
      const std::string_view whole(text);
      for (const std::string_view part : {whole, whole.substr(place), whole.substr(0, place + 1)}) {
        EXPECT_EQ(HasSmallAscii(part), UpperAscii(part) != part) << b << " at " << place;
      }
    }
  }
  EXPECT_FALSE(HasSmallAscii(""));
  EXPECT_FALSE(HasSmallAscii(Bytes({0xE1, 0xFA, 0x60, 0x7B, 0x40, 0x5B, 0x00, 0xFF, 0x80})));
}

TEST(LetterFoldingTest, EntryFoldLeavesNothingToFoldAgain) {
  std::string all;
  for (int b = 0; b < 256; ++b) all.push_back(static_cast<char>(b));
  const std::string folded = FoldEntryText(all);
  ASSERT_EQ(folded.size(), all.size());
  EXPECT_EQ(FoldEntryText(folded), folded);
  EXPECT_EQ(FoldLookupText(folded), folded);
  for (unsigned char c : folded) {
    EXPECT_FALSE(c >= 'a' && c <= 'z') << int(c);
    EXPECT_FALSE(c == 0x60 || (c >= 0x7B && c <= 0x7E)) << int(c);
    EXPECT_FALSE(c == 0x9A || c == 0xF0 || c == 0xE8 || c == 0xE6 || c == 0x9E || c == 0x8A ||
                 c == 0xD0 || c == 0xC8 || c == 0xC6 || c == 0x8E)
        << int(c);
  }
}

}  // namespace
}  // namespace zolvik
