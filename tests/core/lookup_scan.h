#ifndef ZOLVIK_TESTS_CORE_LOOKUP_SCAN_H_
#define ZOLVIK_TESTS_CORE_LOOKUP_SCAN_H_

// The lookup as its definition reads, entry by entry, beside what the fast lookup is compared on:
// shared by the lookup's tests and its fuzz target.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/letter_folding.h"
#include "core/table.h"
#include "core/view_filter.h"
#include "core/word_lookup.h"

namespace zolvik::lookup_scan {

using Text = std::optional<std::string>;
struct Pair {
  Text english;
  Text serbian;
};

// The fast lookup as the main window runs it: the row it found made current.
inline void Lookup(Table& table, LookupResult& result, std::string_view text,
                   std::string_view direction) {
  TranslateWord(table, text, direction, result);
  if (result.row >= 0) table.moveToRow(result.row);
}

// A main table as the program opens it: both orders declared, order Engleski, the start-up filter.
inline std::unique_ptr<Table> MakeMainTable(const std::vector<Pair>& pairs) {
  auto table = std::make_unique<Table>("dsZolvik");
  table->declareOrder("Srpski", "srpski");
  table->declareOrder("Engleski", "engleski");
  table->create({{"Engleski", 40}, {"Srpski", 40}});
  table->selectOrder("Engleski");
  for (const Pair& p : pairs) {
    table->append();
    if (p.english) table->setFieldText("Engleski", *p.english);
    if (p.serbian) table->setFieldText("Srpski", *p.serbian);
    table->post();
  }
  table->setFilterText("engleski = '&*'");
  table->setFiltered(true);
  return table;
}

// The lookup exactly as the scan is defined: walk the whole narrowed view entry by entry. The fast
// lookup, run as the main window runs it, must leave the table and the result exactly as this
// does (this one moves the current entry itself and leaves no row to move to).
inline void ScanTranslateWord(Table& table, LookupResult& result, std::string_view text,
                              std::string_view direction) {
  result.reached = LookupResult::Reached::kStart;
  result.row = -1;
  const bool es = direction == "E>S";
  const bool se = direction == "S>E";
  const std::string searched = es ? "Engleski" : "Srpski";
  const std::string translation = es ? "Srpski" : "Engleski";
  if (es) table.selectOrder("Engleski");
  if (se) table.selectOrder("Srpski");
  result.translations.clear();
  result.reached = LookupResult::Reached::kLineEmptied;
  const std::string s = FoldLookupText(text);
  std::optional<Bookmark> b;
  if (s.size() == 1) {
    if (es || se) table.setFilterText(PrefixFilterText(searched, s));
    table.setFiltered(true);
    table.first();
    b = table.bookmark();
  } else if (s.size() >= 2) {
    if (es || se) table.setFilterText(PrefixFilterText(searched, s.substr(0, 2)));
    table.setFiltered(true);
    table.first();
    int best = 0;
    result.reached = LookupResult::Reached::kScan;
    while (!table.eof()) {
      std::string w;
      if (es || se) w = UpperAscii(table.fieldValue(searched).value_or(""));
      int score = 0;
      for (size_t i = 1; i <= 10; ++i) {
        if (i <= w.size() && i <= s.size() && w[i - 1] == s[i - 1]) {
          score = static_cast<int>(i);
        } else {
          break;
        }
      }
      if (w == s) {
        result.translations += UpperAscii(table.fieldValue(translation).value_or("")) + "; ";
        score = 99;
      }
      if (score > best) {
        best = score;
        b = table.bookmark();
      }
      table.next();
    }
  }
  table.gotoBookmark(b);
}

struct Snapshot {
  int64_t row;
  bool eof;
  int64_t count;
  std::string order, filter;
  bool filtered;
  Text english, serbian;
  std::string translations;
  LookupResult::Reached reached;
  bool operator==(const Snapshot&) const = default;
};

inline Snapshot Take(const Table& t, const LookupResult& r) {
  return {t.currentRow(), t.eof(), t.recordCount(), t.currentOrder(), t.filterText(),
          t.filtered(), t.fieldValue("Engleski"), t.fieldValue("Srpski"), r.translations,
          r.reached};
}

inline std::string Describe(const Snapshot& s) {
  auto text = [](const Text& t) { return t ? "'" + *t + "'" : std::string("null"); };
  return "row=" + std::to_string(s.row) + " eof=" + std::to_string(s.eof) +
         " count=" + std::to_string(s.count) + " order=" + s.order + " filter=[" + s.filter +
         "] on=" + std::to_string(s.filtered) + " E=" + text(s.english) +
         " S=" + text(s.serbian) + " line=[" + s.translations +
         "] reached=" + std::to_string(static_cast<int>(s.reached));
}

}  // namespace zolvik::lookup_scan

#endif  // ZOLVIK_TESTS_CORE_LOOKUP_SCAN_H_
