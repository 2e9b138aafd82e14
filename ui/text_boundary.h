#ifndef ZOLVIK_UI_TEXT_BOUNDARY_H_
#define ZOLVIK_UI_TEXT_BOUNDARY_H_

#include <optional>
#include <string>
#include <string_view>

#include <QChar>
#include <QString>

namespace zolvik::ui {

// The only place where texts cross between the stored 8-bit Windows-1250 form and Qt's Unicode.
// YUSCII codes stay the ASCII characters they are; the word font draws them as Serbian letters.
// Words typed, pasted or copied in Serbian Cyrillic come in written in the Latin alphabet
// (core/serbian_cyrillic.h), since the code page has no Cyrillic.

QString FromStored(std::string_view bytes);
// Cyrillic in Latin; characters Windows-1250 still cannot hold become '?'.
std::string ToStored(const QString& text);
// Cyrillic in Latin; nullopt when any other character cannot be held.
std::optional<std::string> ToStoredLatin(const QString& text);
// The text as it is, nullopt when any character cannot be held (Cyrillic included).
std::optional<std::string> ToStoredExact(const QString& text);
// One typed character: usually one byte, two for the Cyrillic digraph letters (љ gives "lj"),
// empty when Windows-1250 cannot hold it.
std::string ToStoredKey(QChar c);
QChar FromStoredChar(char byte);

}  // namespace zolvik::ui

#endif  // ZOLVIK_UI_TEXT_BOUNDARY_H_
