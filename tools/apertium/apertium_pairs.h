#ifndef ZOLVIK_TOOLS_APERTIUM_APERTIUM_PAIRS_H_
#define ZOLVIK_TOOLS_APERTIUM_APERTIUM_PAIRS_H_

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "tools/apertium/spelling_dictionary.h"
#include "tools/apertium/transducer_file.h"

namespace zolvik::apertium {

// An English text and its Serbian translation, in UTF-8.
struct WordPair {
  std::string english;
  std::string serbian;
};

// The word pairs of an Apertium bilingual dictionary of Serbo-Croatian and English, in Serbian
// (ekavian, Latin). For each entry of the bilingual transducer (Serbo-Croatian on the left):
//  - proper names (<np>), abbreviations (<abbr>, <acr>), texts with digits or signs other
//    than letters, blanks, hyphens and apostrophes, and compound numerals (ninety-four) are
//    dropped;
//  - entries of an inflected form (a participle, a plural: <pprs>, <pl>, ...) are dropped;
//  - the Serbian side becomes the citation form that the Serbian generator makes of its lemma
//    and tags (nominative singular, masculine positive, infinitive: čovjek<n><ma> → čovek,
//    voljeti<vblex> → voleti; a verb it knows only as reflexive gets its "se"). When the generator knows nothing of the lemma, the lemma itself
//    is taken, in its ekavian form ("ije", consonant + "je" → "e") when the spelling dictionary
//    knows that; not a lemma with "ije" that has no such form, nor a verb not in the
//    infinitive;
//  - the form must be accepted by the Serbian spelling dictionary, else the entry is dropped
//    and reported with the form that was tried. (The dictionary knows ijekavian words too, so
//    it is not what makes the words ekavian.) A form that still holds "je" after t, m, v, p,
//    h or c (vjerojatan, utjecaj) is dropped as ijekavian, and one with a Croatian word whose
//    Serbian is another (kruh, računalo, the Croatian months) as Croatian;
//  - an entry whose two sides are the same word is kept only as a loan word: one that the
//    spelling dictionary accepts and the generator declines or conjugates (hotel, hotela, ...).
// Each drop is counted by its reason; a pair may come more than once.
struct ApertiumWords {
  std::vector<WordPair> pairs;
  std::size_t entries = 0;                      // entries of the bilingual transducer read
  std::map<std::string, std::size_t> dropped;   // by reason
  std::vector<std::string> rejected;            // "lemma<tags> → form", each once, in order
};

// `english_generator`, when given, is the English generator: an entry whose English lemma it
// does not know with the entry's part of speech (an "adjective" that is a noun, a participle
// given as a lemma) is dropped.
ApertiumWords ReadApertiumWords(const TransducerFile& bilingual, const TransducerFile& generator,
                                const SpellingDictionary& spelling,
                                const TransducerFile* english_generator = nullptr);

// The reasons of a drop, as ApertiumWords::dropped names them.
inline constexpr char kDroppedName[] = "proper name";
inline constexpr char kDroppedInflected[] = "an inflected form, not a lemma";
inline constexpr char kDroppedAbbreviation[] = "abbreviation";
inline constexpr char kDroppedNotWord[] = "digits or signs";
inline constexpr char kDroppedCompoundNumeral[] = "a compound numeral";
inline constexpr char kDroppedEnglishUnknown[] = "English lemma unknown with its part of speech";
inline constexpr char kDroppedSpelling[] = "rejected by the Serbian spelling dictionary";
inline constexpr char kDroppedIjekavian[] = "ijekavian, without an ekavian form";
inline constexpr char kDroppedCroatian[] = "a Croatian word";
inline constexpr char kDroppedSame[] = "same on both sides, not a loan word";

}  // namespace zolvik::apertium

#endif  // ZOLVIK_TOOLS_APERTIUM_APERTIUM_PAIRS_H_
