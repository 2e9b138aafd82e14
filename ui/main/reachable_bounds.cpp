/*
 * Checks a window's size first, then its overlap with the work area.
 */
#include "ui/main/reachable_bounds.h"

namespace zolvik::ui {

bool BoundsReachable(const QRect& bounds, const QRect& work_area, int least_extent) {
  if (bounds.width() < least_extent || bounds.height() < least_extent) return false;
  // One shared pixel is enough.
  return bounds.intersects(work_area);
}

}  // namespace zolvik::ui
