#include "core/order_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

namespace zolvik {
namespace {

// The ranks of the keys whose first two bytes lie in [low, high), counted in a sorted copy.
std::pair<size_t, size_t> CountedRange(const std::vector<uint64_t>& sorted, uint32_t low,
                                       uint32_t high) {
  const auto lead_below = [](uint32_t v) {
    return [v](uint64_t key) { return (key >> 48) < v; };
  };
  const auto first = std::partition_point(sorted.begin(), sorted.end(), lead_below(low));
  const auto last = std::partition_point(sorted.begin(), sorted.end(), lead_below(high));
  return {static_cast<size_t>(first - sorted.begin()), static_cast<size_t>(last - sorted.begin())};
}

// The two-byte index a lookup narrows to first is kept up by every insert and erase, so that no
// lookup after a change has to make it again, and it answers as one made afresh would.
TEST(OrderListTest, TheRangeOfLeadingBytesFollowsEveryInsertAndErase) {
  std::mt19937 random(7);
  // Few distinct leading bytes, so that inserts and erases land among equal ones too.
  const auto random_key = [&] {
    return (uint64_t{random() % 40 + 'A'} << 56) | (uint64_t{random() % 6 + 'A'} << 48) |
           (random() & 0xFFFFFF);
  };
  std::vector<uint64_t> keys(5000);
  for (uint64_t& key : keys) key = random_key();
  std::sort(keys.begin(), keys.end());
  std::vector<uint32_t> entries(keys.size());
  std::vector<uint64_t> payloads(keys.size());
  for (uint32_t i = 0; i < entries.size(); ++i) entries[i] = i;

  OrderList list;
  list.adopt(entries.data(), keys.data(), payloads.data(), keys.size());
  std::vector<uint64_t> model = keys;
  const auto check = [&] {
    for (uint32_t low : {0u, 0x4141u, 0x4143u, 0x4a41u, 0x5045u, 0x6000u}) {
      for (uint32_t high : {low, low + 1, low + 0x100, 0x10000u}) {
        if (high < low || high > 0x10000) continue;
        ASSERT_EQ(list.rangeOfLeadingBytes(low, high), CountedRange(model, low, high))
            << std::hex << low << " " << high;
      }
    }
  };
  check();
  for (int step = 0; step < 3000; ++step) {
    if (random() % 3 != 0 || model.size() < 4200) {
      const uint64_t key = random_key();
      const size_t rank = std::upper_bound(model.begin(), model.end(), key) - model.begin();
      list.insert(rank, static_cast<uint32_t>(10000 + step), key, 0);
      model.insert(model.begin() + static_cast<std::ptrdiff_t>(rank), key);
    } else {
      const size_t rank = random() % model.size();
      list.erase(rank);
      model.erase(model.begin() + static_cast<std::ptrdiff_t>(rank));
    }
    if (step % 97 == 0) check();
  }
  check();
}

}  // namespace
}  // namespace zolvik
