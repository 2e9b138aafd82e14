#include "core/atomic_file.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

#include "core/errors.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace zolvik {

namespace {

// The standard library can flush a stream to the operating system but not to the disk; this is
// the one call that needs the system's own function.
bool FlushToDisk(std::FILE* file) {
#ifdef _WIN32
  return _commit(_fileno(file)) == 0;
#else
  int rc;
  do {
    rc = fsync(fileno(file));
  } while (rc != 0 && errno == EINTR);
  return rc == 0;
#endif
}

std::string TemporaryNameBeside(const std::string& path) {
  std::random_device device;
  std::mt19937_64 random(device());
  char suffix[32];
  std::snprintf(suffix, sizeof suffix, ".%016llx.tmp",
                static_cast<unsigned long long>(random()));
  return path + suffix;
}

}  // namespace

void WriteFileAtomically(const std::string& path, std::string_view contents) {
  WriteFileAtomically(path, std::vector<std::string_view>{contents});
}

void WriteFileAtomically(const std::string& path, const std::vector<std::string_view>& pieces) {
  // A rename would replace a file its owner marked read-only; honour the mark as a write would.
  std::error_code status_error;
  const auto status = std::filesystem::status(path, status_error);
  if (!status_error && std::filesystem::exists(status)) {
    using std::filesystem::perms;
    if (std::filesystem::is_directory(status) ||
        (status.permissions() & (perms::owner_write | perms::group_write | perms::others_write)) ==
            perms::none) {
      throw Error("Cannot create file " + path);
    }
  }
  const std::string temporary = TemporaryNameBeside(path);
  std::FILE* file = std::fopen(temporary.c_str(), "wb");
  if (file == nullptr) throw Error("Cannot create file " + path);

  bool ok = true;
  for (std::string_view piece : pieces) {
    ok = ok && (piece.empty() || std::fwrite(piece.data(), 1, piece.size(), file) == piece.size());
  }
  ok = ok && std::fflush(file) == 0 && FlushToDisk(file);
  ok = (std::fclose(file) == 0) && ok;
  std::error_code error;
  if (ok) {
    std::filesystem::rename(temporary, path, error);
    ok = !error;
  }
  if (!ok) {
    std::filesystem::remove(temporary, error);
    throw Error("Cannot create file " + path);
  }
}

}  // namespace zolvik
