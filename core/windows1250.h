#ifndef ZOLVIK_CORE_WINDOWS1250_H_
#define ZOLVIK_CORE_WINDOWS1250_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zolvik {

// The Windows-1250 code page: the stored 8-bit form of every text. The Qt boundary and the
// dictionary file tool convert through these tables and nowhere else.

// The Unicode code point of a Windows-1250 byte. The five bytes the code page leaves undefined
// (0x81 0x83 0x88 0x90 0x98) map to U+FFFD.
char32_t Windows1250ToUnicode(unsigned char byte);
// The Windows-1250 byte of a code point, or nullopt when the code page cannot hold it.
std::optional<unsigned char> UnicodeToWindows1250(char32_t code_point);

// Whole texts, UTF-8 on the Unicode side. Decoding never fails; encoding returns nullopt when any
// character cannot be held (or the UTF-8 is malformed).
std::string Windows1250ToUtf8(std::string_view bytes);
std::optional<std::string> Utf8ToWindows1250(std::string_view utf8);

// Shows a stored text as people read it: the YUSCII codes @ [ \ ] ^ ` { | } ~ become
// Ž Š Đ Ć Č ž š đ ć č, everything else as Windows1250ToUtf8. For exporting and for plain fonts.
std::string YusciiToUtf8(std::string_view stored);
char32_t YusciiToUnicode(unsigned char byte);

}  // namespace zolvik

#endif  // ZOLVIK_CORE_WINDOWS1250_H_
