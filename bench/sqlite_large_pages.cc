// SQLite, the peers' engine, at its best on memory too: the program reads its loaded dictionary
// from large pages where the system grants them (core/large_bytes.h), so SQLite's page cache,
// where an in-memory database lives, is given large pages as well before any database opens.
// ZOLVIK_BENCH_SQLITE_LARGE_PAGES=0 leaves SQLite its own allocation, for comparison.

#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace zolvik::bench {
namespace {

struct SqliteLargePages {
  SqliteLargePages() {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    const char* setting = std::getenv("ZOLVIK_BENCH_SQLITE_LARGE_PAGES");
    if (setting != nullptr && std::strcmp(setting, "0") == 0) return;
    int header = 0;
    if (sqlite3_config(SQLITE_CONFIG_PCACHE_HDRSZ, &header) != SQLITE_OK) return;
    // Pages of the default size with their headers, rounded to 8 bytes; room for the largest
    // database of the benchmarks (the lookup's million entries with two covering indexes, held
    // while the others come and go). Beyond it SQLite falls back to its own allocation.
    constexpr size_t kLargePage = size_t{2} << 20;
    constexpr size_t kBytes = size_t{2} << 30;
    const size_t slot = (4096 + static_cast<size_t>(header) + 7) / 8 * 8;
    void* memory = std::aligned_alloc(kLargePage, kBytes);
    if (memory == nullptr) return;
    ::madvise(memory, kBytes, MADV_HUGEPAGE);
    if (sqlite3_config(SQLITE_CONFIG_PAGECACHE, memory, static_cast<int>(slot),
                       static_cast<int>(kBytes / slot)) != SQLITE_OK) {
      std::fprintf(stderr, "SQLite refused the page cache in large pages\n");
      std::free(memory);
    }
#endif
  }
};

const SqliteLargePages kSqliteLargePages;

}  // namespace
}  // namespace zolvik::bench
