#ifndef ZOLVIK_CORE_ATOMIC_FILE_H_
#define ZOLVIK_CORE_ATOMIC_FILE_H_

#include <string>
#include <string_view>
#include <vector>

namespace zolvik {

// Replaces the file at `path` with `contents` so that the file is, at every moment, either the old
// one whole or the new one whole: the bytes go to a temporary file in the same folder, are flushed
// to disk, and the temporary file is renamed over the target. On any failure the temporary file is
// removed, the old file is left untouched, and Error("Cannot create file <path>") is thrown. A
// target without any write permission (read-only) or a folder in its place is refused the same way.
void WriteFileAtomically(const std::string& path, std::string_view contents);
// The same with the contents given as consecutive pieces, written in order without joining them.
void WriteFileAtomically(const std::string& path, const std::vector<std::string_view>& pieces);

}  // namespace zolvik

#endif  // ZOLVIK_CORE_ATOMIC_FILE_H_
