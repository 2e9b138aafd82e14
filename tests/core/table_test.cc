#include "core/table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <random>

#include <unistd.h>

#include "core/errors.h"
#include "core/order_list.h"
#include "core/sorted_rows.h"
#include "core/view_filter.h"

namespace zolvik {
namespace {

using Value = std::optional<std::string>;
using Pair = std::pair<Value, Value>;  // Engleski, Srpski

// The main table as the program declares it, filled through the component's own operations.
std::unique_ptr<Table> MakeTable(const std::vector<Pair>& pairs, uint32_t width = 40) {
  auto table = std::make_unique<Table>("dsZolvik");
  table->declareOrder("Srpski", "srpski");
  table->declareOrder("Engleski", "engleski");
  table->create({{"Engleski", width}, {"Srpski", width}});
  for (const auto& [english, serbian] : pairs) {
    table->append();
    if (english) table->setFieldText("Engleski", *english);
    if (serbian) table->setFieldText("Srpski", *serbian);
    table->post();
  }
  return table;
}

std::string Show(const Value& v) { return v ? *v : "<null>"; }

// Reads each entry of the view once, from first() until the end flag.
std::vector<std::string> Walk(Table& table, const char* field = "Engleski") {
  std::vector<std::string> seen;
  table.first();
  while (!table.eof()) {
    seen.push_back(Show(table.fieldValue(field)));
    table.next();
  }
  return seen;
}

std::string Current(const Table& table) {
  return Show(table.fieldValue("Engleski")) + "=" + Show(table.fieldValue("Srpski"));
}

std::string ErrorText(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const Error& e) {
    return e.what();
  }
  return "(no error)";
}

class CountingListener : public TableListener {
 public:
  void viewReset() override { ++resets; }
  void currentMoved() override { ++moves; }
  int resets = 0;
  int moves = 0;
};

TEST(TableTest, ClosedTableKeepsSettingsAndRefusesTheRest) {
  Table table("dsZolvik");
  table.declareOrder("Engleski", "engleski");
  const std::string closed = "dsZolvik: Cannot perform this operation on a closed dataset";
  const std::string no_field = "dsZolvik: Field 'Engleski' not found";
  const std::pair<const char*, std::function<void()>> refused[] = {
      {"first", [&] { table.first(); }},
      {"next", [&] { table.next(); }},
      {"last", [&] { table.last(); }},
      {"eof", [&] { table.eof(); }},
      {"recordCount", [&] { table.recordCount(); }},
      {"append", [&] { table.append(); }},
      {"edit", [&] { table.edit(); }},
      {"post", [&] { table.post(); }},
      {"cancel", [&] { table.cancel(); }},
      {"deleteCurrent", [&] { table.deleteCurrent(); }},
      {"findKey", [&] { table.findKey("A"); }},
      {"open", [&] { table.open(); }},
      {"moveToRow", [&] { table.moveToRow(0); }},
      {"gotoBookmark", [&] { table.gotoBookmark(Bookmark{}); }},
  };
  for (const auto& [name, operation] : refused) EXPECT_EQ(ErrorText(operation), closed) << name;
  EXPECT_EQ(ErrorText([&] { table.fieldText("Engleski"); }), no_field);
  EXPECT_EQ(ErrorText([&] { table.fieldValue("Engleski"); }), no_field);
  EXPECT_EQ(ErrorText([&] { table.setFieldText("Engleski", "A"); }), no_field);
  EXPECT_EQ(ErrorText([&] { table.fieldIndex("Engleski"); }), no_field);
  EXPECT_EQ(ErrorText([&] { table.selectOrder("Nope"); }), "dsZolvik: Index 'Nope' not found");

  // Settings are only kept; no bookmark; going to no bookmark does nothing at all.
  table.selectOrder("ENGLESKI");
  table.setFilterText("engleski = 'B*'");
  table.setFiltered(true);
  EXPECT_EQ(table.currentOrder(), "Engleski");
  EXPECT_EQ(table.filterText(), "engleski = 'B*'");
  EXPECT_TRUE(table.filtered());
  EXPECT_FALSE(table.bookmark().has_value());
  table.gotoBookmark(std::nullopt);
  EXPECT_FALSE(table.isOpen());
  EXPECT_TRUE(table.fields().empty());
  EXPECT_EQ(table.currentRow(), -1);
  EXPECT_EQ(SortedRows(table).field(), -1);
  EXPECT_FALSE(table.valueAtRow(0, 0).has_value());

  // Kept settings apply when the table opens.
  table.create({{"Engleski", 10}, {"Srpski", 10}});
  for (const char* e : {"C", "BB", "A", "B"}) {
    table.append();
    table.setFieldText("Engleski", e);
    table.post();
  }
  EXPECT_EQ(Walk(table), (std::vector<std::string>{"B", "BB"}));
}

TEST(TableTest, WalkReadsEveryEntryOnceAndEndFlagFollowsTheView) {
  auto table = MakeTable({{"B", "b"}, {"A", "a"}, {"C", "c"}});
  EXPECT_EQ(Walk(*table), (std::vector<std::string>{"B", "A", "C"}));  // file order
  table->selectOrder("Engleski");
  EXPECT_EQ(Walk(*table), (std::vector<std::string>{"A", "B", "C"}));

  // Past the last entry: end flag set, the last entry stays current.
  table->last();
  EXPECT_FALSE(table->eof());
  table->next();
  EXPECT_TRUE(table->eof());
  EXPECT_EQ(Current(*table), "C=c");
  table->next();
  EXPECT_TRUE(table->eof());
  EXPECT_EQ(Current(*table), "C=c");

  // An empty view: end flag at once, no current entry, nothing to read, no bookmark.
  table->setFilterText("engleski = 'X*'");
  table->setFiltered(true);
  for (const auto& move : std::vector<std::function<void()>>{[&] { table->first(); },
                                                            [&] { table->last(); },
                                                            [&] { table->next(); }}) {
    move();
    EXPECT_TRUE(table->eof());
    EXPECT_EQ(table->recordCount(), 0);
    EXPECT_EQ(table->currentRow(), -1);
    EXPECT_EQ(table->fieldText("Engleski"), "");
    EXPECT_FALSE(table->fieldValue("Srpski").has_value());
  }
  EXPECT_FALSE(table->bookmark().has_value());
  table->gotoBookmark(table->bookmark());
  EXPECT_TRUE(table->eof());
}

TEST(TableTest, FindKeyLandsOnTheFirstOfEqualKeysAndIsCaseExact) {
  auto table = MakeTable({{"GO", "ICI"},
                          {"TAKE", "UZETI"},
                          {"GO", "OTICI"},
                          {"GOAL", "GOL"},
                          {"GO", "KRENUTI"},
                          {"GA", "X"}});
  EXPECT_EQ(ErrorText([&] { table->findKey("GO"); }), "dsZolvik: No index currently active");

  table->selectOrder("Engleski");
  table->last();
  EXPECT_TRUE(table->findKey("GO"));
  EXPECT_EQ(Current(*table), "GO=ICI");  // the first of the three in the order
  EXPECT_EQ(table->currentRow(), 1);

  table->last();
  EXPECT_FALSE(table->findKey("go"));   // held only in other letter case
  EXPECT_FALSE(table->findKey("G"));    // a prefix is not a key
  EXPECT_FALSE(table->findKey("GOA"));
  EXPECT_EQ(Current(*table), "TAKE=UZETI");  // nothing moved

  // The search stays within the view.
  table->setFilterText("Engleski = 'GOAL'");
  table->setFiltered(true);
  EXPECT_FALSE(table->findKey("GO"));
  EXPECT_TRUE(table->findKey("GOAL"));

  // With the filter on the other field the view is a list; the search still finds the first.
  table->setFilterText("srpski = 'O*'");
  EXPECT_TRUE(table->findKey("GO"));
  EXPECT_EQ(Current(*table), "GO=OTICI");
}

TEST(TableTest, OrderSwitchKeepsTheCurrentEntry) {
  auto table = MakeTable({{"A", "Z"}, {"B", "Y"}, {"C", "X"}, {"D", "W"}});
  table->selectOrder("Engleski");
  table->findKey("B");
  CountingListener listener;
  table->setListener(&listener);

  table->selectOrder("Srpski");
  EXPECT_EQ(Current(*table), "B=Y");
  EXPECT_EQ(table->currentRow(), 2);
  EXPECT_EQ(SortedRows(*table).field(), 1);
  EXPECT_EQ(listener.resets, 1);

  table->selectOrder("srpski");  // already current: nothing changes
  EXPECT_EQ(listener.resets, 1);

  table->selectOrder("");  // the file's own order
  EXPECT_EQ(Current(*table), "B=Y");
  EXPECT_EQ(table->currentRow(), 1);
  EXPECT_EQ(SortedRows(*table).field(), -1);
  EXPECT_EQ(table->currentOrder(), "");
}

TEST(TableTest, FilterSelectsByPrefixOrEqualityAndAlwaysGoesToFirst) {
  auto table = MakeTable({{"'X-RAY", "a"},
                          {"'XA", "b"},
                          {"'Y", "c"},
                          {"X", "d"},
                          {"xa", "e"},
                          {"", "f"},
                          {std::nullopt, "g"},
                          {"&", "h"},
                          {"&AND", "i"}});
  table->selectOrder("Engleski");
  table->setFiltered(true);
  const struct {
    const char* filter;
    std::vector<std::string> view;
  } cases[] = {
      {"engleski = '''X*'", {"'X-RAY", "'XA"}},
      {"ENGLESKI = 'X*'", {"X"}},     // case distinguished
      {"engleski = 'X'", {"X"}},
      {"engleski = '&*'", {"&", "&AND"}},
      {"engleski = ''", {""}},          // the empty text, never the null value
      {"engleski = '*'", {}},
      {"srpski = 'f'", {""}},           // on the other field
      {"srpski = 'g'", {"<null>"}},     // the entry passes by its Serbian; its English is null
      {"", {"<null>", "", "&", "&AND", "'X-RAY", "'XA", "'Y", "X", "xa"}},  // no filter text
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.filter);
    table->setFilterText(c.filter);
    EXPECT_EQ(Walk(*table), c.view);
    EXPECT_EQ(table->recordCount(), static_cast<int64_t>(c.view.size()));
  }

