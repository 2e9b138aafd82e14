#ifndef ZOLVIK_CORE_ATOMIC_FILE_H_
#define ZOLVIK_CORE_ATOMIC_FILE_H_

#include <cstdio>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "core/folder_entry.h"

namespace zolvik {

// Replaces the file at `path` with `contents` so that the file is, at every moment, either the old
// one whole or the new one whole: the bytes go to a temporary file in the same folder, are flushed
// to disk, the temporary file is renamed over the target and the folder is flushed too. A symbolic
// link stays a link: the file it points at is replaced, but only a link of this user or of root is
// followed (FolderEntry). The new file keeps the old one's permission bits, owner and group (the
// owner as far as the system lets this process give it away). On any failure the temporary file is
// removed, the old file is left untouched, and FileCreateError is thrown. A target this user may
// not write (by the system's own check of the process's rights) or a folder in its place is
// refused; so is a folder that allows no new files, which a safe replace needs, and a file that is
// no longer the one an ExpectedFileIdentity names; the reason says which. The temporary file
// is made new (never an existing file or a link) under a name no other user can foresee.
void WriteFileAtomically(const std::string& path, std::string_view contents);
// The same with the contents given as consecutive pieces, written in order without joining them.
void WriteFileAtomically(const std::string& path, const std::vector<std::string_view>& pieces);

// Which file `path` names now, behind links as WriteFileAtomically follows them; nullopt when it
// names none (or a link of another user).
std::optional<FileIdentity> CurrentFileIdentity(const std::string& path);

// While one of these lives, WriteFileAtomically(path) replaces the file only while the name still
// refers to `identity`, checked through the folder's handle just before the rename: whatever was
// put in its place since it was read (a link, another user's file) is refused with an error naming
// the path. For a file the program reads at its start and writes back later. No effect when
// `identity` is nullopt.
class ExpectedFileIdentity {
 public:
  ExpectedFileIdentity(const std::string& path, std::optional<FileIdentity> identity);
  ~ExpectedFileIdentity();
  ExpectedFileIdentity(const ExpectedFileIdentity&) = delete;
  ExpectedFileIdentity& operator=(const ExpectedFileIdentity&) = delete;

 private:
  std::string key_;
};

// Whether `file_name` (a name without a folder) is one of the temporary files that
// WriteFileAtomically makes for `target_name`: "<target_name>.<16 hex digits>.tmp".
bool IsTemporaryFileOf(std::string_view file_name, std::string_view target_name);
// Removes the temporary files of the named targets that an ended process left in `folder`; other
// files, and one a live process is still writing (it holds a lock on it), are never touched. Failures to
// remove are ignored: the files are only clutter. Returns how many were removed.
int RemoveStaleTemporaryFiles(const std::string& folder, const std::vector<std::string>& target_names);

// Flushes what was written to an open file down to the disk (fdatasync where there is one), so that
// a crash or power cut after a successful return cannot lose it. False on failure, errno set.
bool FlushFileToDisk(std::FILE* file);
bool FlushDescriptorToDisk(int descriptor);
// Flushes the folder that holds `file` (its entries: a new or renamed name) down to the disk, where
// the system has such a flush. Failures are ignored: the file's own data is already safe.
void FlushFolderToDisk(const std::string& file);

// Lets a test see the flushes to disk, which leave no trace a test could read afterwards: while
// set, the watcher is called with the open descriptor of each file or folder just before it is
// flushed. Empty (the default) watches nothing.
using FlushWatcher = std::function<void(int descriptor)>;
void WatchFlushesToDisk(FlushWatcher watcher);

}  // namespace zolvik

#endif  // ZOLVIK_CORE_ATOMIC_FILE_H_
