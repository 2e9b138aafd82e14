/*
 * Replaces a file as a whole by writing a randomly named temporary beside it and renaming that
 * over it. WriteFileAtomically first resolves links and refuses targets it must not replace, then
 * writes, flushes and closes the temporary, renames it, and flushes the folder last; a failure
 * before the rename succeeds removes the temporary and throws. The name pattern is shared with
 * IsTemporaryFileOf, which RemoveStaleTemporaryFiles uses to pick out leftovers, so both sides
 * must change together. The flush functions share one process-wide watcher.
 */
#include "core/atomic_file.h"

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <random>
#include <system_error>
#include <utility>

#ifdef _WIN32
#include <io.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace zolvik {

namespace fs = std::filesystem;

namespace {

// Where a write to `path` must land: a symbolic link is followed (link by link, so a dangling one
// still names the file to create) and its target is replaced, not the link.
fs::path FileBehindLinks(const std::string& path) {
  fs::path target = path;
  for (int hops = 0; hops < 40; ++hops) {  // the usual system limit against loops
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(target, error)) || error) break;
    const fs::path next = fs::read_symlink(target, error);
    if (error) break;
    // A relative link counts from the folder holding the link, not from the working directory:
    // /a/link pointing to ../b/f becomes /a/../b/f.
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
  return target;
}

std::string TemporaryNameBeside(const std::string& path) {
  std::random_device device;
  std::mt19937_64 random(device());
  char suffix[32];
  // The suffix takes 1 + 16 + 4 = 21 characters plus the terminator, so it fits. The zero padding
  // and lower-case digits are what IsTemporaryFileOf checks for.
  std::snprintf(suffix, sizeof suffix, ".%016llx.tmp",
                static_cast<unsigned long long>(random()));
  return path + suffix;
}

// Gives the new file the old one's mode, owner and group. The owner can only be given away by a
// privileged process; the group then still follows where the process may set it.
void TakeOverAttributes(std::FILE* file, const std::string& temporary, const fs::path& old_file) {
#ifdef _WIN32
  std::error_code error;
  const fs::file_status status = fs::status(old_file, error);
  (void)file;
  if (!error) fs::permissions(temporary, status.permissions(), error);
#else
  (void)temporary;
  struct stat old_status;
  if (::stat(old_file.c_str(), &old_status) != 0) return;
  const int fd = fileno(file);
  if (::fchown(fd, old_status.st_uid, old_status.st_gid) != 0) {
    // An id of -1 leaves the owner as it is, so this second try changes the group alone.
    [[maybe_unused]] const int group_only = ::fchown(fd, static_cast<uid_t>(-1), old_status.st_gid);
  }
  // The mode comes after the owner, because changing the owner can clear the set-user-ID and
  // set-group-ID bits.
  [[maybe_unused]] const int mode = ::fchmod(fd, old_status.st_mode & 07777);
#endif
}

// Built at the first call and kept for the whole process. An empty function tests false, so the
// flushes skip it.
FlushWatcher& Watcher() {
  static FlushWatcher watcher;
  return watcher;
}

bool IsWritableFile(const fs::path& file) {
#ifdef _WIN32
  (void)file;
  return false;
#else
  return ::access(file.c_str(), W_OK) == 0;
#endif
}

}  // namespace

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
    case ENOENT:
      return "the folder does not exist";
    default: {
      std::string text = std::generic_category().message(error_number);
      // The cast to unsigned char is required: tolower is undefined for a negative char, which a
      // non-ASCII message could start with.
      if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
      return text;
    }
  }
}

void WatchFlushesToDisk(FlushWatcher watcher) { Watcher() = std::move(watcher); }

// Covers only what has already left the stdio buffer, so the caller must run fflush first. A flush
// interrupted by a signal is started again.
bool FlushFileToDisk(std::FILE* file) {
#ifdef _WIN32
  if (Watcher()) Watcher()(_fileno(file));
  return _commit(_fileno(file)) == 0;
#else
  if (Watcher()) Watcher()(fileno(file));
  int rc;
  do {
    rc = ::fdatasync(fileno(file));
  } while (rc != 0 && errno == EINTR);
  return rc == 0;
#endif
}

void FlushFolderToDisk([[maybe_unused]] const std::string& file) {
#ifndef _WIN32
  const fs::path parent = fs::path(file).parent_path();
  // A bare name such as "words.txt" has an empty parent, which open would reject, so the current
  // folder is used.
  const std::string folder = parent.empty() ? std::string(".") : parent.string();
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  if (Watcher()) Watcher()(fd);
  int rc;
  do {
    rc = ::fsync(fd);
  } while (rc != 0 && errno == EINTR);
  ::close(fd);
#endif
}

