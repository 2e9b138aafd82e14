#include "core/word_lookup.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/letter_folding.h"
#include "core/sorted_rows.h"
#include "core/table.h"
#include "core/view_filter.h"
#include "tests/core/lookup_scan.h"

namespace zolvik {
namespace {

using namespace lookup_scan;  // NOLINT: the scan and its records are this file's vocabulary
constexpr auto kScan = LookupResult::Reached::kScan;
constexpr auto kLineEmptied = LookupResult::Reached::kLineEmptied;

// --- the documented cases on one small dictionary ------------------------------------------------

const std::vector<Pair>& SmallDictionary() {
  static const std::vector<Pair> pairs = {
      {"HOUSE", "KU]A"},
      {"HOUSE", "DOM"},
      {"HO", "HO"},
      {"HOT", "VRU]"},
      {"HOTEL", "HOTEL"},
      {"INTERNATIONAL", "ME\\UNARODNI"},
      {"INTERNATIONALE", "INTERNACIONALA"},
      {"INTERNATIONALLY", "ME\\UNARODNO"},
      {"ABcd", "mixed case"},
      {"ABCE", "ABCE"},
      {"O'CLOCK", "SATI"},
      {"O'", "APOSTROF"},
      {"[UMA", "FOREST"},
      {"{UMA", "small yuscii"},
      {"X", "IKS"},
      {"XYLOPHONE", "KSILOFON"},
      {"TELEVISIOA", "AGREES IN NINE"},
      {"TELEVISION", "TELEVIZIJA"},
      {"&", "I"},
  };
  return pairs;
}

TEST(WordLookupTest, DocumentedCases) {
  struct Case {
    const char* name;
    const char* text;
    const char* direction;
    Text current_english;  // nullopt: no entry current
    Text current_serbian;
    const char* translations;
    int64_t view_count;
    LookupResult::Reached reached;  // kScan: the view was scanned, with the grid detached
  };
  const Case cases[] = {
      {"exact match held twice: both translations, the first entry current", "house", "E>S",
       "HOUSE", "KU]A", "KU]A; DOM; ", 5, kScan},
      {"two characters that are an entry score 99", "HO", "E>S", "HO", "HO", "HO; ", 5, kScan},
      {"no exact match: longest prefix wins", "HOTELS", "E>S", "HOTEL", "HOTEL", "", 5, kScan},
      {"longer than ten: the first entry agreeing in ten characters", "INTERNATIONALIST",
       "E>S", "INTERNATIONAL", "ME\\UNARODNI", "", 3, kScan},
      {"ten agreeing characters beat nine", "televisions", "E>S", "TELEVISION", "TELEVIZIJA",
       "", 2, kScan},
      {"longer than ten with an exact match", "internationale", "E>S", "INTERNATIONALE",
       "INTERNACIONALA", "INTERNACIONALA; ", 3, kScan},
      {"capitals then small letters still match exactly", "abcd", "E>S", "ABcd", "mixed case",
       "MIXED CASE; ", 2, kScan},
      {"apostrophe among the first two characters", "o'clock", "E>S", "O'CLOCK", "SATI",
       "SATI; ", 2, kScan},
      {"small YUSCII text is folded; small stored code never matches", "{uma", "E>S", "[UMA",
       "FOREST", "FOREST; ", 1, kScan},
      {"nothing begins with the two characters", "QQ", "E>S", std::nullopt, std::nullopt, "", 0,
       kScan},
      {"one character: first entry, nothing collected even for an exact entry", "x", "E>S", "X",
       "IKS", "", 2, kLineEmptied},
      {"Serbian direction searches the Serbian field", "ku]a", "S>E", "HOUSE", "KU]A",
       "HOUSE; ", 1, kScan},
      {"Serbian direction, one character", "m", "S>E", "INTERNATIONAL", "ME\\UNARODNI", "", 2,
       kLineEmptied},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto table = MakeMainTable(SmallDictionary());
    LookupResult result;
    result.translations = "stale";
    result.row = 1234;
    Lookup(*table, result, c.text, c.direction);
    const std::string order = std::string_view(c.direction) == "E>S" ? "Engleski" : "Srpski";
    EXPECT_EQ(table->currentOrder(), order);
    EXPECT_TRUE(table->filtered());
    EXPECT_EQ(table->recordCount(), c.view_count);
    EXPECT_EQ(table->fieldValue("Engleski"), c.current_english);
    EXPECT_EQ(table->fieldValue("Srpski"), c.current_serbian);
    EXPECT_EQ(result.translations, c.translations);
    EXPECT_EQ(result.reached, c.reached);
  }
}

TEST(WordLookupTest, EmptyTextOnlySelectsTheOrderAndEmptiesTheLine) {
  auto table = MakeMainTable(SmallDictionary());
  LookupResult result;
  Lookup(*table, result, "hotel", "E>S");
  EXPECT_EQ(result.translations, "HOTEL; ");
  Lookup(*table, result, "", "S>E");
  EXPECT_EQ(table->currentOrder(), "Srpski");
  EXPECT_EQ(table->filterText(), PrefixFilterText("Engleski", "HO"));
  EXPECT_EQ(table->fieldValue("Engleski"), "HOTEL");  // same entry, now in the Serbian order
  EXPECT_EQ(table->recordCount(), 5);
  EXPECT_EQ(result.translations, "");
  EXPECT_EQ(result.row, -1);
}

TEST(WordLookupTest, UnknownDirectionKeepsOrderAndFilter) {
  for (const char* direction : {"", "e>s", "E>S ", "X"}) {
    SCOPED_TRACE(direction);
    auto table = MakeMainTable(SmallDictionary());
    LookupResult result;
    Lookup(*table, result, "ho", "E>S");
    // Two or more characters: nothing is read, the last entry of the old view stays current.
    Lookup(*table, result, "hotel", direction);
    EXPECT_EQ(table->currentOrder(), "Engleski");
    EXPECT_EQ(table->filterText(), PrefixFilterText("Engleski", "HO"));
    EXPECT_EQ(table->currentRow(), table->recordCount() - 1);
    EXPECT_TRUE(table->eof());
    EXPECT_EQ(result.translations, "");
    EXPECT_EQ(result.row, -1);
    // One character: the first entry of the old view.
    Lookup(*table, result, "x", direction);
    EXPECT_EQ(table->fieldValue("Engleski"), "HO");
  }
}

TEST(WordLookupTest, ClosedTableRaisesAtTheFirstMoveWithTheGridAttached) {
  struct Case {
    const char* text;
    const char* prefix;
  };
  for (const Case& c : {Case{"x", "X"}, Case{"house", "HO"}}) {
    SCOPED_TRACE(c.text);
    Table table("dsZolvik");
    table.declareOrder("Srpski", "srpski");
    table.declareOrder("Engleski", "engleski");
    LookupResult result;
    result.translations = "old";
    try {
      Lookup(table, result, c.text, "S>E");
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_STREQ(e.what(), "dsZolvik: Cannot perform this operation on a closed dataset");
    }
    // The line was emptied; the scan, for which the grid is detached, was not reached.
    EXPECT_EQ(result.reached, LookupResult::Reached::kLineEmptied);
    EXPECT_EQ(result.translations, "");
    // The settings are kept for when the table opens.
    EXPECT_EQ(table.currentOrder(), "Srpski");
    EXPECT_EQ(table.filterText(), PrefixFilterText("Srpski", c.prefix));
    EXPECT_TRUE(table.filtered());
  }
  Table table("dsZolvik");
  table.declareOrder("Srpski", "srpski");
  table.declareOrder("Engleski", "engleski");
  LookupResult result;
  EXPECT_NO_THROW(Lookup(table, result, "", "E>S"));
  EXPECT_EQ(result.reached, LookupResult::Reached::kLineEmptied);
}

// A translation without a value at an exact match reads as the empty text: the lookup completes
// and the grid comes back, instead of failing with the grid left blank.
TEST(WordLookupTest, TranslationWithoutValueReadsAsEmptyText) {
  auto table = MakeMainTable({{"CAT", std::nullopt}, {"CAT", "MA^KA"}, {"CATS", "MA^KE"}});
  LookupResult result;
  Lookup(*table, result, "cat", "E>S");
  EXPECT_EQ(result.translations, "; MA^KA; ");
  EXPECT_EQ(table->fieldValue("Engleski"), "CAT");
  EXPECT_EQ(table->fieldValue("Srpski"), std::nullopt);
  EXPECT_EQ(result.reached, LookupResult::Reached::kScan);
}

// --- the fast lookup against the scan on random dictionaries ---------------------------------------

// Words of few characters, so prefixes collide, with small YUSCII codes among them; with small
// letters a-z too or (as entered words are stored) without, which the lookup answers another way.
class RandomDictionary {
 public:
  RandomDictionary(uint32_t seed, bool small_letters)
      : rng_(seed),
        chars_(std::string(small_letters ? "AABBCaab'[{`@" : "AABBCC'[{`@") + '\xE8' + ' ') {}

