#include "tools/apertium/apertium_pairs.h"

#include <algorithm>
#include <set>
#include <string_view>
#include <utility>

namespace zolvik::apertium {
namespace {

// An analysis "lemma<tag><tag>" split; a multiword's "#" (the place of the inflected part) is
// left in the lemma for the generator and taken out for the text.
struct Analysis {
  std::string lemma;
  std::vector<std::string> tags;
  std::string tag_text;
};

Analysis Split(const std::string& analysis) {
  Analysis split;
  std::size_t pos = 0;
  while (pos < analysis.size()) {
    if (analysis[pos] == '<') {
      const std::size_t end = analysis.find('>', pos);
      if (end == std::string::npos) break;
      split.tags.push_back(analysis.substr(pos + 1, end - pos - 1));
      split.tag_text += analysis.substr(pos, end - pos + 1);
      pos = end + 1;
    } else {
      split.lemma.push_back(analysis[pos++]);
    }
  }
  return split;
}

std::string WithoutGroupMark(std::string text) {
  std::erase(text, '#');
  return text;
}

bool Has(const Analysis& analysis, std::string_view tag) {
  return std::find(analysis.tags.begin(), analysis.tags.end(), tag) != analysis.tags.end();
}

// Letters (any script, as UTF-8 bytes from 0x80 up), blanks, hyphens and apostrophes, starting
// with a letter (not a suffix such as "-ih").
bool IsWordText(std::string_view text) {
  if (text.empty() || text[0] == ' ' || text[0] == '-' || text[0] == '\'') return false;
  bool letter = false;
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
      letter = true;
    } else if (c != ' ' && c != '-' && c != '\'') {
      return false;
    }
  }
  return letter;
}

// How well a form's tags make the word's citation form: the nominative, the singular, the
// positive degree, the indefinite and masculine adjective, the infinitive; other cases, the
// plural and the degrees of comparison only when nothing better is there.
int CitationScore(const std::vector<std::string>& tags) {
  int score = 0;
  for (const std::string& tag : tags) {
    if (tag == "inf") score += 8;
    if (tag == "nom") score += 4;
    if (tag == "sg") score += 2;
    if (tag == "pst") score += 2;
    if (tag == "ind") score += 1;
    if (tag == "m" || tag == "ma" || tag == "mi") score += 1;
    if (tag == "pl" || tag == "du" || tag == "def") score -= 1;
    if (tag == "comp" || tag == "sup" || tag == "ssup") score -= 4;
    if (tag == "voc" || tag == "gen" || tag == "dat" || tag == "acc" || tag == "loc" ||
        tag == "ins") {
      score -= 4;
    }
  }
  return score;
}

struct Generated {
  std::string form;
  std::size_t distinct_forms = 0;
};

Generated CitationForm(const TransducerFile& generator, const Analysis& serbian) {
  Generated generated;
  const std::vector<PathSides> forms = generator.tagCompletions(serbian.lemma + serbian.tag_text);
  std::set<std::string> distinct;
  int best_score = 0;
  std::size_t best_tags = 0;
  bool reflexive = false;
  bool other = false;
  for (const PathSides& form : forms) {
    if (form.right.empty()) continue;
    distinct.insert(form.right);
    std::vector<std::string> tags = serbian.tags;
    const Analysis added = Split(form.left);
    tags.insert(tags.end(), added.tags.begin(), added.tags.end());
    const int score = CitationScore(tags);
    const bool better = generated.form.empty() || score > best_score ||
                        (score == best_score && added.tags.size() < best_tags) ||
                        (score == best_score && added.tags.size() == best_tags &&
                         form.right < generated.form);
    if (better) {
      generated.form = form.right;
      best_score = score;
      best_tags = added.tags.size();
    }
    if (std::find(tags.begin(), tags.end(), "inf") != tags.end()) {
      (std::find(tags.begin(), tags.end(), "ref") != tags.end() ? reflexive : other) = true;
    }
  }
  // A verb the generator knows only as reflexive is cited with its "se" (bojati se, događati se);
  // one with transitive forms as well is cited without (bojati: to paint).
  if (reflexive && !other && !generated.form.empty()) generated.form += " se";
  generated.distinct_forms = distinct.size();
  return generated;
}

// Tags of a form rather than of a lemma: an entry with one pairs a participle or a plural, which
// would be taken for the lemma's translation.
bool IsInflectedForm(const Analysis& analysis) {
  for (const char* tag : {"pprs", "pp", "ger", "past", "pl", "pii", "lp", "pres"}) {
    if (Has(analysis, tag)) return true;
  }
  return false;
}

