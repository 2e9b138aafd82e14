// Arbitrary filter texts: a clean error or a filter that prints back to an equivalent text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/errors.h"
#include "core/view_filter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  zolvik::ViewFilter filter;
  try {
    filter = zolvik::ParseViewFilter(text);
  } catch (const zolvik::Error&) {
    return 0;
  }
  if (filter.prefix && !filter.constant.empty()) {
    const zolvik::ViewFilter again =
        zolvik::ParseViewFilter(zolvik::PrefixFilterText(filter.field, filter.constant));
    if (again.field != filter.field || again.constant != filter.constant || !again.prefix) {
      std::abort();
    }
  }
  return 0;
}