  std::string Word(size_t min_len, size_t max_len) {
    std::string w;
    const size_t len = Pick(min_len, max_len);
    for (size_t i = 0; i < len; ++i) w.push_back(chars_[Pick(0, chars_.size() - 1)]);
    return w;
  }

  std::vector<Pair> Pairs(size_t count) {
    std::vector<Pair> pairs;
    while (pairs.size() < count) {
      const int kind = static_cast<int>(Pick(0, 9));
      if (kind == 0 && !pairs.empty()) {
        pairs.push_back(pairs[Pick(0, pairs.size() - 1)]);  // a duplicate pair
      } else if ((kind == 1 || kind == 4) && !pairs.empty()) {
        // A sibling of a held word: cut somewhere and given another tail, so that words share
        // prefixes of every length, past ten characters too.
        const Pair& base = pairs[Pick(0, pairs.size() - 1)];
        auto sibling = [this](const Text& word) -> Text {
          if (!word) return Word(1, 14);
          return word->substr(0, Pick(0, word->size())) + Word(0, 8);
        };
        pairs.push_back({sibling(base.english), sibling(base.serbian)});
      } else {
        Text english = Word(1, 14);
        Text serbian = Word(1, 14);
        if (kind == 2) serbian.reset();
        if (kind == 3) english.reset();
        pairs.push_back({english, serbian});
      }
    }
    return pairs;
  }

