#ifndef ZOLVIK_CORE_LETTER_FOLDING_H_
#define ZOLVIK_CORE_LETTER_FOLDING_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace zolvik {

// The conversions that bring Windows-1250 text into the stored form, where the ten Serbian
// letters with diacritics are 7-bit YUSCII codes. Pure functions, one table lookup per byte.

// A typed character in the main window's edits: Serbian letters to YUSCII, case kept.
char FoldTypedChar(char c);
// A typed character in the word entry dialog: capitals, Serbian letters to capital YUSCII codes.
char FoldEntryChar(char c);
// Both texts of a new or changed entry before they are stored: capitals throughout.
std::string FoldEntryText(std::string_view text);
// The same over `size` bytes in place, for a text already written where it is to be kept.
void FoldEntryTextInPlace(char* text, size_t size);
// The search text of a lookup: a-z and the small YUSCII codes to capitals.
std::string FoldLookupText(std::string_view text);
// A clipboard text: leading blanks dropped, every kept byte through FoldTypedChar.
std::string NormalizeClipboardText(std::string_view text);

// Upper-cases a to z only; every other byte is left as it is.
std::string UpperAscii(std::string_view text);
// Equal when upper-cased by UpperAscii: how names of fields, orders and settings keys compare.
bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b);
// The same, appended to `out` without a temporary text.
void AppendUpperAscii(std::string& out, std::string_view text);
// Whether UpperAscii would change the text: it holds a letter a to z. Eight bytes at a step, so
// that a whole loaded file can be checked at memory speed.
bool HasSmallAscii(std::string_view text);

}  // namespace zolvik

#endif  // ZOLVIK_CORE_LETTER_FOLDING_H_
