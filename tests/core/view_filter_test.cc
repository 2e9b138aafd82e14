/*
 * Pins down the small filter language that ParseViewFilter reads: a field name, an equals sign and
 * a constant in apostrophes. One table lists texts that must parse, another lists texts that must
 * throw an Error. The last test feeds what PrefixFilterText writes back to the parser, which holds
 * the two functions to the same quoting rules.
 */
#include "core/view_filter.h"

#include <gtest/gtest.h>

#include "core/errors.h"

namespace zolvik {
namespace {

TEST(ParseViewFilterTest, AcceptsTheOneFormInItsVariants) {
  struct Case {
    const char* text;
    const char* field;
    const char* constant;
    // Set when an asterisk stands last with at least one character before it; that asterisk is
    // then dropped from the constant. 'A**' gives A* and true, while 'A*B' keeps its asterisk and
    // gives false.
    bool prefix;
  };
  const Case cases[] = {
      {"engleski = '&*'", "engleski", "&", true},
      {"Engleski='ABC'", "Engleski", "ABC", false},
      {"  Srpski \t=  'A''B*'  ", "Srpski", "A'B", true},
      {"engleski = '''X*'", "engleski", "'X", true},  // an apostrophe, then X, begins-with
      {"engleski = ''''", "engleski", "'", false},
      {"engleski = '*'", "engleski", "*", false},  // no character before the asterisk
      {"engleski = 'A**'", "engleski", "A*", true},
      {"engleski = 'A*B'", "engleski", "A*B", false},
      {"engleski = ''", "engleski", "", false},
      {"f_2 = ' = '' '", "f_2", " = ' ", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const ViewFilter filter = ParseViewFilter(c.text);
    EXPECT_EQ(filter.field, c.field);
    EXPECT_EQ(filter.constant, c.constant);
    EXPECT_EQ(filter.prefix, c.prefix);
  }
}

TEST(ParseViewFilterTest, RefusesEverythingElseNamingTheText) {
  const char* const texts[] = {
      "",
      "engleski",
      "engleski 'A'",
      "= 'A'",
      "engleski = A",
      "engleski = 'A",
      "engleski = 'A''",        // the doubled apostrophe leaves the constant open
      "engleski == 'A'",
      "engleski = 'A' and srpski = 'B'",
      "engleski <> 'A'",
      "engleski = \"A\"",
      "eng leski = 'A'",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    try {
      ParseViewFilter(text);
      // Records the failure without leaving the test, so the remaining texts are still tried.
      ADD_FAILURE() << "accepted";
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(std::string("\"") + text + "\""), std::string::npos)
          << e.what();
    }
  }
}

TEST(PrefixFilterTextTest, DoublesApostrophesAndParsesBackToThePrefix) {
  EXPECT_EQ(PrefixFilterText("Engleski", "O'"), "Engleski = 'O''*'");
  // The lone asterisk is written as '**', of which the parser takes off only the last.
  for (const char* prefix : {"A", "AB", "'", "''", "O'", "*", "a b", "[\\"}) {
    SCOPED_TRACE(prefix);
    const ViewFilter filter = ParseViewFilter(PrefixFilterText("Srpski", prefix));
    EXPECT_EQ(filter.field, "Srpski");
    EXPECT_EQ(filter.constant, prefix);
    EXPECT_TRUE(filter.prefix);
  }
}

}  // namespace
}  // namespace zolvik
