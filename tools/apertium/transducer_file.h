#ifndef ZOLVIK_TOOLS_APERTIUM_TRANSDUCER_FILE_H_
#define ZOLVIK_TOOLS_APERTIUM_TRANSDUCER_FILE_H_

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zolvik::apertium {

// One side of a transducer path or form, in UTF-8: letters as they are, tags as "<n>", an
// epsilon as nothing.
struct PathSides {
  std::string left;
  std::string right;
};

// An lttoolbox transducer file (a compiled dictionary such as "hbs-eng.autobil.bin"), loaded
// whole through the lttoolbox library. It promises two readings of its sections:
//  - every path from the start to a final state that enters no state twice (a path through a
//    loop, such as a pattern of digits, is not a word and is left out), and
//  - the ways to finish an input that starts with a given text using tags only: what a
//    generator makes of a lemma and the tags it may take.
// A file that is not a readable lttoolbox transducer throws zolvik::Error naming it.
class TransducerFile {
 public:
  explicit TransducerFile(const std::string& path);
  ~TransducerFile();
  TransducerFile(const TransducerFile&) = delete;
  TransducerFile& operator=(const TransducerFile&) = delete;

  std::vector<PathSides> wordPaths() const;

  // For an input of letters and tags `prefix` ("čovjek<n><ma>"), each way to finish it with
  // tags alone in a final state: `left` the tags added, `right` the whole output. At most
  // `most_tags` tags are added.
  std::vector<PathSides> tagCompletions(std::string_view prefix, int most_tags = 12) const;

 private:
  struct Loaded;
  std::unique_ptr<Loaded> loaded_;
};

}  // namespace zolvik::apertium

#endif  // ZOLVIK_TOOLS_APERTIUM_TRANSDUCER_FILE_H_
