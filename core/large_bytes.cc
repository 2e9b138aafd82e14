#include "core/large_bytes.h"

#include <cstdlib>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace zolvik {

void LargeBytesDeleter::operator()(unsigned char* bytes) const { std::free(bytes); }

LargeBytes AllocateLargeBytes(size_t size) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr size_t kLargePage = size_t{2} << 20;
  // Below a few large pages the rounding would waste more than the pages save.
  if (size >= 4 * kLargePage && size <= SIZE_MAX - kLargePage) {
    const size_t rounded = (size + kLargePage - 1) / kLargePage * kLargePage;
    if (void* bytes = std::aligned_alloc(kLargePage, rounded)) {
      // Only advice: without large pages the memory works the same.
      ::madvise(bytes, rounded, MADV_HUGEPAGE);
      return LargeBytes(static_cast<unsigned char*>(bytes));
    }
    throw std::bad_alloc();
  }
#endif
  void* bytes = std::malloc(size > 0 ? size : 1);
  if (bytes == nullptr) throw std::bad_alloc();
  return LargeBytes(static_cast<unsigned char*>(bytes));
}

}  // namespace zolvik
