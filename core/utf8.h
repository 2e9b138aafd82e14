#ifndef ZOLVIK_CORE_UTF8_H_
#define ZOLVIK_CORE_UTF8_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace zolvik {

// Reads the code point that starts at `pos` and moves `pos` past it. Returns false for a malformed
// or overlong sequence, a surrogate or a value beyond U+10FFFF; `pos` then moves one byte on.
bool NextCodePoint(std::string_view text, std::size_t& pos, char32_t& code_point);

// Appends the UTF-8 form of a valid code point.
void AppendUtf8(std::string& out, char32_t code_point);

}  // namespace zolvik

#endif  // ZOLVIK_CORE_UTF8_H_
