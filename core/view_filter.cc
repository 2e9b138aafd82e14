/*
 * Takes a filter text apart into field name, constant and prefix flag, and builds prefix filter
 * texts. The parser goes through the text once with a single index, and each stage either moves
 * that index on or throws. What the builder doubles and appends, the parser halves and removes
 * again.
 */
#include "core/view_filter.h"

#include "core/errors.h"

namespace zolvik {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool IsNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

ViewFilter ParseViewFilter(std::string_view text) {
  const auto invalid = [text](const char* what) {
    return Error("Invalid filter text \"" + std::string(text) + "\": " + what +
                 " (expected field = 'constant')");
  };
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  const size_t name_start = i;
  while (i < text.size() && IsNameChar(text[i])) ++i;
  if (i == name_start) throw invalid("no field name");
  ViewFilter filter;
  filter.field = std::string(text.substr(name_start, i - name_start));

  while (i < text.size() && IsBlank(text[i])) ++i;
  if (i == text.size() || text[i] != '=') throw invalid("no '=' after the field name");
  ++i;
  while (i < text.size() && IsBlank(text[i])) ++i;
  if (i == text.size() || text[i] != '\'') throw invalid("the constant must be in apostrophes");
  ++i;

  bool closed = false;
  // For 'O''*' the loop collects O, one apostrophe and the star, then stops at the last
  // apostrophe.
  while (i < text.size()) {
    const char c = text[i++];
    if (c != '\'') {
      filter.constant += c;
    } else if (i < text.size() && text[i] == '\'') {
      filter.constant += '\'';  // a doubled apostrophe stands for one
      ++i;
    } else {
      closed = true;
      break;
    }
  }
  if (!closed) throw invalid("the constant has no closing apostrophe");
  while (i < text.size() && IsBlank(text[i])) ++i;
  if (i != text.size()) throw invalid("unexpected text after the constant");

  // A lone star stays an ordinary constant: '*' means equal to a star, while 'ab*' means begins
  // with ab.
  if (filter.constant.size() >= 2 && filter.constant.back() == '*') {
    filter.constant.pop_back();
    filter.prefix = true;
  }
  return filter;
}

std::string PrefixFilterText(std::string_view field, std::string_view prefix) {
  std::string text;
  AssignPrefixFilterText(text, field, prefix);
  return text;
}

// The prefix must not point into the output string, which is overwritten before the prefix is
// read.
void AssignPrefixFilterText(std::string& out, std::string_view field, std::string_view prefix) {
  out.assign(field);
  out += " = '";
  for (char c : prefix) {
    out += c;
    if (c == '\'') out += '\'';
  }
  out += "*'";
}

// Uses the parser's own character test, so an accepted name is read back whole.
bool IsFilterFieldName(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    if (!IsNameChar(c)) return false;
  }
  return true;
}

}  // namespace zolvik