  // A search text: mostly a stored word, re-cased, cut or extended; sometimes anything.
  std::string Search(const std::vector<Pair>& pairs) {
    std::string s;
    const Pair& p = pairs[Pick(0, pairs.size() - 1)];
    const Text& source = Pick(0, 1) ? p.english : p.serbian;
    if (!source || Pick(0, 5) == 0) return Word(0, 12);
    s = *source;
    for (char& c : s) {
      if (c >= 'A' && c <= 'Z' && Pick(0, 2) == 0) c = static_cast<char>(c + 32);
    }
    switch (Pick(0, 3)) {
      case 0: s = s.substr(0, Pick(0, s.size())); break;
      case 1: s += Word(1, 3); break;
      default: break;
    }
    return s;
  }

  size_t Pick(size_t lo, size_t hi) { return std::uniform_int_distribution<size_t>(lo, hi)(rng_); }

 private:
  std::mt19937 rng_;
  std::string chars_;
};

TEST(WordLookupTest, SameResultAsScanningTheView) {
  const char* directions[] = {"E>S", "S>E", "E>S", "S>E", ""};
  for (uint32_t seed = 1; seed <= 80; ++seed) {
    const bool small_letters = seed % 2 == 0;
    RandomDictionary random(seed, small_letters);
    const std::vector<Pair> pairs = random.Pairs(random.Pick(0, 1) ? 60 : 400);
    auto fast_table = MakeMainTable(pairs);
    auto scan_table = MakeMainTable(pairs);
    ASSERT_EQ(SortedRows(*fast_table).mayHoldSmallLetters(), small_letters);
    LookupResult fast_result;
    LookupResult scan_result;
    for (int i = 0; i < 60; ++i) {
      const std::string text = random.Search(pairs);
      const char* direction = directions[random.Pick(0, 4)];
      SCOPED_TRACE("seed " + std::to_string(seed) + " text [" + text + "] direction [" +
                   direction + "]");
      Lookup(*fast_table, fast_result, text, direction);
      ScanTranslateWord(*scan_table, scan_result, text, direction);
      const Snapshot fast = Take(*fast_table, fast_result);
      const Snapshot scan = Take(*scan_table, scan_result);
      ASSERT_TRUE(fast == scan) << "fast: " << Describe(fast) << "\nscan: " << Describe(scan);
    }
  }
}

// A dictionary of several thousand entries, where the orders answer the two-character view from
// their keys' first bytes and ranges hold many blocks; words are added between lookups. Without
// small letters at first, the dictionary gets one half-way.
TEST(WordLookupTest, SameResultAsScanningALargeDictionaryThatChanges) {
  for (const bool small_letters : {true, false}) {
    RandomDictionary random(2024, small_letters);
    std::vector<Pair> pairs = random.Pairs(6000);
    // Words held many times, short and longer than an inline key, for long runs of exact matches.
    for (int k = 0; k < 150; ++k) {
      pairs.push_back({"BA", "BA" + std::to_string(k)});
      pairs.push_back({"BAAB'[{AB", std::string(1 + k % 3, 'C')});
    }
    auto fast_table = MakeMainTable(pairs);
    auto scan_table = MakeMainTable(pairs);
    LookupResult fast_result;
    LookupResult scan_result;
    for (int i = 0; i < 200; ++i) {
      if (i % 40 == 39) {
        Pair added = random.Pairs(1).front();
        if (i == 119) added = {"ABcd", "small letters"};
        for (Table* t : {fast_table.get(), scan_table.get()}) {
          t->append();
          if (added.english) t->setFieldText("Engleski", *added.english);
          if (added.serbian) t->setFieldText("Srpski", *added.serbian);
          t->post();
        }
        pairs.push_back(added);
      }
      const std::string text = random.Search(pairs);
      const char* direction = random.Pick(0, 1) ? "E>S" : "S>E";
      SCOPED_TRACE("text [" + text + "] direction [" + direction + "]");
      Lookup(*fast_table, fast_result, text, direction);
      ScanTranslateWord(*scan_table, scan_result, text, direction);
      const Snapshot fast = Take(*fast_table, fast_result);
      const Snapshot scan = Take(*scan_table, scan_result);
      ASSERT_TRUE(fast == scan) << "fast: " << Describe(fast) << "\nscan: " << Describe(scan);
      ASSERT_EQ(SortedRows(*fast_table).mayHoldSmallLetters(), small_letters || i >= 119);
    }
  }
}

}  // namespace
}  // namespace zolvik
