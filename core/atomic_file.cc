#include "core/atomic_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <map>
#include <optional>
#include <utility>

namespace zolvik {

namespace fs = std::filesystem;

namespace {

// 64 bits from the system's random source: a name another user could foresee would let them put
// a link there first (the create refuses one, but the save would fail).
std::string TemporaryNameBeside(const std::string& name) {
  unsigned long long value = 0;
  auto* bytes = reinterpret_cast<char*>(&value);
  size_t got = 0;
  while (got < sizeof value) {
    const ssize_t n = ::getrandom(bytes + got, sizeof value - got, 0);
    if (n > 0) got += static_cast<size_t>(n);
    else if (errno != EINTR) break;
  }
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, ".%016llx.tmp", value);
  return name + suffix;
}

// Gives the new file the old one's mode, owner and group. The owner can only be given away by a
// privileged process; the group then still follows where the process may set it.
void TakeOverAttributes(int fd, const struct stat& old_status) {
  if (::fchown(fd, old_status.st_uid, old_status.st_gid) != 0) {
    [[maybe_unused]] const int group_only = ::fchown(fd, static_cast<uid_t>(-1), old_status.st_gid);
  }
  [[maybe_unused]] const int mode = ::fchmod(fd, old_status.st_mode & 07777);
}

// Built at the first call and kept for the whole process. An empty function tests false, so the
// flushes skip it.
FlushWatcher& Watcher() {
  static FlushWatcher watcher;
  return watcher;
}

// The files expected now, by the path made absolute.
std::map<std::string, FileIdentity>& Remembered() {
  static std::map<std::string, FileIdentity> remembered;
  return remembered;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

void FsyncFolder(int fd) {
  if (Watcher()) Watcher()(fd);
  int rc;
  do {
    rc = ::fsync(fd);
  } while (rc != 0 && errno == EINTR);
}

// Whether a process holds the lock WriteFileAtomically takes on a temporary file it writes.
bool BeingWritten(const std::string& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct flock probe = {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  const bool held = ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
  ::close(fd);
  return held;
}

}  // namespace

void WatchFlushesToDisk(FlushWatcher watcher) { Watcher() = std::move(watcher); }

bool FlushDescriptorToDisk(int descriptor) {
  if (Watcher()) Watcher()(descriptor);
  int rc;
  do {
    rc = ::fdatasync(descriptor);
  } while (rc != 0 && errno == EINTR);
  return rc == 0;
}

bool FlushFileToDisk(std::FILE* file) { return FlushDescriptorToDisk(fileno(file)); }

void FlushFolderToDisk(const std::string& file) {
  const fs::path parent = fs::path(file).parent_path();
  const std::string folder = parent.empty() ? std::string(".") : parent.string();
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  FsyncFolder(fd);
  ::close(fd);
}

static std::string RememberedKey(const std::string& path) {
  std::error_code error;
  const fs::path absolute = fs::absolute(path, error);
  return error ? path : absolute.lexically_normal().string();
}

std::optional<FileIdentity> CurrentFileIdentity(const std::string& path) {
  try {
    return FolderEntry(path).identity();
  } catch (const FileCreateError&) {
    return std::nullopt;  // a link of another user: the write refuses it anyway
  }
}

ExpectedFileIdentity::ExpectedFileIdentity(const std::string& path,
                                           std::optional<FileIdentity> identity)
    : key_(RememberedKey(path)) {
  if (identity) Remembered()[key_] = *identity;
}

ExpectedFileIdentity::~ExpectedFileIdentity() { Remembered().erase(key_); }

void WriteFileAtomically(const std::string& path, std::string_view contents) {
  WriteFileAtomically(path, std::vector<std::string_view>{contents});
}

void WriteFileAtomically(const std::string& path, const std::vector<std::string_view>& pieces) {
  const FolderEntry entry(path);
  const int folder = entry.folder();
  const char* name = entry.name().c_str();
  struct stat old_status;
  const bool exists = ::fstatat(folder, name, &old_status, AT_SYMLINK_NOFOLLOW) == 0;
  if (exists) {
    if (S_ISDIR(old_status.st_mode)) throw FileCreateError(path, "a folder has that name");
    // A rename would replace a file this user may not write; honour that as a write would. The
    // system judges the right (owner, group, others, privileges), not the mere presence of a bit,
    // so another user's file readable to all is left alone, and keeps its owner.
    // A file without any write bit is read-only for every process, a privileged one too.
    if ((old_status.st_mode & 0222) == 0 || ::faccessat(folder, name, W_OK, AT_EACCESS) != 0) {
      const int error_number = errno;
      throw FileCreateError(path, error_number == EROFS ? FileFailureReason(EROFS)
                                                        : std::string("the file is read-only"));
    }
  }
  const auto remembered = Remembered().find(RememberedKey(path));
  const auto same_file = [&] {
    if (remembered == Remembered().end()) return true;
    return entry.identity() == std::optional<FileIdentity>(remembered->second);
  };
  if (!same_file()) {
    throw FileCreateError(path, "another file has been put in its place since it was read; it is "
                                "left as it is");
  }

  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
    temporary = TemporaryNameBeside(entry.name());
    fd = ::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                  0600);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    const int error_number = errno;
    if ((error_number == EACCES || error_number == EPERM) && exists) {
      throw FileCreateError(path,
                            "the folder allows no new files, and the file is only ever replaced "
                            "through a new one beside it");
    }
    throw FileCreateError(path, FileFailureReason(error_number));
  }
  // Held while it is written, so that a cleaner of stale temporary files passes it by.
  struct flock lock = {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  [[maybe_unused]] const int locked = ::fcntl(fd, F_SETLK, &lock);
  if (exists) {
    TakeOverAttributes(fd, old_status);
  } else {
    // A new file gets what the process's file creation mask leaves of the usual 0666.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    [[maybe_unused]] const int mode = ::fchmod(fd, 0666 & ~mask);
  }

  int error_number = 0;
  const auto failed = [&error_number](bool ok) {
    if (!ok && error_number == 0) error_number = errno != 0 ? errno : EIO;
    return !ok;
  };
  errno = 0;
  bool ok = true;
  for (std::string_view piece : pieces) ok = ok && !failed(WriteAll(fd, piece));
  ok = ok && !failed(FlushDescriptorToDisk(fd));
  ok = !failed(::close(fd) == 0) && ok;
  std::string refusal;
  if (ok && !same_file()) {
    ok = false;
    refusal = "another file has been put in its place since it was read; it is left as it is";
  }
  if (ok && ::renameat(folder, temporary.c_str(), folder, name) != 0) {
    ok = false;
    error_number = errno;
  }
  if (!ok) {
    ::unlinkat(folder, temporary.c_str(), 0);
    throw FileCreateError(path, refusal.empty() ? FileFailureReason(error_number) : refusal);
  }
  // After the rename the folder's entry is what a power cut could still take back.
  FsyncFolder(folder);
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
      if (IsTemporaryFileOf(name, target) && item.is_regular_file(ignored) &&
          !BeingWritten(item.path().string()) && fs::remove(item.path(), ignored)) {
        ++removed;
        break;
      }
    }
  }
  return removed;
}

}  // namespace zolvik
