#ifndef ZOLVIK_FORMATS_GZIP_H_
#define ZOLVIK_FORMATS_GZIP_H_

#include <cstdint>
#include <string>
#include <optional>
#include <string_view>
#include <vector>

namespace zolvik {

// The content of gzip data (all members, one after the other), including dictzip files, whose
// random-access table sits in the header's extra field that a whole-file inflate skips; but no
// more than its first `limit` bytes: inflating stops there, so a small file that would inflate to
// far more costs no more than `limit`. The only place that uses zlib. Throws zolvik::Error naming
// `name` when the data is not gzip or ends too early.
std::string InflateGzip(std::string_view compressed, const std::string& name, uint64_t limit);

// The first `limit` bytes (or fewer, when it ends earlier) of `plain_path` when it exists,
// otherwise of `compressed_path` inflated, which is read only when it holds at most
// `max_compressed` bytes (`what` names it in that error). Only regular files are read; neither
// existing: Error("Cannot open file <plain_path> or <compressed_path>").
std::string ReadPlainOrGzip(const std::string& plain_path, const std::string& compressed_path,
                            uint64_t limit, uint64_t max_compressed, const std::string& what);

// A part of a file's content: `length` bytes from `offset`.
struct ByteRange {
  uint64_t offset = 0;
  uint64_t length = 0;
};

// Only the parts of a file's content that a reader needs.
struct RangesRead {
  std::string bytes;            // the bytes of the merged ranges, one after the other
  uint64_t content_size = 0;    // the content's size, as far as it was read (the end of the last
                                // range at most)
  // Where `range` lies in `bytes`; nullopt when the content ends before the range does.
  std::optional<std::string_view> find(const ByteRange& range) const;

  std::vector<ByteRange> merged;   // the ranges read, sorted and joined where they touch
  std::vector<uint64_t> starts;    // where each merged range begins in `bytes`
};

// The `ranges` (in any order, overlapping or not) of the content of `plain_path` when it exists,
// otherwise of `compressed_path` inflated, which is read only when it holds at most
// `max_compressed` bytes. The content is read as a stream, piece by piece (the compressed file as
// well), and only the bytes inside the ranges are kept, so memory follows what the ranges hold,
// not where they lie. Only regular files are read; neither existing: Error("Cannot open file
// <plain_path> or <compressed_path>"); compressed data that is not gzip or ends early is refused
// as InflateGzip refuses it.
RangesRead ReadRangesOfPlainOrGzip(const std::string& plain_path,
                                   const std::string& compressed_path,
                                   const std::vector<ByteRange>& ranges, uint64_t max_compressed,
                                   const std::string& what);

}  // namespace zolvik

#endif  // ZOLVIK_FORMATS_GZIP_H_
