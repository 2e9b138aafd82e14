/*
 * Loads a compiled lttoolbox transducer into memory and lists the input and output texts along its
 * paths. The constructor rejects a file that was not read to its exact end, so the two searches
 * work on complete data. One search lists every cycle-free path of each section; the other first
 * consumes a given prefix and then goes on through tags alone. Both decode arc labels with the
 * shared alphabet, whose symbols are code points when positive, tags when negative and empty when
 * zero.
 */
#include "tools/apertium/transducer_file.h"

#include <lttoolbox/alphabet.h>
#include <lttoolbox/file_utils.h>
#include <lttoolbox/transducer.h>

#include <cstdio>
#include <exception>
#include <map>
#include <optional>
#include <set>
#include <utility>

#include "core/errors.h"
#include "core/input_file.h"
#include "core/utf8.h"

namespace zolvik::apertium {
namespace {

// The packages' largest transducers are a few MiB; this leaves room and still bounds a wrong file.
constexpr uint64_t kLargestTransducerFile = 256ull << 20;

void AppendSymbol(const Alphabet& alphabet, int32_t symbol, std::string& out) {
  // An arc may be empty on one side, which is how the two texts of a path come to differ in
  // length.
  if (symbol == 0) return;
  if (symbol > 0) {
    AppendUtf8(out, static_cast<char32_t>(symbol));
    return;
  }
  UString name;
  alphabet.getSymbol(name, symbol);
  for (const UChar unit : name) AppendUtf8(out, static_cast<char32_t>(unit));  // tags are ASCII
}

// The input symbols of `text`: letters, and tags written "<...>" when the alphabet knows them.
// None when a tag is unknown (no path can take it).
std::optional<std::vector<int32_t>> InputSymbols(const Alphabet& alphabet, std::string_view text) {
  std::vector<int32_t> symbols;
  std::size_t pos = 0;
  while (pos < text.size()) {
    if (text[pos] == '<') {
      const std::size_t end = text.find('>', pos);
      if (end == std::string_view::npos) return std::nullopt;
      UString tag;
      for (std::size_t i = pos; i <= end; ++i) tag.push_back(static_cast<UChar>(text[i]));
      // An undefined tag ends the conversion here, so the caller gets no symbols rather than a
      // prefix with the tag left out.
      if (!alphabet.isSymbolDefined(tag)) return std::nullopt;
      symbols.push_back(alphabet(UStringView(tag)));
      pos = end + 1;
      continue;
    }
    char32_t letter = 0;
    if (!NextCodePoint(text, pos, letter)) return std::nullopt;
    symbols.push_back(static_cast<int32_t>(letter));
  }
  return symbols;
}

}  // namespace

// The arc labels in the sections are numbers that only this alphabet can decode, so the two are
// loaded and kept together.
struct TransducerFile::Loaded {
  Alphabet alphabet;
  std::map<UString, Transducer> sections;
};

TransducerFile::TransducerFile(const std::string& path) : loaded_(std::make_unique<Loaded>()) {
  std::string bytes = ReadWholeFile(path, kLargestTransducerFile, "a transducer file");
  const std::string not_one = path + " is not an lttoolbox transducer file";
  // Files without the library's header are from versions long gone; what else starts without it
  // is not a transducer at all.
  if (!bytes.starts_with("LTTB")) throw Error(not_one);
  // The stream reads straight from `bytes`, which must stay alive and unchanged until the stream
  // is closed.
  FILE* file = fmemopen(bytes.data(), bytes.size(), "rb");
  if (file == nullptr) throw Error("Cannot read " + path);
  bool whole = false;
  try {
    std::set<UChar32> letters;
    readTransducerSet(file, letters, loaded_->alphabet, loaded_->sections);
    // The library reads a cut file without a word: only a read that ends exactly at the end
    // took the whole file.
    whole = !std::ferror(file) && !std::feof(file) &&
            std::ftell(file) == static_cast<long>(bytes.size());
  } catch (const std::exception& e) {
    // The throw below skips the ordinary close, so the stream is closed here first.
    std::fclose(file);
    throw Error(not_one + " (" + e.what() + ")");
  }
  std::fclose(file);
  if (!whole) throw Error(not_one + " (it is cut short or has bytes after its end)");
}

TransducerFile::~TransducerFile() = default;

std::vector<PathSides> TransducerFile::wordPaths() const {
  std::vector<PathSides> paths;
  for (auto& [name, section] : loaded_->sections) {
    auto& transitions = const_cast<Transducer&>(section).getTransitions();
    const std::map<int, double> finals = section.getFinals();
    struct Step {
      int state;
      std::multimap<int, std::pair<int, double>>::const_iterator next, end;
      std::size_t left_size, right_size;
    };
    // Holds only the states of the current path, not all that were seen. A state shared by two
    // words is therefore walked once for each, while an arc back into the path is skipped, which
    // ends cycles.
    std::set<int> on_path;
    std::vector<Step> stack;
    PathSides sides;
    auto enter = [&](int state) {
      on_path.insert(state);
      // Recorded on entering, so a final state with further arcs gives the short word as well as
      // the longer ones.
      if (finals.count(state) > 0) paths.push_back(sides);
      const auto& arcs = transitions[state];
      stack.push_back({state, arcs.begin(), arcs.end(), sides.left.size(), sides.right.size()});
    };
    enter(section.getInitial());
    while (!stack.empty()) {
      Step& step = stack.back();
      // Cuts off what the previous arc's branch added: a state entered with "ab" that has just
      // finished "abc" is back at "ab" before its next arc adds "d".
      sides.left.resize(step.left_size);
      sides.right.resize(step.right_size);
      if (step.next == step.end) {
        on_path.erase(step.state);
        stack.pop_back();
        continue;
      }
      // The arc is stepped past before enter() runs, as its push_back may move the stack and leave
      // `step` dangling.
      const auto [label, target] = *step.next++;
      if (on_path.count(target.first) > 0) continue;
      const auto& [in, out] = loaded_->alphabet.decode(label);
      AppendSymbol(loaded_->alphabet, in, sides.left);
      AppendSymbol(loaded_->alphabet, out, sides.right);
      enter(target.first);
    }
  }
  return paths;
}

// The left side of each result holds only the tags added after the prefix, the right side the
// whole output. If a path reads "grad<n><m><sg>", the prefix "grad<n>" gives "<m><sg>" on the
// left; with `most_tags` 1 the search stops after "<m>" and that path gives nothing.
std::vector<PathSides> TransducerFile::tagCompletions(std::string_view prefix,
                                                      int most_tags) const {
  std::vector<PathSides> completions;
  const Alphabet& alphabet = loaded_->alphabet;
  const std::optional<std::vector<int32_t>> symbols = InputSymbols(alphabet, prefix);
  if (!symbols) return completions;
  for (auto& [name, section] : loaded_->sections) {
    auto& transitions = const_cast<Transducer&>(section).getTransitions();
    const std::map<int, double> finals = section.getFinals();
    // The states the prefix reaches, with the output so far; arcs that take no input are
    // followed on the way.
    struct Reached {
      int state;
      std::string output;
      int tags;
      std::string added;
    };
    std::vector<Reached> reached{{section.getInitial(), "", 0, ""}};
    auto follow_empty = [&](std::vector<Reached>& states) {
      // The list grows while it is walked, hence the index and the copy of the entry instead of
      // references. The size limit ends a cycle of empty inputs, which would otherwise add entries
      // forever.
      for (std::size_t i = 0; i < states.size() && states.size() < 4096; ++i) {
        for (const auto& [label, target] : transitions[states[i].state]) {
          const auto& [in, out] = alphabet.decode(label);
          if (in != 0) continue;
          Reached next = states[i];
          next.state = target.first;
          AppendSymbol(alphabet, out, next.output);
          states.push_back(std::move(next));
        }
      }
    };
    for (const int32_t symbol : *symbols) {
      // The states already reached stay in the list, so the symbol can be read directly or after
      // empty inputs. None are followed after the last symbol, as the search below takes them
      // itself.
      follow_empty(reached);
      std::vector<Reached> next_states;
      for (const Reached& from : reached) {
        for (const auto& [label, target] : transitions[from.state]) {
          const auto& [in, out] = alphabet.decode(label);
          if (in != symbol) continue;
          Reached next = from;
          next.state = target.first;
          AppendSymbol(alphabet, out, next.output);
          next_states.push_back(std::move(next));
        }
      }
      reached = std::move(next_states);
      if (reached.empty()) break;
    }
    // Onwards through tags and empty inputs only, to the final states.
    std::vector<Reached> stack = std::move(reached);
    // Counted afresh for each section. A cycle of empty inputs adds no tags, so `most_tags` alone
    // would not stop it.
    std::size_t visited = 0;
    while (!stack.empty() && ++visited < 200000) {
      Reached from = std::move(stack.back());
      stack.pop_back();
      if (finals.count(from.state) > 0) completions.push_back({from.added, from.output});
      for (const auto& [label, target] : transitions[from.state]) {
        const auto& [in, out] = alphabet.decode(label);
        if (in > 0) continue;  // a letter: another word
        // At the limit only further tags are refused; arcs with empty input are still followed, as
        // a final state may lie behind them.
        if (in < 0 && from.tags >= most_tags) continue;
        Reached next = from;
        next.state = target.first;
        next.tags += in < 0;
        AppendSymbol(alphabet, in, next.added);
        AppendSymbol(alphabet, out, next.output);
        stack.push_back(std::move(next));
      }
    }
  }
  return completions;
}

}  // namespace zolvik::apertium
