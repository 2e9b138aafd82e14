// The lookup over a fuzzed table and fuzzed search texts, compared with the lookup done as its
// definition reads, entry by entry: after every lookup both tables and both results must agree.
// Input: the table's pairs, one a line as "English TAB Serbian" (no tab: no Serbian value), then
// an empty line, then the lookups, one a line: the first byte picks the direction ('E' for "E>S",
// 'S' for "S>E", anything else a code that selects nothing), the rest is the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "core/word_lookup.h"
#include "tests/core/lookup_scan.h"

namespace {

std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zolvik::lookup_scan;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find("\n\n");
  const std::string_view table_part = input.substr(0, split);
  const std::string_view lookup_part =
      split == std::string_view::npos ? std::string_view() : input.substr(split + 2);

  std::vector<Pair> pairs;
  for (std::string_view line : Lines(table_part)) {
    const size_t tab = line.find('\t');
    Pair pair;
    pair.english = std::string(line.substr(0, tab));
    if (tab != std::string_view::npos) pair.serbian = std::string(line.substr(tab + 1));
    pairs.push_back(std::move(pair));
  }
  auto fast_table = MakeMainTable(pairs);
  auto scan_table = MakeMainTable(pairs);
  zolvik::LookupResult fast_result;
  zolvik::LookupResult scan_result;
  for (std::string_view line : Lines(lookup_part)) {
    if (line.empty()) continue;
    const std::string_view direction = line[0] == 'E' ? "E>S" : line[0] == 'S' ? "S>E" : "?";
    const std::string_view text = line.substr(1);
    Lookup(*fast_table, fast_result, text, direction);
    ScanTranslateWord(*scan_table, scan_result, text, direction);
    if (!(Take(*fast_table, fast_result) == Take(*scan_table, scan_result))) std::abort();
  }
  return 0;
}
