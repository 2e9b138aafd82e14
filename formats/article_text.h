#ifndef ZOLVIK_FORMATS_ARTICLE_TEXT_H_
#define ZOLVIK_FORMATS_ARTICLE_TEXT_H_

#include <string>
#include <string_view>
#include <vector>

namespace zolvik {

// One article of a dictionary, reduced to what a word list needs: the headword, its
// pronunciation (without the slashes; empty when the article gives none) and its separate
// translations, in UTF-8.
struct Article {
  std::string headword;
  std::string pronunciation;
  std::vector<std::string> translations;
};

// One line of an article's body, as dictd and StarDict dictionaries write it, split into
// translations appended to `translations`: lists separated by commas or semicolons, numbered
// senses "1. ... 2. ..." (a body of several lines is read line by line). Pronunciations in
// slashes, part-of-speech tags, remarks in (parentheses), [brackets] and <angle brackets>, and
// note lines ("Note: ...", "See also: ...", quoted examples) are left out; each piece is trimmed,
// runs of blanks made one and typographic hyphens (U+2010, U+2011) written as '-'; empty pieces
// are dropped.
void AddTranslationsOfLine(std::string_view line, std::vector<std::string>& translations);

// A headword line "word /pronunciation/" split into the tidy headword and the pronunciation.
void SplitHeadwordLine(std::string_view line, std::string& headword, std::string& pronunciation);

// The lines of a text; "\r\n" ends a line as "\n" does.
std::vector<std::string_view> SplitLines(std::string_view text);

// Trims blanks (space, tab, carriage return) at both ends.
std::string_view TrimBlanks(std::string_view text);

}  // namespace zolvik

#endif  // ZOLVIK_FORMATS_ARTICLE_TEXT_H_
