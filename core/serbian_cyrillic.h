#ifndef ZOLVIK_CORE_SERBIAN_CYRILLIC_H_
#define ZOLVIK_CORE_SERBIAN_CYRILLIC_H_

#include <string>
#include <string_view>

namespace zolvik {

// Serbian written in Cyrillic has one Latin spelling, letter for letter, and only the Latin one
// fits the stored 8-bit form. These functions give it: Љ Њ Џ become LJ NJ DŽ (Lj Nj Dž before a
// small letter), Ђ Ћ Ч Ш Ж become Đ Ć Č Š Ž, small letters alike. Every other character, other
// Cyrillic letters included, is kept as it is. The dictionary tool and the program's Unicode
// boundary both convert through here.

// UTF-32 in and out.
std::u32string SerbianCyrillicToLatin(std::u32string_view text);
// UTF-8 in and out; bytes that are not well-formed UTF-8 are kept as they are.
std::string SerbianCyrillicToLatin(std::string_view utf8);

}  // namespace zolvik

#endif  // ZOLVIK_CORE_SERBIAN_CYRILLIC_H_