  // Switching the filter on when it is on still goes to the first entry of the view.
  table->setFilterText("engleski = '''*'");
  table->last();
  table->next();
  ASSERT_TRUE(table->eof());
  table->setFiltered(true);
  EXPECT_FALSE(table->eof());
  EXPECT_EQ(table->fieldText("Engleski"), "'X-RAY");

  // Off: all entries, the first current.
  table->setFiltered(false);
  EXPECT_EQ(table->recordCount(), 9);
  EXPECT_FALSE(table->fieldValue("Engleski").has_value());

  // A filter on a field the table lacks is refused while it would apply, and nothing changes.
  table->setFiltered(true);
  EXPECT_EQ(ErrorText([&] { table->setFilterText("Nemacki = 'A*'"); }),
            "dsZolvik: Field 'Nemacki' not found");
  EXPECT_EQ(table->filterText(), "engleski = '''*'");
  EXPECT_EQ(ErrorText([&] { table->setFilterText("Engleski 'A'"); }).rfind("Invalid filter", 0),
            0u);
  EXPECT_EQ(table->recordCount(), 3);
}

// A view ordered by one field and filtered on the other holds exactly the entries the filter
// passes, in the order's sequence; choosing order and filter in one step gives what the two
// steps give, with the filter on or off.
TEST(TableTest, OrderAndFilterInOneStepEqualTheTwoSteps) {
  const std::vector<Pair> pairs = {{"KUCA", "HOUSE"}, {"KUPE", "COUP"}, {"AB", "KUCICA"},
                                   {"ZZ", "KU"},      {"KU", "ZZ"},     {std::nullopt, "KUB"},
                                   {"KUB", std::nullopt}};
  const struct {
    bool filtered;
    const char* order;
    const char* filter;
  } cases[] = {
      {true, "Srpski", "engleski = 'KU*'"},  // the other field's order
      {true, "Engleski", "srpski = 'KU*'"},
      {true, "Engleski", "engleski = 'KU*'"},
      {true, "", "srpski = 'KU*'"},          // no order: the entries' own sequence
      {false, "Srpski", "engleski = 'KU*'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.order) + " / " + c.filter);
    auto two_steps = MakeTable(pairs);
    auto one_step = MakeTable(pairs);
    for (Table* t : {two_steps.get(), one_step.get()}) {
      t->selectOrder("Engleski");
      t->setFilterText("srpski = 'Z*'");
      t->setFiltered(c.filtered);
    }
    two_steps->selectOrder(c.order);
    two_steps->setFilterText(c.filter);
    one_step->selectOrderAndFilterText(c.order, c.filter);
    EXPECT_EQ(Current(*one_step), Current(*two_steps));
    EXPECT_EQ(one_step->currentOrder(), two_steps->currentOrder());
    EXPECT_EQ(one_step->filterText(), two_steps->filterText());
    EXPECT_EQ(Walk(*one_step), Walk(*two_steps));
  }
  // The entries a cross-field filter passes, in the order's sequence.
  auto table = MakeTable(pairs);
  table->setFiltered(true);
  table->selectOrderAndFilterText("Srpski", "engleski = 'KU*'");
  EXPECT_EQ(Walk(*table), (std::vector<std::string>{"KUB", "KUPE", "KUCA", "KU"}));
}

// Orders of a few thousand entries answer views of one- and two-byte prefixes from the first two
// bytes of their keys; the views must stay those the filter defines, also for bytes a short key
// pads with (zero), after a change, and when the view is narrowed from the filter's parts.
TEST(TableTest, PrefixViewsOfALargeOrderAreThoseTheFilterDefines) {
  std::mt19937 random(7);
  const std::string alphabet("AB'a\0\xFF", 6);
  const auto word = [&](size_t max_length) {
    std::string w;
    for (size_t n = random() % (max_length + 1); n > 0; --n) w += alphabet[random() % 6];
    return w;
  };
  std::vector<Pair> pairs;
  for (int i = 0; i < 6000; ++i) {
    pairs.push_back({random() % 50 == 0 ? Value() : Value(word(4)), Value(word(3))});
  }
  auto table = MakeTable(pairs);
  auto parsed = MakeTable(pairs);
  for (Table* t : {table.get(), parsed.get()}) t->setFiltered(true);
  const auto expected = [&](const std::string& prefix) {
    std::vector<std::string> texts;
    for (const Pair& p : pairs) {
      if (p.first && p.first->compare(0, prefix.size(), prefix) == 0) texts.push_back(*p.first);
    }
    std::sort(texts.begin(), texts.end());
    return texts;
  };
  const std::vector<std::string> prefixes = {"A",  "a",  "'",  std::string(1, '\0'), "\xFF",
                                             "AB", "Ba", "'A", std::string("A\0", 2),
                                             std::string("\0A", 2), "\xFF\xFF", "Q", "AQ"};
  for (int round = 0; round < 2; ++round) {
    for (const std::string& prefix : prefixes) {
      SCOPED_TRACE("round " + std::to_string(round) + " prefix of " +
                   std::to_string(prefix.size()) + " [" + prefix + "]");
      parsed->selectOrderAndFilterText("Engleski", PrefixFilterText("Engleski", prefix));
      table->selectOrderAndPrefixFilter("Engleski", "Engleski", prefix);
      EXPECT_EQ(Walk(*table), expected(prefix));
      EXPECT_EQ(Walk(*parsed), expected(prefix));
      EXPECT_EQ(table->filterText(), parsed->filterText());
      EXPECT_EQ(table->currentOrder(), parsed->currentOrder());
    }
    // A change, and the views see it.
    for (const std::string& prefix : prefixes) {
      pairs.push_back({prefix + "B", "NEW"});
      for (Table* t : {table.get(), parsed.get()}) {
        t->append();
        t->setFieldText("Engleski", prefix + "B");
        t->setFieldText("Srpski", "NEW");
        t->post();
      }
    }
  }
}

TEST(TableTest, NullIsNotEmptyAndTextsAreCutToTheWidth) {
  auto table = MakeTable({}, 4);
  table->append();
  table->setFieldText("srpski", "");  // field names without regard to case
  table->post();
  EXPECT_FALSE(table->fieldValue("Engleski").has_value());
  EXPECT_EQ(table->fieldValue("Srpski"), std::optional<std::string>(""));
  EXPECT_EQ(table->fieldText("Engleski"), "");

  table->append();
  table->setFieldText("Engleski", "ABCDEFG");
  table->setFieldText("Srpski", "ABCD");
  table->post();
  EXPECT_EQ(table->fieldText("Engleski"), "ABCD");
  EXPECT_EQ(table->fieldText("Srpski"), "ABCD");

  EXPECT_EQ(ErrorText([&] { table->setFieldText("Engleski", "X"); }),
            "dsZolvik: Dataset not in edit or insert mode");
  EXPECT_EQ(ErrorText([&] { table->fieldText("Nemacki"); }), "dsZolvik: Field 'Nemacki' not found");

  // In the order a null value comes before every text, the empty text included.
  table->append();
  table->setFieldText("Engleski", "");
  table->post();
  table->selectOrder("Engleski");
  EXPECT_EQ(Walk(*table), (std::vector<std::string>{"<null>", "", "ABCD"}));
}

TEST(TableTest, PostPutsTheEntryInItsPlaceAndMakesItCurrent) {
  auto table = MakeTable({{"B", "1"}, {"D", "2"}, {"F", "3"}});
  table->selectOrder("Engleski");
  table->first();

  table->append();
  table->setFieldText("Engleski", "E");
  table->post();
  EXPECT_EQ(Current(*table), "E=<null>");
  EXPECT_EQ(table->currentRow(), 2);
  EXPECT_EQ(Walk(*table), (std::vector<std::string>{"B", "D", "E", "F"}));

  // A change of the ordering field moves the entry; others keep their places.
  table->findKey("F");
  table->edit();
  table->setFieldText("Engleski", "A");
  table->post();
  EXPECT_EQ(table->currentRow(), 0);
  EXPECT_EQ(Walk(*table), (std::vector<std::string>{"A", "B", "D", "E"}));
  EXPECT_EQ(Walk(*table, "Srpski"), (std::vector<std::string>{"3", "1", "2", "<null>"}));

  // Moving ends a pending entry: stored if a field was set, else dropped.
  table->append();
  table->setFieldText("Engleski", "C");
  table->first();
  table->append();
  table->last();
  EXPECT_FALSE(table->editing());
  EXPECT_EQ(Walk(*table), (std::vector<std::string>{"A", "B", "C", "D", "E"}));

  // Cancel drops; edit() on an empty view starts a new entry.
  table->edit();
  table->setFieldText("Engleski", "Z");
  table->cancel();
  table->setFilterText("engleski = 'Q*'");
  table->setFiltered(true);
  table->edit();
  table->setFieldText("Engleski", "QUIT");
  table->post();
  EXPECT_EQ(Walk(*table), (std::vector<std::string>{"QUIT"}));
  table->setFiltered(false);
  EXPECT_EQ(table->recordCount(), 6);

  // An entry posted outside the filter leaves its nearest neighbour in the view current.
  table->setFiltered(true);
  table->append();
  table->setFieldText("Engleski", "R");
  table->post();
  EXPECT_EQ(Current(*table), "QUIT=<null>");
  EXPECT_EQ(table->recordCount(), 1);
}

TEST(TableTest, DeleteMakesANeighbourCurrent) {
  const struct {
    const char* order;
    const char* remove;  // the entry made current first (by its English text)
    std::vector<std::string> left;
    std::string current;
  } cases[] = {
      {"Engleski", "B", {"A", "C", "D"}, "C"},
      {"Engleski", "D", {"A", "B", "C"}, "C"},  // the last: the previous one
      {"", "C", {"B", "D", "A"}, "A"},           // file order
      {"", "A", {"B", "D", "C"}, "C"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.order) + " " + c.remove);
    auto table = MakeTable({{"B", "b"}, {"D", "d"}, {"A", "a"}, {"C", "c"}});
    table->selectOrder(c.order);
    table->first();
    while (table->fieldText("Engleski") != c.remove) table->next();
    table->deleteCurrent();
    EXPECT_EQ(table->fieldText("Engleski"), c.current);
    EXPECT_EQ(Walk(*table), c.left);
  }

  auto table = MakeTable({{"A", "a"}});
  table->deleteCurrent();
  EXPECT_EQ(table->recordCount(), 0);
  EXPECT_EQ(table->currentRow(), -1);
  table->deleteCurrent();  // nothing to delete
  EXPECT_TRUE(table->eof());
}

