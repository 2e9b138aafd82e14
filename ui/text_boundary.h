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

QString FromStored(std::string_view bytes);
// Characters Windows-1250 cannot hold become '?'.
std::string ToStored(const QString& text);
// nullopt when any character cannot be held.
std::optional<std::string> ToStoredExact(const QString& text);
// One typed character; nullopt when Windows-1250 cannot hold it.
std::optional<char> ToStoredChar(QChar c);
QChar FromStoredChar(char byte);

}  // namespace zolvik::ui

#endif  // ZOLVIK_UI_TEXT_BOUNDARY_H_
