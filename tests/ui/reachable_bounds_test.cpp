/*
 * Checks the rule for when window bounds can still be reached: they must share at least one pixel
 * with the work area and be no smaller than a caption bar in either direction.
 */
#include "ui/main/reachable_bounds.h"

#include <gtest/gtest.h>

namespace zolvik::ui {
namespace {

TEST(BoundsReachable, NeedsSomePartInTheWorkAreaAndAtLeastACaptionBarsSize) {
  const QRect work_area(0, 0, 1024, 738);  // a panel below
  constexpr int kCaption = 25;
  struct Case {
    const char* name;
    QRect bounds;
    bool reachable;
  };
  // Edges are exact: 282 columns from x = -281 end at column 0, inside, while from -282 they end
  // at -1. Row 737 is the last of 738.
  const Case cases[] = {
      {"centred", {371, 210, 282, 317}, true},
      {"partly off every edge", {-200, -100, 1400, 1000}, true},
      {"one pixel column inside on the left", {-281, 100, 282, 317}, true},
      {"one pixel row inside at the bottom", {100, 737, 282, 317}, true},
      {"just past the left edge", {-282, 100, 282, 317}, false},
      {"just past the right edge", {1024, 100, 282, 317}, false},
      {"on the panel below the work area", {100, 738, 282, 30}, false},
      {"far above", {100, -5000, 282, 317}, false},
      {"a sliver one pixel high", {100, 100, 280, 1}, false},
      {"exactly a caption bar high", {100, 100, 282, kCaption}, true},
      {"narrower than a caption bar", {100, 100, kCaption - 1, 317}, false},
      {"no size at all", {100, 100, 0, 0}, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(BoundsReachable(c.bounds, work_area, kCaption), c.reachable) << c.name;
  }
  // A work area that does not start at the screen's corner (a panel on the left).
  EXPECT_FALSE(BoundsReachable({0, 100, 40, 317}, QRect(48, 0, 976, 768), kCaption));
  // A width of 49 from 0 ends at column 48, the area's first.
  EXPECT_TRUE(BoundsReachable({0, 100, 49, 317}, QRect(48, 0, 976, 768), kCaption));
}

}  // namespace
}  // namespace zolvik::ui