TEST(TableTest, BookmarksReturnToTheirEntry) {
  auto table = MakeTable({{"A", "1"}, {"B", "2"}, {"C", "3"}});
  table->selectOrder("Engleski");
  table->findKey("B");
  const std::optional<Bookmark> mark = table->bookmark();
  ASSERT_TRUE(mark.has_value());
  table->selectOrder("Srpski");
  table->last();
  table->next();
  table->gotoBookmark(mark);
  EXPECT_EQ(Current(*table), "B=2");
  EXPECT_FALSE(table->eof());

  // An entry the view no longer holds, or one of an earlier contents, is not found.
  table->setFilterText("Engleski = 'A'");
  table->setFiltered(true);
  EXPECT_EQ(ErrorText([&] { table->gotoBookmark(mark); }), "dsZolvik: Record not found");
  table->create({{"Engleski", 5}, {"Srpski", 5}});
  table->append();
  table->post();
  EXPECT_EQ(ErrorText([&] { table->gotoBookmark(mark); }), "dsZolvik: Record not found");
}

TEST(TableTest, RowAccessAgreesWithTheViewAndTellsNobody) {
  auto table = MakeTable({{"ABA", "1"}, {"AB", "2"}, {"B", "3"}, {"ABC", "4"}, {"A", "5"},
                          {"AC", "6"}, {std::nullopt, "7"}, {"AB", "8"}});
  table->selectOrder("Engleski");
  CountingListener listener;
  table->setListener(&listener);
  const int english = table->fieldIndex("engleski");
  EXPECT_EQ(SortedRows(*table).field(), english);

  // Rows 0..7: null, A, AB, AB, ABA, ABC, AC, B.
  const struct {
    const char* prefix;
    int64_t from, to;
    std::pair<int64_t, int64_t> rows;
  } cases[] = {
      {"AB", 0, 8, {2, 6}}, {"A", 0, 8, {1, 7}},  {"AB", 3, 5, {3, 5}}, {"ABA", 0, 8, {4, 5}},
      {"Z", 0, 8, {8, 8}},  {"", 0, 8, {1, 8}},   {"AB", -5, 99, {2, 6}}, {"a", 0, 8, {8, 8}},
      {"B", 7, 3, {7, 7}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.prefix);
    EXPECT_EQ(SortedRows(*table).withPrefix(c.prefix, c.from, c.to), c.rows);
  }
  const struct {
    const char* text;
    int64_t from, to, row;
  } not_before[] = {
      {"AB", 0, 8, 2}, {"ABB", 0, 8, 5}, {"", 0, 8, 1},  {"Z", 0, 8, 8},
      {"AB", 3, 8, 3}, {"AB", 0, 2, 2},  {"A", -5, 99, 1}, {"B", 7, 3, 7},
  };
  for (const auto& c : not_before) {
    SCOPED_TRACE(std::string(c.text) + " " + std::to_string(c.from));
    EXPECT_EQ(SortedRows(*table).firstNotBefore(c.text, c.from, c.to), c.row);
  }
  std::vector<std::optional<std::string_view>> values = {"kept"};
  SortedRows(*table).valuesAt(-1, 3, english, values);
  SortedRows(*table).valuesAt(6, 99, table->fieldIndex("Srpski"), values);
  const std::vector<std::optional<std::string_view>> expected = {"kept", std::nullopt, "A",
                                                                 "AB", "6", "3"};
  EXPECT_EQ(values, expected);
  values.clear();
  SortedRows(*table).valuesAt(0, 2, 2, values);  // no such field: no values
  EXPECT_EQ(values, std::vector<std::optional<std::string_view>>(2));
  EXPECT_EQ(table->valueAtRow(4, english), std::optional<std::string_view>("ABA"));
  EXPECT_FALSE(table->valueAtRow(0, english).has_value());
  EXPECT_FALSE(table->valueAtRow(8, english).has_value());
  EXPECT_FALSE(table->valueAtRow(1, 2).has_value());

  table->moveToRow(3);
  EXPECT_EQ(Current(*table), "AB=8");
  EXPECT_EQ(table->currentRow(), 3);
  table->moveToRow(100);
  EXPECT_EQ(table->currentRow(), 7);
  EXPECT_EQ(listener.resets + listener.moves, 0);

  // In a filtered view the rows are the view's.
  table->setFilterText("Engleski = 'AB*'");
  table->setFiltered(true);
  EXPECT_EQ(SortedRows(*table).withPrefix("ABA", 0, table->recordCount()),
            std::make_pair(int64_t{2}, int64_t{3}));
  EXPECT_EQ(table->valueAtRow(0, table->fieldIndex("Srpski")), std::optional<std::string_view>("2"));
}