// The Serbo-Croatian lemmas hold the ijekavian reflex of the old vowel: "ije" and "je" after a
// consonant (lijep, mjesto, djeca, rječnik). Their ekavian counterparts, the same word with "e".
std::string Ekavian(std::string_view lemma) {
  std::string ekavian;
  for (std::size_t i = 0; i < lemma.size(); ++i) {
    if (lemma.substr(i, 3) == "ije" && i > 0) {
      ekavian += 'e';
      i += 2;
    } else if (lemma.substr(i, 2) == "je" && i > 0 &&
               std::string_view("bcdghmprstvz").find(lemma[i - 1]) != std::string_view::npos &&
               !(i >= 2 && (lemma.substr(i - 2, 2) == "dž"))) {
      ekavian += 'e';
      i += 1;
    } else {
      ekavian += lemma[i];
    }
  }
  return ekavian;
}

// Whether a form still holds the ijekavian reflex after "t", "m", "v", "p", "h" or "c" where no
// ekavian form was found: the Croatian words of the data (vjerojatan, utjecaj, tjedan), not
// Serbian. "Sovjet" is a loan word with a "j" of its own.
bool KeepsIjekavianReflex(std::string_view form) {
  for (std::size_t i = 0; i + 2 < form.size(); ++i) {
    if (std::string_view("tmvphc").find(form[i]) != std::string_view::npos &&
        form.substr(i + 1, 2) == "je" && !(i >= 2 && form.substr(i - 2, 6) == "sovjet")) {
      return true;
    }
  }
  return false;
}

// Croatian words that the data gives for Serbian and the Serbian spelling dictionary accepts
// (it knows the words of every standard variant): the beginnings of words whose Serbian is
// another word (kruh, not hleb; računalo, not računar; the Croatian months). A form with a word
// that begins so is dropped. Chosen by hand from the entries; none begins a Serbian word.
constexpr std::string_view kCroatianBeginnings[] = {
    "glazb",    "kazališ",  "kolodvor", "krajolik", "križaljk", "križar",   "kruh",
    "kuhanj",   "kuhar",    "kuhati",   "lipanj",   "listopad", "nazočn",   "neovis",
    "nogomet",  "obitelj",  "opskrb",   "općin",    "ožujak",   "poduzeć",  "postotak",
    "pozornost", "preduvet", "prosinac", "računal",  "ravnatelj", "riža",    "rujan",
    "siječanj", "srpanj",   "studeni",  "sudionik", "suglasn",  "sustav",   "suradn",
    "sveučiliš", "svećenik", "svećenstv", "svibanj", "tekućin",  "tisuć",    "točk",
    "travanj",  "tvornic",  "tvrtk",    "uvet",     "veljač",   "vojarn",   "vodoopskrb",
    "zemljopis", "znanost",  "znanstven", "zrakoplov", "škrinj",  "židov",    "općenit",
    "spremnik", "spremnic", "stajališt", "umirovlj", "predložak", "slavensk", "fizikaln",
    "suvremen", "tiskan",   "tiskati",  "izvješć",  "priopć",
};
// Whole words, as they begin Serbian ones too (umak; umaknuti is Serbian).
constexpr std::string_view kCroatianWords[] = {"umak"};

bool HasCroatianWord(std::string_view form) {
  std::size_t start = 0;
  while (start < form.size()) {
    std::size_t end = form.find(' ', start);
    if (end == std::string_view::npos) end = form.size();
    const std::string_view word = form.substr(start, end - start);
    for (const std::string_view beginning : kCroatianBeginnings) {
      if (word.starts_with(beginning)) return true;
    }
    for (const std::string_view whole : kCroatianWords) {
      if (word == whole) return true;
    }
    start = end + 1;
  }
  return false;
}

bool EndsWith(std::string_view text, std::string_view end) { return text.ends_with(end); }

