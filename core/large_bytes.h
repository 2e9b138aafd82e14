#ifndef ZOLVIK_CORE_LARGE_BYTES_H_
#define ZOLVIK_CORE_LARGE_BYTES_H_

#include <cstddef>
#include <memory>

namespace zolvik {

// Memory for a loaded file image that is then read at random places. Where the system offers
// large pages (2 MB on Linux) and grants them, the image lies in them, so that a random read
// seldom misses the address translation caches, whose misses cost as much as the read itself
// (more in a virtual machine). Elsewhere, and for small sizes, it is plain memory.
struct LargeBytesDeleter {
  void operator()(unsigned char* bytes) const;
};
using LargeBytes = std::unique_ptr<unsigned char[], LargeBytesDeleter>;

// `size` uninitialised bytes (at least one); throws std::bad_alloc when there is no memory.
LargeBytes AllocateLargeBytes(size_t size);

}  // namespace zolvik

#endif  // ZOLVIK_CORE_LARGE_BYTES_H_
