#ifndef ZOLVIK_FORMATS_TSV_READER_H_
#define ZOLVIK_FORMATS_TSV_READER_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/word_pairs.h"

namespace zolvik::tsv {

enum class Encoding { kUtf8, kWindows1250 };

// Reading of tab-separated word lists: one pair per line, the English text, a tab and the
// Serbian text. Blanks around each text are dropped, empty lines skipped, a carriage return at a
// line's end and (in UTF-8) a byte order mark at the start ignored. UTF-8 text has its Serbian
// Cyrillic written in Latin. The texts come back in the stored form (word_pairs.h).
//
// A line longer than 1 MiB, with a control character other than the tab, without a tab, with more
// than one tab, with an empty text or with a text that has no
// stored form (a character that Windows-1250 lacks, or StoredForm's reasons with `width`)
// throws zolvik::Error naming `name` and the line.
PairList ParsePairs(std::string_view text, Encoding encoding, std::optional<uint32_t> width,
                    const std::string& name);

// The pairs of the file at `path`, a regular file of at most 512 MiB.
PairList ReadPairs(const std::string& path, Encoding encoding, std::optional<uint32_t> width);

}  // namespace zolvik::tsv

#endif  // ZOLVIK_FORMATS_TSV_READER_H_
