// Feeds arbitrary bytes to the settings reader. Besides memory and undefined-behaviour faults it
// checks that reading never throws, that what was read writes back to a file that reads the same,
// and that every accepted number survives being written in decimal.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "state/settings_file.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);

  const zolvik::SettingsReadResult read = zolvik::ParseSettings(bytes);
  Check(read.numbers_read >= 0 && read.numbers_read <= 4);
  Check(read.ok() == (read.numbers_read == 4));
  Check(read.ok() == read.error.empty());
  if (read.ok()) {
    const zolvik::SettingsReadResult again = zolvik::ParseSettings(zolvik::FormatSettings(read.values));
    Check(again.ok());
    Check(again.values == read.values);
  } else {
    // The codes are never read past a rejected number.
    Check(read.values.DictMode.empty() && read.values.Lenguage.empty() &&
          read.values.AlwaysOnTop.empty() && read.values.AutoTranslate.empty() &&
          read.values.TranslateDirection.empty());
  }

  // The first line of the input as a number on its own.
  const auto lines = zolvik::SplitSettingsLines(bytes);
  if (!lines.empty()) {
    for (std::string_view line : lines) {
      Check(line.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos);
    }
    if (const auto value = zolvik::ParseSettingsInteger(lines.front())) {
      Check(zolvik::ParseSettingsInteger(std::to_string(*value)) == *value);
    }
  }
  return 0;
}
