#ifndef ZOLVIK_FORMATS_GZIP_H_
#define ZOLVIK_FORMATS_GZIP_H_

#include <cstdint>
#include <string>
#include <string_view>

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

}  // namespace zolvik

#endif  // ZOLVIK_FORMATS_GZIP_H_
