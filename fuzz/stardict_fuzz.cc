// Arbitrary bytes as the parts of a StarDict dictionary: the .ifo text, the .idx, one article's
// data under a sametypesequence, and the same data as markup. Each reader must refuse bad input
// with zolvik::Error or read it, and the readable parts must go through the stored form's
// conversion, made in one pass exactly as step by step; nothing else may happen. The .idx and the
// data are also read as a whole dictionary from files, as the program reads one, under an .ifo
// whose counts fit them as often as not. The first byte picks the offset width and whether the
// article is read with a type sequence; the rest is cut into the parts at zero-zero separators.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>

#include "core/errors.h"
#include "core/serbian_cyrillic.h"
#include "core/windows1250.h"
#include "formats/stardict_reader.h"
#include "formats/word_pairs.h"

namespace {

void Check(bool condition) {
  if (!condition) std::abort();
}

// The stored form made in one pass equals the conversion step by step: Latin, Windows-1250,
// StoredForm.
void CheckStoredForm(std::string_view utf8) {
  using namespace zolvik;
  std::optional<std::string> expected;
  if (const std::optional<std::string> bytes = Utf8ToWindows1250(SerbianCyrillicToLatin(utf8))) {
    std::string why;
    expected = StoredForm(*bytes, {}, why);
  }
  std::string out = "x";
  Check(AppendStoredDictionaryText(utf8, {}, out) == expected.has_value());
  Check(out == "x" + expected.value_or(""));
  std::string why;
  Check(StoredDictionaryText(utf8, {}, why) == expected);
  Check(why.empty() == expected.has_value());
}

void WriteFile(const std::string& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(),
                                                               static_cast<long>(bytes.size()));
}

// A folder of this process's own for the dictionary's files.
const std::string& Folder() {
  static const std::string folder = [] {
    char name[] = "/tmp/zolvik-stardict-fuzz-XXXXXX";
    if (::mkdtemp(name) == nullptr) std::abort();
    return std::string(name);
  }();
  return folder;
}

std::vector<std::string_view> Parts(std::string_view data, std::size_t count) {
  std::vector<std::string_view> parts;
  while (parts.size() + 1 < count) {
    const std::size_t end = data.find(std::string_view("\0\0", 2));
    if (end == std::string_view::npos) break;
    parts.push_back(data.substr(0, end));
    data.remove_prefix(end + 2);
  }
  parts.push_back(data);
  parts.resize(count);
  return parts;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t flags = data[0];
  const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
  const std::vector<std::string_view> parts = Parts(rest, 4);
  using namespace zolvik;
  try {
    stardict::ParseIfo(parts[0], "fuzz.ifo");
  } catch (const Error&) {
  }
  const std::string_view sequence_of_file = (flags & 2) ? parts[3].substr(0, 4) : "m";
  {
    // The word count a well-formed index of these bytes would have: one headword end per entry.
    const auto words = std::count(parts[1].begin(), parts[1].end(), '\0');
    const std::string base = Folder() + "/d";
    WriteFile(base + ".ifo", "StarDict's dict ifo file\nversion=2.4.2\nwordcount=" +
                                 std::to_string(words) + "\nidxfilesize=" +
                                 std::to_string(parts[1].size()) + "\nidxoffsetbits=" +
                                 ((flags & 1) ? "64" : "32") + "\nsametypesequence=" +
                                 std::string(sequence_of_file) + "\n");
    WriteFile(base + ".idx", parts[1]);
    WriteFile(base + ".dict", parts[2]);
    try {
      for (const Article& article : stardict::ReadDictionary(base + ".ifo").articles) {
        CheckStoredForm(article.headword);
        for (const std::string& translation : article.translations) CheckStoredForm(translation);
      }
    } catch (const Error&) {
    }
  }
  try {
    stardict::ParseSyn(parts[1], "fuzz.syn");
  } catch (const Error&) {
  }
  const std::string_view sequence = (flags & 2) ? parts[3].substr(0, 4) : std::string_view();
  try {
    std::vector<std::string> translations =
        stardict::TranslationsOfData(parts[2], sequence, "fuzz.idx, entry 1");
    for (const std::string& translation : translations) CheckStoredForm(translation);
  } catch (const Error&) {
  }
  CheckStoredForm(parts[2]);
  for (const char type : {'h', 'x', 'g'}) stardict::MarkupToText(parts[2], type);
  return 0;
}