// Whether a text may hold a small letter is known from the load (the arena of the file) and kept
// up by each way of storing a text.
TEST(TableTest, SmallLettersAreKnownFromTheLoadAndKeptUpByChanges) {
  const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                     ("zolvik_small_" + std::to_string(::getpid()) + ".dat");
  auto table = MakeTable({{"HOUSE", "KU]A"}, {std::nullopt, "{UMA`"}});
  EXPECT_FALSE(SortedRows(*table).mayHoldSmallLetters());
  table->saveToFile(path.string());
  table->loadFromFile(path.string());
  EXPECT_FALSE(SortedRows(*table).mayHoldSmallLetters());

  table->first();
  table->edit();
  table->setFieldText("Srpski", "ku]a");
  table->post();
  EXPECT_TRUE(SortedRows(*table).mayHoldSmallLetters());
  table->saveToFile(path.string());
  table->loadFromFile(path.string());
  EXPECT_TRUE(SortedRows(*table).mayHoldSmallLetters());

  table = MakeTable({});
  table->appendBatch(0, 1, {{"CAT", "MA^KA"}});
  EXPECT_FALSE(SortedRows(*table).mayHoldSmallLetters());
  table->appendBatch(0, 1, {{"DOG", "pas"}});
  EXPECT_TRUE(SortedRows(*table).mayHoldSmallLetters());
  std::filesystem::remove(path);
}