// Whether a lemma the generator does not know can stand as the word's citation form: a verb only
// in the infinitive (not the participles "-jući", "-eći", "-vši" that some entries give), and in
// its ekavian form when it has one that the spelling dictionary knows. Empty when it cannot.
std::string LemmaAsCitationForm(const std::string& lemma, const Analysis& serbian,
                                const SpellingDictionary& spelling) {
  if (!IsWordText(lemma)) return {};
  if (Has(serbian, "vblex") || Has(serbian, "vbmod")) {
    const bool infinitive =
        EndsWith(lemma, "ti") ||
        (EndsWith(lemma, "ći") && !EndsWith(lemma, "jući") &&
         !(EndsWith(lemma, "eći") && lemma.size() > 5));
    if (!infinitive) return {};
  }
  const std::string ekavian = Ekavian(lemma);
  if (ekavian != lemma && spelling.accepts(ekavian)) return ekavian;
  // A lemma with "ije" is ijekavian whatever follows; without an ekavian form it is left out.
  if (lemma.find("ije") != std::string::npos) return {};
  return spelling.accepts(lemma) ? lemma : std::string();
}

// Whether the English generator knows the lemma with its first tag, the part of speech; in
// either letter case of its first letter, as the generator keeps the names of peoples and
// languages in small letters. A phrase is taken as it is: the generator holds its words apart.
bool KnownEnglish(const TransducerFile& english_generator, const Analysis& english) {
  if (english.tags.empty() || english.lemma.find_first_of("# ") != std::string::npos) return true;
  const std::string pos = "<" + english.tags[0] + ">";
  std::string other_case = english.lemma;
  other_case[0] = static_cast<char>(other_case[0] >= 'A' && other_case[0] <= 'Z'
                                        ? other_case[0] + 32
                                        : (other_case[0] >= 'a' && other_case[0] <= 'z'
                                               ? other_case[0] - 32
                                               : other_case[0]));
  return !english_generator.tagCompletions(english.lemma + pos).empty() ||
         !english_generator.tagCompletions(other_case + pos).empty();
}

bool SameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

ApertiumWords ReadApertiumWords(const TransducerFile& bilingual, const TransducerFile& generator,
                                const SpellingDictionary& spelling,
                                const TransducerFile* english_generator) {
  ApertiumWords words;
  std::set<std::string> rejected;
  for (const PathSides& entry : bilingual.wordPaths()) {
    ++words.entries;
    const Analysis serbian = Split(entry.left);
    const Analysis english = Split(entry.right);
    auto drop = [&](const char* reason) { ++words.dropped[reason]; };
    if (Has(serbian, "np") || Has(english, "np")) {
      drop(kDroppedName);
      continue;
    }
    if (IsInflectedForm(serbian) || IsInflectedForm(english)) {
      drop(kDroppedInflected);
      continue;
    }
    if (Has(serbian, "abbr") || Has(serbian, "acr") || Has(english, "abbr") ||
        Has(english, "acr")) {
      drop(kDroppedAbbreviation);
      continue;
    }
    const std::string english_text = WithoutGroupMark(english.lemma);
    if (!IsWordText(english_text) || !IsWordText(WithoutGroupMark(serbian.lemma))) {
      drop(kDroppedNotWord);
      continue;
    }
    if (Has(serbian, "num") && english_text.find_first_of(" -") != std::string::npos) {
      drop(kDroppedCompoundNumeral);
      continue;
    }
    if (english_generator != nullptr && !KnownEnglish(*english_generator, english)) {
      drop(kDroppedEnglishUnknown);
      continue;
    }
    const Generated generated = CitationForm(generator, serbian);
    std::string form;
    if (!generated.form.empty() && IsWordText(generated.form) &&
        spelling.accepts(generated.form)) {
      form = generated.form;
      // The generator leaves some words and phrases as the lemma has them (prije, u to vrijeme,
      // sjenka); their ekavian form is taken where the spelling dictionary knows it.
      if (const std::string ekavian = Ekavian(form);
          ekavian != form && spelling.accepts(ekavian)) {
        form = ekavian;
      }
    } else if (generated.form.empty()) {
      form = LemmaAsCitationForm(WithoutGroupMark(serbian.lemma), serbian, spelling);
    }
    if (!form.empty() && KeepsIjekavianReflex(form)) {
      drop(kDroppedIjekavian);
      continue;
    }
    if (!form.empty() && HasCroatianWord(form)) {
      drop(kDroppedCroatian);
      continue;
    }
    if (form.empty()) {
      drop(kDroppedSpelling);
      const std::string tried = generated.form.empty() ? "(no Serbian form)" : generated.form;
      std::string line = serbian.lemma + serbian.tag_text + " → " + tried;
      if (rejected.insert(line).second) words.rejected.push_back(std::move(line));
      continue;
    }
    if (SameWord(form, english_text) && generated.distinct_forms < 2) {
      drop(kDroppedSame);
      continue;
    }
    words.pairs.push_back({english_text, form});
  }
  return words;
}

}  // namespace zolvik::apertium
