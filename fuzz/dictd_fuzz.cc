// The dictd reader on a fuzzed index and fuzzed data: both must be read cleanly or refused with
// zolvik::Error, every article an index entry points at must split into tidy translations, and
// inflating never gives more than it was asked for.
// Input: the index text, a NUL byte, the data. Data that starts as gzip does is inflated first
// (at most 1 MiB of it, which the first index entries are checked against).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/errors.h"
#include "core/serbian_cyrillic.h"
#include "formats/dictd_reader.h"
#include "formats/gzip.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

bool Tidy(const std::string& text) {
  return !text.empty() && text.front() != ' ' && text.back() != ' ' &&
         text.find('\n') == std::string::npos && text.find("  ") == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  namespace dictd = zolvik::dictd;
  const std::string_view input(reinterpret_cast<const char*>(bytes), size);
  const size_t nul = input.find('\0');
  const std::string_view index_text = input.substr(0, nul);
  std::string data(nul == std::string_view::npos ? std::string_view() : input.substr(nul + 1));

  if (data.starts_with("\x1F\x8B")) {
    constexpr uint64_t kLimit = 1 << 20;
    try {
      data = zolvik::InflateGzip(data, "fuzz.dict.dz", kLimit);
    } catch (const zolvik::Error&) {
      return 0;
    }
    Check(data.size() <= kLimit);
  }
  std::vector<dictd::IndexEntry> index;
  try {
    index = dictd::ParseIndex(index_text, "fuzz.index");
  } catch (const zolvik::Error&) {
    return 0;
  }
  for (const dictd::IndexEntry& entry : index) {
    Check(entry.line >= 1);
    Check(entry.headword.find('\t') == std::string::npos);
    if (entry.offset > data.size() || entry.length > data.size() - entry.offset) continue;
    const zolvik::Article article =
        dictd::ParseArticle(std::string_view(data).substr(entry.offset, entry.length));
    for (const std::string& translation : article.translations) {
      Check(Tidy(translation));
      zolvik::SerbianCyrillicToLatin(std::string_view(translation));
    }
    zolvik::SerbianCyrillicToLatin(std::string_view(article.headword));
  }
  return 0;
}