TEST(TableTest, ListenerHearsResetsForRowChangesAndMovesForTheCurrentEntry) {
  auto table = MakeTable({{"A", "1"}, {"B", "2"}, {"C", "3"}});
  CountingListener listener;
  table->setListener(&listener);
  EXPECT_EQ(table->listener(), &listener);
  const struct {
    const char* name;
    std::function<void()> operation;
    int resets, moves;
  } cases[] = {
      {"next", [&] { table->next(); }, 0, 1},
      {"first", [&] { table->first(); }, 0, 1},
      {"first again", [&] { table->first(); }, 0, 0},
      {"order", [&] { table->selectOrder("Srpski"); }, 1, 0},
      {"filter text while off", [&] { table->setFilterText("Engleski = 'B*'"); }, 0, 0},
      {"filter on", [&] { table->setFiltered(true); }, 1, 0},
      {"filter on again", [&] { table->setFiltered(true); }, 0, 0},
      {"filter text while on", [&] { table->setFilterText("Engleski = 'C*'"); }, 1, 0},
      {"filter off", [&] { table->setFiltered(false); }, 1, 0},
      {"append", [&] { table->append(); }, 0, 0},
      {"post",
       [&] {
         table->setFieldText("Engleski", "D");
         table->post();
       },
       1, 0},
      {"delete", [&] { table->deleteCurrent(); }, 1, 0},
      {"last", [&] { table->last(); }, 0, 1},
      {"past the end", [&] { table->next(); }, 0, 1},
      {"close", [&] { table->close(); }, 1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    listener.resets = listener.moves = 0;
    c.operation();
    EXPECT_EQ(listener.resets, c.resets);
    EXPECT_EQ(listener.moves, c.moves);
  }
}

// A model of the table: entries in the order they were added, the view computed by brute force.
struct ModelEntry {
  Value english, serbian;
};

std::vector<Pair> ModelView(const std::vector<ModelEntry>& entries, const std::string& order,
                            const std::optional<std::pair<int, std::string>>& prefix_filter) {
  std::vector<ModelEntry> view;
  for (const ModelEntry& e : entries) {
    if (prefix_filter) {
      const Value& v = prefix_filter->first == 0 ? e.english : e.serbian;
      if (!v || v->rfind(prefix_filter->second, 0) != 0) continue;
    }
    view.push_back(e);
  }
  if (!order.empty()) {
    const bool english = order == "Engleski";
    std::stable_sort(view.begin(), view.end(), [&](const ModelEntry& a, const ModelEntry& b) {
      return english ? a.english < b.english : a.serbian < b.serbian;  // nullopt sorts first
    });
  }
  std::vector<Pair> pairs;
  for (const ModelEntry& e : view) pairs.emplace_back(e.english, e.serbian);
  return pairs;
}

std::vector<Pair> TableView(const Table& table) {
  std::vector<Pair> pairs;
  for (int64_t row = 0; row < table.recordCount(); ++row) {
    const auto english = table.valueAtRow(row, 0);
    const auto serbian = table.valueAtRow(row, 1);
    pairs.emplace_back(english ? Value(std::string(*english)) : std::nullopt,
                       serbian ? Value(std::string(*serbian)) : std::nullopt);
  }
  return pairs;
}

// Random changes, checked against the model after each, across enough entries to split and drop
// blocks of the orders, and through a save and a reload half way.
TEST(TableTest, RandomChangesMatchABruteForceModel) {
  std::mt19937 random(20240611);
  const auto pick = [&](int n) { return static_cast<int>(random() % n); };
  const auto word = [&]() -> Value {
    const int kind = pick(20);
    if (kind == 0) return std::nullopt;
    if (kind == 1) return std::string();
    std::string w;
    const int length = 1 + pick(9);  // some beyond the 7 bytes held inline
    for (int i = 0; i < length; ++i) w += "AB'a\\"[pick(i < 7 ? 3 : 5)];
    return w;
  };
  auto table = MakeTable({});
  std::vector<ModelEntry> model;
  std::string order;
  std::optional<std::pair<int, std::string>> filter;
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("zolvik_model_" + std::to_string(::getpid()));

  for (int step = 0; step < 4000; ++step) {
    const int operation = pick(100);
    const int64_t count = table->recordCount();
    if (operation < 55) {
      ModelEntry e{word(), word()};
      table->append();
      if (e.english) table->setFieldText("Engleski", *e.english);
      if (e.serbian) table->setFieldText("Srpski", *e.serbian);
      table->post();
      model.push_back(e);
    } else if (operation < 70 && count > 0) {
      // Change the entry at a random row; find it in the model by its place among equals.
      table->moveToRow(pick(static_cast<int>(count)));
      const std::vector<Pair> view = TableView(*table);
      const Pair current = view[table->currentRow()];
      const int64_t same_before = std::count(view.begin(), view.begin() + table->currentRow(),
                                             current);
      const std::vector<Pair> order_view = ModelView(model, order, filter);
      ASSERT_EQ(view, order_view);
      // The k-th equal pair of the view is the k-th equal pair of the model in added order,
      // because ties keep the order of addition.
      int64_t seen = 0;
      size_t index = 0;
      for (; index < model.size(); ++index) {
        if (Pair(model[index].english, model[index].serbian) == current && seen++ == same_before) {
          break;
        }
      }
      ASSERT_LT(index, model.size());
      if (operation < 63) {
        const Value v = word();
        const bool english = pick(2) == 0;
        const Value w = pick(4) == 0 ? word() : std::nullopt;  // now and then both fields
        table->edit();
        if (v) table->setFieldText(english ? "Engleski" : "Srpski", *v);
        if (w) table->setFieldText(english ? "Srpski" : "Engleski", *w);
        table->post();
        if (v) (english ? model[index].english : model[index].serbian) = v;
        if (w) (english ? model[index].serbian : model[index].english) = w;
      } else {
        table->deleteCurrent();
        model.erase(model.begin() + static_cast<std::ptrdiff_t>(index));
      }
    } else if (operation < 80) {
      const char* const orders[] = {"", "Engleski", "Srpski"};
      order = orders[pick(3)];
      table->selectOrder(order);
    } else if (operation < 90) {
      if (pick(3) == 0) {
        filter.reset();
        table->setFiltered(false);
      } else {
        const int field = pick(2);
        const std::string prefix(1, "AB'"[pick(3)]);
        filter = std::make_pair(field, prefix);
        table->setFilterText(PrefixFilterText(field == 0 ? "Engleski" : "Srpski", prefix));
        table->setFiltered(true);
      }
    } else if (operation < 99) {
      if (order.empty()) continue;
      const Value key = word();
      if (!key) continue;
      const std::vector<Pair> expected = ModelView(model, order, filter);
      const int field = order == "Engleski" ? 0 : 1;
      const auto it = std::find_if(expected.begin(), expected.end(), [&](const Pair& p) {
        return (field == 0 ? p.first : p.second) == key;
      });
      ASSERT_EQ(table->findKey(*key), it != expected.end()) << *key;
      if (it != expected.end()) {
        ASSERT_EQ(table->currentRow(), it - expected.begin());
      }
    } else {
      table->saveToFile(file.string());
      table->loadFromFile(file.string());
      table->setFiltered(filter.has_value());
    }
    // The whole view now and then (a fault persists until it is seen); the current entry always.
    if (step % 5 == 0) {
      ASSERT_EQ(TableView(*table), ModelView(model, order, filter)) << "step " << step;
      // The other field's texts, which an order carries beside its items for the lookup, are
      // those of the entries' own records.
      if (!order.empty()) {
        const int other = order == "Engleski" ? 1 : 0;
        std::vector<std::optional<std::string_view>> carried;
        SortedRows(*table).valuesAt(0, table->recordCount(), other, carried);
        for (int64_t r = 0; r < table->recordCount(); ++r) {
          ASSERT_EQ(carried[static_cast<size_t>(r)], table->valueAtRow(r, other))
              << "step " << step << " row " << r;
        }
      }
    }
    const int64_t row = table->currentRow();
    if (row >= 0) {
      ASSERT_EQ(Pair(table->fieldValue("Engleski"), table->fieldValue("Srpski")),
                Pair(table->valueAtRow(row, 0) ? Value(std::string(*table->valueAtRow(row, 0)))
                                               : std::nullopt,
                     table->valueAtRow(row, 1) ? Value(std::string(*table->valueAtRow(row, 1)))
                                               : std::nullopt));
    }
  }
  std::filesystem::remove(file);
  EXPECT_GT(model.size(), 1000u);
}

// A batch must leave everything as appending its pairs one by one does: the entries, both orders
// (ties included), the current entry, the end flag, and the saved file byte for byte. Tables
// loaded from a file (orders used in place), with deleted entries, under other orders and filters,
// and a second batch and later changes on top of the first.
TEST(TableTest, AppendBatchEqualsAppendingOneByOne) {
  std::mt19937 random(77);
  const auto pick = [&](int n) { return static_cast<int>(random() % n); };
  const auto word = [&](bool may_be_null) -> Value {
    if (may_be_null && pick(12) == 0) return std::nullopt;
    std::string w;
    const int length = pick(13);  // beyond the width of 10 and beyond the 7 bytes held inline
    for (int i = 0; i < length; ++i) w += "AB'a"[pick(i < 7 ? 2 : 4)];
    return w;
  };
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("zolvik_batch_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto bytes_of = [](const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };

  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    std::vector<Pair> start;
    for (int i = pick(60); i > 0; --i) start.emplace_back(word(true), word(true));
    auto batch_table = MakeTable(start, 10);
    auto single_table = MakeTable(start, 10);
    if (round % 2 == 0) {
      batch_table->saveToFile((dir / "start.dat").string());
      batch_table->loadFromFile((dir / "start.dat").string());
      single_table->loadFromFile((dir / "start.dat").string());
    }
    const char* orders[] = {"", "Srpski", "Engleski"};
    for (int batch = 0; batch < 2; ++batch) {
      const std::string order = orders[pick(3)];
      const bool filtered = pick(2) == 0;
      const int deletes = pick(3);
      const int64_t moves = pick(4);
      for (Table* table : {batch_table.get(), single_table.get()}) {
        table->selectOrder(order);
        table->setFilterText("Engleski = 'A*'");
        table->setFiltered(filtered);
        for (int i = 0; i < deletes; ++i) table->deleteCurrent();
        for (int64_t i = 0; i < moves; ++i) table->next();
      }
      // Some pairs equal to entries already there or to each other.
      std::vector<std::pair<std::string, std::string>> texts;
      for (int i = pick(25); i > 0; --i) {
        if (!start.empty() && pick(4) == 0) {
          const Pair& old = start[pick(static_cast<int>(start.size()))];
          texts.emplace_back(old.first.value_or(""), old.second.value_or(""));
        } else if (!texts.empty() && pick(4) == 0) {
          texts.push_back(texts[pick(static_cast<int>(texts.size()))]);
        } else {
          texts.emplace_back(*word(false), *word(false));
        }
      }
      std::vector<std::pair<std::string_view, std::string_view>> views(texts.begin(),
                                                                        texts.end());
      CountingListener listener;
      batch_table->setListener(&listener);
      batch_table->appendBatch(0, 1, views);
      batch_table->setListener(nullptr);
      EXPECT_EQ(listener.resets, texts.empty() ? 0 : 1);
      EXPECT_EQ(listener.moves, 0);
      for (const auto& [english, serbian] : texts) {
        single_table->append();
        single_table->setFieldText("Engleski", english);
        single_table->setFieldText("Srpski", serbian);
        single_table->post();
      }
      ASSERT_EQ(batch_table->currentRow(), single_table->currentRow());
      ASSERT_EQ(batch_table->eof(), single_table->eof());
      ASSERT_EQ(Current(*batch_table), Current(*single_table));
      ASSERT_EQ(TableView(*batch_table), TableView(*single_table));
    }
    // Later changes go through the merged orders as through any others.
    for (Table* table : {batch_table.get(), single_table.get()}) {
      table->first();
      table->deleteCurrent();
      table->append();
      table->setFieldText("Engleski", "AB");
      table->post();
    }
    for (const char* order : orders) {
      SCOPED_TRACE(order);
      for (Table* table : {batch_table.get(), single_table.get()}) {
        table->setFiltered(false);
        table->selectOrder(order);
      }
      EXPECT_EQ(TableView(*batch_table), TableView(*single_table));
    }
    batch_table->saveToFile((dir / "batch.dat").string());
    single_table->saveToFile((dir / "single.dat").string());
    EXPECT_EQ(bytes_of(dir / "batch.dat"), bytes_of(dir / "single.dat"));
  }
  std::filesystem::remove_all(dir);
}

// The keys a walk reads instead of the texts: those of the ordering field, row by row, in every
// kind of view (a range of the order, or a filter on the other field); 0 where there is no key.
TEST(TableTest, OrderKeyAtRowIsTheKeyOfTheOrderingText) {
  auto table = MakeTable({{"AB", "x"}, {std::nullopt, "y"}, {"", "z"}, {"ABCDEFGHIJ", "y"},
                          {"AB", std::nullopt}, {"B", "yy"}});
  const std::pair<const char*, const char*> views[] = {
      {"Engleski", ""}, {"Srpski", ""}, {"Engleski", "Srpski = 'y*'"},
      {"Srpski", "Engleski = 'AB*'"}, {"Engleski", "Engleski = 'AB*'"}};
  for (const auto& [order, filter] : views) {
    SCOPED_TRACE(std::string(order) + " " + filter);
    table->selectOrderAndFilterText(order, filter);
    table->setFiltered(true);
    const int field = SortedRows(*table).field();
    ASSERT_GT(table->recordCount(), 0);
    for (int64_t row = 0; row < table->recordCount(); ++row) {
      EXPECT_EQ(SortedRows(*table).keyAt(row),
                InlineKey(table->valueAtRow(row, field).value_or(std::string_view())));
    }
    EXPECT_EQ(SortedRows(*table).keyAt(-1), 0u);
    EXPECT_EQ(SortedRows(*table).keyAt(table->recordCount()), 0u);
  }
  table->setFiltered(false);
  table->selectOrder("");
  EXPECT_EQ(SortedRows(*table).keyAt(0), 0u);
}

TEST(TableTest, AppendBatchChecksItsFields) {
  auto table = MakeTable({{"A", "1"}});
  const std::vector<std::pair<std::string_view, std::string_view>> pairs = {{"B", "2"}};
  for (const auto& [first, second] : {std::pair{0, 0}, {-1, 1}, {0, 2}}) {
    EXPECT_THROW(table->appendBatch(first, second, pairs), Error);
  }
  EXPECT_EQ(Walk(*table), (std::vector<std::string>{"A"}));
  Table closed("dsZolvik");
  EXPECT_THROW(closed.appendBatch(0, 1, pairs), Error);
  // Swapped fields are allowed: each pair's first text goes to the first field named.
  table->appendBatch(1, 0, pairs);
  EXPECT_EQ(Current(*table), "2=B");
}

// A batch into an empty table sorts only the order in view; the other is made when first read.
// Whatever happens in between (a delete, a changed text, another entry, a save) must leave it as
// if it had been made at once.
TEST(TableTest, AnOrderMadeOnlyWhenReadIsTheOrderMadeAtOnce) {
  const std::vector<std::pair<std::string_view, std::string_view>> pairs = {
      {"PAS", "DOG"}, {"MA^KA", "CAT"}, {"KONJSKA SNAGA", "HORSEPOWER"}, {"KONJSKI", "EQUINE"},
      {"PAS", "HOUND"}, {"", "NOTHING"}, {"KONJSKA SNAGA", "HP"}};
  const std::vector<std::pair<const char*, std::function<void(Table&)>>> between = {
      {"nothing", [](Table&) {}},
      {"a delete", [](Table& t) { t.deleteCurrent(); }},
      {"a changed text", [](Table& t) {
         t.edit();
         t.setFieldText("Srpski", "KONJ");
         t.post();
       }},
      {"another entry", [](Table& t) {
         t.append();
         t.setFieldText("Srpski", "KONJSKA");
         t.setFieldText("Engleski", "HORSY");
         t.post();
       }},
      {"a save", [](Table& t) {
         t.saveToFile((std::filesystem::temp_directory_path() / "zolvik_deferred.dat").string());
       }},
  };
  for (const char* view : {"", "Engleski"}) {
    for (const auto& [name, change] : between) {
      SCOPED_TRACE(std::string(view) + ", " + name);
      auto batch = MakeTable({});
      auto single = MakeTable({});
      for (Table* table : {batch.get(), single.get()}) table->selectOrder(view);
      // Swapped: the Serbian texts go first, as a dictionary with Serbian headwords gives them.
      batch->appendBatch(1, 0, pairs);
      for (const auto& [serbian, english] : pairs) {
        single->append();
        single->setFieldText("Srpski", serbian);
        single->setFieldText("Engleski", english);
        single->post();
      }
      for (Table* table : {batch.get(), single.get()}) {
        table->moveToRow(2);
        change(*table);
      }
      for (const char* order : {"Srpski", "Engleski", ""}) {
        for (Table* table : {batch.get(), single.get()}) table->selectOrder(order);
        EXPECT_EQ(TableView(*batch), TableView(*single)) << order;
      }
    }
  }
  std::filesystem::remove(std::filesystem::temp_directory_path() / "zolvik_deferred.dat");
}

// What a close relies on to leave an unchanged file alone: only stored changes count.
TEST(TableTest, ChangeCountGrowsWithStoredChangesOnly) {
  auto table = MakeTable({{"A", "1"}, {"B", "2"}});
  uint64_t count = table->changeCount();
  const auto changed = [&](const std::function<void()>& operation) {
    const uint64_t before = table->changeCount();
    operation();
    count = table->changeCount();
    return count != before;
  };
  EXPECT_FALSE(changed([&] {
    table->selectOrder("Srpski");
    table->setFilterText("engleski = 'A*'");
    table->setFiltered(true);
    table->setFiltered(false);
    table->first();
    table->next();
    table->findKey("2");
    table->fieldText("Engleski");
  }));
  EXPECT_FALSE(changed([&] {
    table->edit();
    table->setFieldText("Srpski", "dropped");
    table->cancel();
  }));
  EXPECT_TRUE(changed([&] {
    table->append();
    table->setFieldText("Engleski", "C");
    table->post();
  }));
  EXPECT_TRUE(changed([&] {
    table->edit();
    table->setFieldText("Srpski", "9");
    table->post();
  }));
  EXPECT_TRUE(changed([&] { table->deleteCurrent(); }));
  EXPECT_TRUE(changed([&] { table->appendBatch(0, 1, {{"D", "4"}}); }));
  EXPECT_FALSE(changed([&] { table->appendBatch(0, 1, {}); }));
}

}  // namespace
}  // namespace zolvik
