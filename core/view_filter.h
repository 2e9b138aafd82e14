#ifndef ZOLVIK_CORE_VIEW_FILTER_H_
#define ZOLVIK_CORE_VIEW_FILTER_H_

#include <string>
#include <string_view>

namespace zolvik {

// The one form of view filter the program writes:  field = 'constant'  with blanks allowed around
// the "=", apostrophes inside the constant doubled, and a trailing "*" (after at least one
// character) meaning "begins with". Nothing else is accepted: this is not an expression engine.
struct ViewFilter {
  std::string field;     // as written; matched to the fields without regard to case
  std::string constant;  // unquoted, without the trailing "*"
  bool prefix = false;   // true: begins with constant; false: equals constant
};

// Parses a filter text; throws zolvik::Error with a clear message naming the text otherwise.
ViewFilter ParseViewFilter(std::string_view text);

// The prefix filter text for a field and a prefix, apostrophes doubled:
// PrefixFilterText("Engleski", "O'") == "Engleski = 'O''*'".
std::string PrefixFilterText(std::string_view field, std::string_view prefix);
// The same text written into `out`, which keeps its storage.
void AssignPrefixFilterText(std::string& out, std::string_view field, std::string_view prefix);
// Whether a name is one a filter text can hold as its field: letters, digits and "_".
bool IsFilterFieldName(std::string_view name);

}  // namespace zolvik

#endif  // ZOLVIK_CORE_VIEW_FILTER_H_
