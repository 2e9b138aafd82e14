#ifndef ZOLVIK_STATE_SETTINGS_FILE_H_
#define ZOLVIK_STATE_SETTINGS_FILE_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zolvik {

// The settings file's name, opened in the process's current directory.
inline constexpr char kSettingsFileName[] = "Zolvik.ini";

// What the settings file carries from one run to the next: the main window's outer bounds and
// five codes. Codes are kept byte for byte, never checked against the known values; an empty
// code means "not set".
struct Settings {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Width = 0;
  int32_t Height = 0;
  std::string DictMode;
  std::string Lenguage;
  std::string AlwaysOnTop;
  std::string AutoTranslate;
  std::string TranslateDirection;

  bool operator==(const Settings&) const = default;
};

// The result of reading a settings file. Reading stops at the first of the four numbers whose
// value is not an integer: the numbers before it keep their values, the later ones stay 0 and all
// codes stay empty. What the five codes held in the file is kept apart in any case, so that
// writing the file again need not lose them.
struct SettingsReadResult {
  Settings values;
  Settings held;            // the five codes as the file holds them; its numbers stay 0
  int numbers_read = 0;     // 0..4: how many of Left, Top, Width, Height were stored
  std::string failed_key;   // the key reading stopped at; empty when everything was read
  std::string error;        // "'<text>' is not a valid integer value" when it stopped

  bool ok() const { return failed_key.empty(); }
  bool boundsRead() const { return numbers_read == 4; }
};

// Splits 8-bit text into lines: a line ends at CR LF, a lone LF or a lone CR; a last line without
// an end still counts; a NUL byte ends the text. Lines are not trimmed; empty lines are kept.
std::vector<std::string_view> SplitSettingsLines(std::string_view text);

// The value of `key`: the first line whose text before its first "=" equals the key, ASCII
// letters compared without regard to case; everything after that "=", untrimmed. Empty when no
// line matches (lines without "=" never do).
std::string_view FindSettingsValue(const std::vector<std::string_view>& lines,
                                   std::string_view key);

// Integer conversion of a stored number: optional leading blanks, then either an optional sign
// and decimal digits fitting 32 bits signed, or a hexadecimal prefix ("$", "x", "0x", x in either
// case) and hex digits fitting 32 bits, taken as signed ($FFFFFFFF is -1). Nothing may follow.
// nullopt for anything else, the empty text included.
std::optional<int32_t> ParseSettingsInteger(std::string_view text);

// Reads the values out of the file's bytes. Never throws; see SettingsReadResult.
SettingsReadResult ParseSettings(std::string_view bytes);

// The file's bytes for `settings`: the nine keys in their fixed order, a key with an empty value
// left out, every line ended by CR LF. Numbers are plain decimal.
std::string FormatSettings(const Settings& settings);

// Far more than the nine keys ever take; a larger file is not one the program wrote.
inline constexpr uint64_t kMaxSettingsFileSize = 64 * 1024;

// Reads the whole file. Throws zolvik::Error("Cannot open file <path>") when it is no regular file
// or cannot be opened, and "<path> is too large for a settings file (...)" beyond
// kMaxSettingsFileSize.
std::string ReadSettingsFileBytes(const std::string& path);

// Replaces the file whole with FormatSettings(settings), atomically: on failure the old file stays
// as it was and zolvik::Error("Cannot create file <path>") is thrown (a read-only file included).
void WriteSettingsFile(const std::string& path, const Settings& settings);

}  // namespace zolvik

#endif  // ZOLVIK_STATE_SETTINGS_FILE_H_
