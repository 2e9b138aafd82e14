/*
 * Folds the four lanes of a checksum into one 64-bit value. A buffer held whole takes the same
 * path as data arriving in pieces: full 32-byte blocks first, then the remainder through finish.
 */
#include "core/checksum.h"

namespace zolvik {

using checksum_detail::kFinalMultiplier;
using checksum_detail::kLaneMixer;
using checksum_detail::kLaneMultiplier;
using checksum_detail::LoadWord;
using checksum_detail::MixLane;

uint64_t ChecksumState::finish(const unsigned char* rest, size_t n, uint64_t total_size) const {
  uint64_t hash = std::rotl(lanes_[0], 1) + std::rotl(lanes_[1], 7) + std::rotl(lanes_[2], 12) +
                  std::rotl(lanes_[3], 18);
  for (uint64_t lane : lanes_) hash = (hash ^ MixLane(0, lane)) * kLaneMultiplier + kLaneMixer;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    hash = std::rotl(hash ^ MixLane(0, LoadWord(rest + i)), 27) * kLaneMultiplier +
           kLaneMixer;
  }
  // The last 0 to 7 bytes, lowest first, make one word, mixed in even when it is zero.
  uint64_t tail = 0;
  for (size_t shift = 0; i < n; ++i, shift += 8) tail |= uint64_t{rest[i]} << shift;
  hash = std::rotl(hash ^ MixLane(0, tail), 27) * kLaneMultiplier + kLaneMixer;
  // Tells apart inputs whose tails differ only in trailing zero bytes, which give equal tail
  // words.
  hash ^= total_size;
  hash ^= hash >> 33;
  hash *= kFinalMultiplier;
  hash ^= hash >> 33;
  hash *= kLaneMixer;
  hash ^= hash >> 33;
  return hash;
}

uint64_t DictionaryChecksum(const void* data, size_t size) {
  const unsigned char* p = static_cast<const unsigned char*>(data);
  ChecksumState state;
  // Rounds down to whole blocks: 77 bytes give 64, leaving 13.
  const size_t blocks = size & ~size_t{31};
  state.addBlocks(p, blocks);
  return state.finish(p + blocks, size - blocks, size);
}

}  // namespace zolvik
