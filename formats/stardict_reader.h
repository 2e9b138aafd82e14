#ifndef ZOLVIK_FORMATS_STARDICT_READER_H_
#define ZOLVIK_FORMATS_STARDICT_READER_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/article_text.h"

namespace zolvik::stardict {

// Reading of StarDict dictionaries: BASE.ifo (a first line "StarDict's dict ifo file", then
// key=value lines: version, bookname, wordcount, idxfilesize, and optionally synwordcount,
// idxoffsetbits, sametypesequence), BASE.idx (or BASE.idx.gz: per headword its UTF-8 text ended by
// a zero byte, the article's offset in 32 or 64 bits and its size in 32 bits, big-endian),
// BASE.dict (or BASE.dict.dz) with the articles, and optionally BASE.syn (per synonym its text
// ended by a zero byte and the 32-bit number of its headword in the index).
//
// An article is a sequence of fields, each with a type letter: given once for all articles by
// sametypesequence, or before each field. Small letters are texts (ended by a zero byte, except
// the last field of an article under sametypesequence), capitals are binary data (a 32-bit size
// first, except likewise). Only the texts that translate are read: plain text ('m', 'l'), pango
// markup ('g'), XDXF ('x'), HTML ('h'), KingSoft XML ('k'), MediaWiki ('w') and WordNet ('n');
// markup is taken away and pronunciations ('t', 'y', XDXF's <tr>) and binary fields left out.
//
// Every function throws zolvik::Error with a text naming the file and the place when the input is
// not in this form.

struct Info {
  std::string version;
  std::string bookname;
  uint64_t wordcount = 0;
  uint64_t synwordcount = 0;
  uint64_t idxfilesize = 0;
  int offset_bits = 32;
  std::string sametypesequence;
};

struct Synonym {
  std::string word;
  uint32_t entry = 0;  // the headword's number in the index, from 0
};

// The settings of an .ifo text; `name` (the file) and the line appear in errors.
Info ParseIfo(std::string_view text, const std::string& name);

// The entries of a .syn.
std::vector<Synonym> ParseSyn(std::string_view data, const std::string& name);

// The translations of one article's data; `where` names the article in errors.
std::vector<std::string> TranslationsOfData(std::string_view data,
                                            std::string_view sametypesequence,
                                            const std::string& where);

// The text of a field of type 'g', 'h', 'k' or 'x': tags taken away (with the content of those
// that hold no translation, such as XDXF's key, transcription, examples and comments, or HTML's
// scripts and styles), block ends made line ends, character references decoded.
std::string MarkupToText(std::string_view markup, char type);

struct Dictionary {
  Info info;
  std::vector<Article> articles;  // in index order, then one per synonym
};

// The dictionary named by its .ifo file.
Dictionary ReadDictionary(const std::string& ifo_path);

// The same piece by piece, for a dictionary too large to be kept as articles: `take_info` gets the
// settings and the bytes of index and article data read (to make room for what the articles
// become), then `take_article` each article in turn, in the same order; the article it is given
// is refilled for the next one.
void ReadArticles(const std::string& ifo_path,
                  const std::function<void(const Info&, uint64_t)>& take_info,
                  const std::function<void(const Article&)>& take_article);

}  // namespace zolvik::stardict

#endif  // ZOLVIK_FORMATS_STARDICT_READER_H_
