#ifndef ZOLVIK_CORE_FOLDER_ENTRY_H_
#define ZOLVIK_CORE_FOLDER_ENTRY_H_

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "core/errors.h"

namespace zolvik {

// "Cannot create file <path>" (the text the user sees), with why it failed in words of its own,
// for a caller that names every file that failed and the reason.
class FileCreateError : public Error {
 public:
  FileCreateError(const std::string& path, std::string reason)
      : Error("Cannot create file " + path), reason_(std::move(reason)) {}
  const std::string& reason() const { return reason_; }

 private:
  std::string reason_;
};

// The reason of a FileCreateError in the user's words: "permission denied", "the disk is full"...
std::string FileFailureReason(int error_number);

// Which file a name refers to: the device and the inode, the same for every name of the file and
// different for a file put in its place.
struct FileIdentity {
  uint64_t device = 0;
  uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// The identity of an open file; nullopt when the system cannot tell.
std::optional<FileIdentity> IdentityOfOpenFile(int descriptor);

// The entry a path names, held as a handle of the folder that really holds it and a name in that
// folder, so that what is checked and what is written are the same file even when someone renames
// things in between. A symbolic link is followed (link by link, a dangling one still naming the
// file to create) only when it belongs to this user or to root: the rule the system applies to
// links in folders others may write, so a link the user made on purpose keeps working and one
// planted by another user is never followed. Nothing is opened beyond the folder.
class FolderEntry {
 public:
  // Throws FileCreateError(path, reason) for a link of another user, a loop of links, or a folder
  // that cannot be opened.
  explicit FolderEntry(const std::string& path);
  ~FolderEntry();
  FolderEntry(FolderEntry&& other) noexcept;
  FolderEntry& operator=(FolderEntry&& other) noexcept;
  FolderEntry(const FolderEntry&) = delete;
  FolderEntry& operator=(const FolderEntry&) = delete;

  // The path as given, for messages.
  const std::string& path() const { return path_; }
  // The handle of the folder, for the *at system calls, and the name in it.
  int folder() const { return folder_; }
  const std::string& name() const { return name_; }
  // The path of the entry itself, after the links followed.
  const std::string& resolved() const { return resolved_; }
  // What the name refers to now, a link not followed; nullopt when there is nothing.
  std::optional<FileIdentity> identity() const;

 private:
  std::string path_;
  std::string resolved_;
  std::string name_;
  int folder_ = -1;
};

}  // namespace zolvik

#endif  // ZOLVIK_CORE_FOLDER_ENTRY_H_
