/*
 * Walks a path to its final entry one link at a time, keeping an open descriptor of the folder
 * reached and the bare name in it. Each pass of the constructor replaces folder, name and resolved
 * path together, so they describe the same step when the walk ends. Later lookups go through that
 * descriptor, so renaming the folder does not redirect them. System error numbers become the
 * wording that the thrown errors carry.
 */
#include "core/folder_entry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <system_error>

namespace zolvik {

namespace fs = std::filesystem;

std::string FileFailureReason(int error_number) {
  switch (error_number) {
    case EACCES:
    case EPERM:
      return "permission denied";
    case EROFS:
      return "the file system is read-only";
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
      return "the disk is full";
    // The constructor passes the errno of opening a folder, so from there this code means a
    // missing folder, not a missing file.
    case ENOENT:
      return "the folder does not exist";
    default: {
      std::string text = std::generic_category().message(error_number);
      if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
      return text;
    }
  }
}

std::optional<FileIdentity> IdentityOfOpenFile(int descriptor) {
  struct stat status;
  if (::fstat(descriptor, &status) != 0) return std::nullopt;
  return FileIdentity{static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino)};
}

namespace {

// Links within the folder part are resolved by the system here; the constructor's owner check
// covers the last component of each step.
int OpenFolder(const std::string& folder) {
  return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

// The owner is compared too, because permission to follow the link rests on it.
bool SameEntry(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_uid == b.st_uid;
}

}  // namespace

FolderEntry::FolderEntry(const std::string& path) : path_(path) {
  fs::path at = path;
  for (int hops = 0;; ++hops) {
    // A path that reaches its entry through 39 links resolves; if that entry is itself a link, the
    // next pass stops here.
    if (hops == 40) throw FileCreateError(path, FileFailureReason(ELOOP));  // the system's limit
    const fs::path parent = at.parent_path();
    const std::string folder = parent.empty() ? std::string(".") : parent.string();
    const std::string name = at.filename().string();
    const int fd = OpenFolder(folder);
    if (fd < 0) throw FileCreateError(path, FileFailureReason(errno));
    if (folder_ >= 0) ::close(folder_);
    folder_ = fd;
    name_ = name;
    resolved_ = at.string();
    struct stat link;
    // A failed lookup also ends the walk, so a dangling link leaves the name of its absent target.
    if (name.empty() || ::fstatat(fd, name.c_str(), &link, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISLNK(link.st_mode)) {
      return;  // not a link (or nothing yet): this is the entry
    }
    if (link.st_uid != ::geteuid() && link.st_uid != 0) {
      throw FileCreateError(path, "it is a link made by another user, which is never followed");
    }
    std::string target(4096, '\0');
    const ssize_t length = ::readlinkat(fd, name.c_str(), target.data(), target.size());
    struct stat again;
    // The link read must be the one checked: a swap in between is refused, not followed.
    if (length < 0 || static_cast<size_t>(length) >= target.size() ||
        ::fstatat(fd, name.c_str(), &again, AT_SYMLINK_NOFOLLOW) != 0 || !SameEntry(link, again)) {
      throw FileCreateError(path, "the link changed while it was read");
    }
    target.resize(static_cast<size_t>(length));
    const fs::path next = target;
    // A relative target counts from the link's own folder: /a/b/x pointing to ../c gives
    // /a/b/../c.
    at = next.is_absolute() ? next : parent / next;
  }
}

FolderEntry::~FolderEntry() {
  if (folder_ >= 0) ::close(folder_);
}

// The source is left with -1, so only one destructor closes the descriptor.
FolderEntry::FolderEntry(FolderEntry&& other) noexcept
    : path_(std::move(other.path_)),
      resolved_(std::move(other.resolved_)),
      name_(std::move(other.name_)),
      folder_(std::exchange(other.folder_, -1)) {}

FolderEntry& FolderEntry::operator=(FolderEntry&& other) noexcept {
  if (this != &other) {
    if (folder_ >= 0) ::close(folder_);
    path_ = std::move(other.path_);
    resolved_ = std::move(other.resolved_);
    name_ = std::move(other.name_);
    folder_ = std::exchange(other.folder_, -1);
  }
  return *this;
}

std::optional<FileIdentity> FolderEntry::identity() const {
  struct stat status;
  if (::fstatat(folder_, name_.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  return FileIdentity{static_cast<uint64_t>(status.st_dev), static_cast<uint64_t>(status.st_ino)};
}

}  // namespace zolvik
