#ifndef ZOLVIK_CORE_CHECKSUM_H_
#define ZOLVIK_CORE_CHECKSUM_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zolvik {

// The checksum of the dictionary file and of the journal's records: 64 bits, four independent
// multiply-rotate lanes over 8-byte words, so that it runs at memory speed. Not cryptographic; it
// catches damage, not forgery.
uint64_t DictionaryChecksum(const void* data, size_t size);

namespace checksum_detail {

inline uint64_t LoadWord(const unsigned char* p) {
  uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}

constexpr uint64_t kLaneMultiplier = 0x9E3779B97F4A7C15ull;
constexpr uint64_t kLaneMixer = 0xD6E8FEB86659FD93ull;
constexpr uint64_t kFinalMultiplier = 0xFF51AFD7ED558CCDull;

// One multiply per 8-byte word keeps the four lanes' chains short enough to run at memory speed.
inline uint64_t MixLane(uint64_t lane, uint64_t word) {
  return std::rotl((lane ^ word) * kLaneMultiplier, 31);
}

}  // namespace checksum_detail

// DictionaryChecksum in pieces: whole 32-byte blocks as they arrive, the rest at the end, so that
// a file is checked while it is read. The blocks' loop is inline: it runs over every byte.
class ChecksumState {
 public:
  void addBlocks(const unsigned char* p, size_t n) {  // n a multiple of 32
    // Locals, not members: the bytes could alias the members, which would keep them in memory.
    uint64_t a = lanes_[0], b = lanes_[1], c = lanes_[2], d = lanes_[3];
    for (size_t i = 0; i < n; i += 32) {
      a = checksum_detail::MixLane(a, checksum_detail::LoadWord(p + i));
      b = checksum_detail::MixLane(b, checksum_detail::LoadWord(p + i + 8));
      c = checksum_detail::MixLane(c, checksum_detail::LoadWord(p + i + 16));
      d = checksum_detail::MixLane(d, checksum_detail::LoadWord(p + i + 24));
    }
    lanes_[0] = a;
    lanes_[1] = b;
    lanes_[2] = c;
    lanes_[3] = d;
  }
  // The checksum of everything added and then the `n` bytes at `rest` (fewer than 32), of
  // `total_size` bytes in all.
  uint64_t finish(const unsigned char* rest, size_t n, uint64_t total_size) const;

 private:
  uint64_t lanes_[4] = {0x243F6A8885A308D3ull, 0x13198A2E03707344ull, 0xA4093822299F31D0ull,
                        0x082EFA98EC4E6C89ull};
};

}  // namespace zolvik

#endif  // ZOLVIK_CORE_CHECKSUM_H_