void WriteFileAtomically(const std::string& path, std::string_view contents) {
  WriteFileAtomically(path, std::vector<std::string_view>{contents});
}

void WriteFileAtomically(const std::string& path, const std::vector<std::string_view>& pieces) {
  const fs::path target = FileBehindLinks(path);
  // A rename would replace a file its owner marked read-only; honour the mark as a write would.
  std::error_code status_error;
  const auto status = fs::status(target, status_error);
  const bool exists = !status_error && fs::exists(status);
  if (exists) {
    using fs::perms;
    if (fs::is_directory(status)) throw FileCreateError(path, "a folder has that name");
    // One write bit of the three is enough to pass: 0444 is refused, 0464 is not.
    if ((status.permissions() & (perms::owner_write | perms::group_write | perms::others_write)) ==
        perms::none) {
      throw FileCreateError(path, "the file is read-only");
    }
  }
  // Built from the resolved target, not from `path`: a link may sit in another folder or file
  // system, and a rename cannot cross file systems.
  const std::string temporary = TemporaryNameBeside(target.string());
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (file == nullptr) {
    // Saved at once, since the access call in IsWritableFile can overwrite errno.
    const int error_number = errno;
    if ((error_number == EACCES || error_number == EPERM) && exists && IsWritableFile(target)) {
      throw FileCreateError(path,
                            "the folder allows no new files, and the file is only ever replaced "
                            "through a new one beside it");
    }
    throw FileCreateError(path, FileFailureReason(error_number));
  }
  if (exists) TakeOverAttributes(file, temporary, target);

  int error_number = 0;
  // Keeps the first error only, so a later failing fclose cannot hide why a write failed. EIO
  // stands in when errno was left at 0.
  const auto failed = [&error_number](bool ok) {
    if (!ok && error_number == 0) error_number = errno != 0 ? errno : EIO;
    return !ok;
  };
  errno = 0;
  bool ok = true;
  for (std::string_view piece : pieces) {
    // Once a piece fails, `ok` stops further writes. An empty piece counts as written without
    // calling fwrite, as its data pointer may be null.
    ok = ok && !failed(piece.empty() ||
                       std::fwrite(piece.data(), 1, piece.size(), file) == piece.size());
  }
  ok = ok && !failed(std::fflush(file) == 0) && !failed(FlushFileToDisk(file));
  // fclose stands before `&& ok` so that it runs even after an earlier failure; the other way
  // round the file would stay open.
  ok = !failed(std::fclose(file) == 0) && ok;
  std::error_code error;
  if (ok) {
    fs::rename(temporary, target, error);
    if (error) {
      ok = false;
      // Copied here because the remove below reuses `error`.
      error_number = error.value();
    }
  }
  if (!ok) {
    fs::remove(temporary, error);
    throw FileCreateError(path, FileFailureReason(error_number));
  }
  // After the rename the folder's entry is what a power cut could still take back.
  FlushFolderToDisk(target.string());
}

bool IsTemporaryFileOf(std::string_view file_name, std::string_view target_name) {
  constexpr size_t kHexDigits = 16;
  constexpr std::string_view kEnd = ".tmp";
  // The exact length is checked first, which keeps the indexing below in range: for "a.txt" it is
  // 5 + 1 + 16 + 4 = 26.
  if (file_name.size() != target_name.size() + 1 + kHexDigits + kEnd.size()) return false;
  if (file_name.substr(0, target_name.size()) != target_name) return false;
  std::string_view rest = file_name.substr(target_name.size());
  if (rest[0] != '.' || rest.substr(1 + kHexDigits) != kEnd) return false;
  for (char c : rest.substr(1, kHexDigits)) {
    if (!std::isxdigit(static_cast<unsigned char>(c)) || std::isupper(static_cast<unsigned char>(c))) {
      return false;
    }
  }
  return true;
}

int RemoveStaleTemporaryFiles(const std::string& folder,
                              const std::vector<std::string>& target_names) {
  int removed = 0;
  std::error_code error;
  fs::directory_iterator items(folder, error);
  if (error) return 0;
  for (const fs::directory_entry& item : items) {
    const std::string name = item.path().filename().string();
    for (const std::string& target : target_names) {
      std::error_code ignored;
      // The name test comes first, so other entries are neither queried nor removed. A folder with
      // a matching name stays.
      if (IsTemporaryFileOf(name, target) && item.is_regular_file(ignored) &&
          fs::remove(item.path(), ignored)) {
        ++removed;
        // The entry is gone, so a target listed twice cannot count it again.
        break;
      }
    }
  }
  return removed;
}

}  // namespace zolvik
