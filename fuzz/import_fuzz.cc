// The import of a dictionary file into a main table, with fuzzed pairs on both sides: the source
// file is written and read back through the table file, and the merge must add exactly the source
// pairs that the main table did not hold yet, each once, in source order, and report them.
// Input: the main table's pairs, one a line as "English TAB Serbian" (no tab: no Serbian value),
// then an empty line, then the source file's pairs in the same form. The first byte, if any, sets
// the fields' width of the source (1 to 64) and is not part of the pairs.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/dictionary_import.h"
#include "core/errors.h"
#include "core/table.h"

namespace {

using Pair = std::pair<std::string, std::string>;  // as text: no value reads as ""
using Value = std::optional<std::string>;

void Check(bool condition) {
  if (!condition) std::abort();
}

std::vector<std::pair<Value, Value>> ParsePairs(std::string_view text) {
  std::vector<std::pair<Value, Value>> pairs;
  while (!text.empty()) {
    const size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    const size_t tab = line.find('\t');
    Value serbian;
    if (tab != std::string_view::npos) serbian = std::string(line.substr(tab + 1));
    pairs.emplace_back(std::string(line.substr(0, tab)), serbian);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return pairs;
}

void Fill(zolvik::Table& table, uint32_t width, const std::vector<std::pair<Value, Value>>& pairs) {
  table.create({{"Engleski", width}, {"Srpski", width}});
  for (const auto& [english, serbian] : pairs) {
    table.append();
    if (english) table.setFieldText("Engleski", *english);
    if (serbian) table.setFieldText("Srpski", *serbian);
    table.post();
  }
}

std::multiset<Pair> Held(zolvik::Table& table) {
  std::multiset<Pair> held;
  table.setFiltered(false);
  for (table.first(); !table.eof(); table.next()) {
    held.emplace(table.fieldText("Engleski"), table.fieldText("Srpski"));
  }
  return held;
}

class CountingProgress : public zolvik::ImportProgress {
 public:
  void setMaximum(int64_t maximum) override { maxima.push_back(maximum); }
  void setPosition(int64_t position) override {
    Check(position == last + 1);
    last = position;
  }
  std::vector<int64_t> maxima;
  int64_t last = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint32_t source_width = 1 + data[0] % 64;
  const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);
  const size_t split = input.find("\n\n");
  const auto main_pairs = ParsePairs(input.substr(0, split));
  const auto source_pairs = ParsePairs(
      split == std::string_view::npos ? std::string_view() : input.substr(split + 2));

  // tmpfs where there is one: the save flushes to disk, which should cost nothing here.
  static const std::string path =
      (std::filesystem::exists("/dev/shm") ? std::string("/dev/shm") : std::string("/tmp")) +
      "/zolvik_import_fuzz_" + std::to_string(::getpid()) + ".dat";
  {
    zolvik::Table source("dsSource");
    Fill(source, source_width, source_pairs);
    source.saveToFile(path);
  }

  zolvik::Table main_table("dsZolvik");
  main_table.declareOrder("Srpski", "srpski");
  main_table.declareOrder("Engleski", "engleski");
  Fill(main_table, 64, main_pairs);  // as wide as any source: nothing is cut on the way in
  main_table.selectOrder("Srpski");
  main_table.setFilterText("engleski = 'A*'");
  main_table.setFiltered(true);
  const std::multiset<Pair> before = Held(main_table);
  main_table.setFiltered(true);

  // What the merge must add: each source pair, cut to the source's width on its way through the
  // file, unless the main table or an earlier addition holds it.
  std::set<Pair> present(before.begin(), before.end());
  std::vector<Pair> expected_added;
  for (const auto& [english, serbian] : source_pairs) {
    Pair pair(english.value_or("").substr(0, source_width), serbian.value_or("").substr(0, source_width));
    if (present.insert(pair).second) expected_added.push_back(pair);
  }

  zolvik::Table source("cdsImport");
  CountingProgress progress;
  const zolvik::ImportOutcome outcome =
      zolvik::ImportDictionaryFile(path, source, main_table, progress);
  Check(!outcome.refused);
  Check(outcome.added == static_cast<int64_t>(expected_added.size()));
  Check(progress.maxima == std::vector<int64_t>{static_cast<int64_t>(source_pairs.size())});
  Check(progress.last == outcome.added);
  Check(!main_table.filtered() && main_table.currentOrder() == "Engleski");
  std::multiset<Pair> after = before;
  after.insert(expected_added.begin(), expected_added.end());
  Check(Held(main_table) == after);
  return 0;
}
