#ifndef ZOLVIK_STATE_FOLDER_LOCK_H_
#define ZOLVIK_STATE_FOLDER_LOCK_H_

#include <string>
#include <string_view>

namespace zolvik {

// The files in a folder that the lock covers: the ones the program rewrites.
bool IsLockedFileName(std::string_view file_name);

// One writer per folder: an advisory lock on the lock file "Zolvik.lock" in the folder, which a
// copy of the program holds for as long as it runs and the dictionary file tool while it writes one
// of the program's files. The system drops the lock when the process ends, however it ends. A
// folder where the lock file can neither be made nor opened takes no lock; nothing can be replaced
// there either. Without POSIX locks (Windows, for now) every acquire succeeds. No Qt: the tool uses
// it too.
class FolderLock {
 public:
  explicit FolderLock(std::string folder);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  // True when this process holds the lock now (or the folder takes none); false when another
  // process holds it, which holder() then names.
  bool acquire();
  // The process id of the other holder found by the last failed acquire(), 0 when unknown.
  long holder() const { return holder_; }
  // At a clean end: removes the lock file, still holding the lock, then drops the lock, so that
  // a folder no copy works in keeps no trace of one. An acquire that locked a file no longer in
  // the folder tries again on the one there now.
  void releaseAndRemove();

 private:
  std::string folder_;
  int fd_ = -1;
  long holder_ = 0;
};

}  // namespace zolvik

#endif  // ZOLVIK_STATE_FOLDER_LOCK_H_
