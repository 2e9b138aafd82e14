#ifndef ZOLVIK_UI_MAIN_REACHABLE_BOUNDS_H_
#define ZOLVIK_UI_MAIN_REACHABLE_BOUNDS_H_

#include <QRect>

namespace zolvik::ui {

// Whether a window with these outer bounds can still be reached by the user: some part of it
// lies in the work area, and neither its width nor its height is smaller than `least_extent`
// (the height of its caption bar; a window smaller than that shows no surface to take hold of).
bool BoundsReachable(const QRect& bounds, const QRect& work_area, int least_extent);

}  // namespace zolvik::ui

#endif  // ZOLVIK_UI_MAIN_REACHABLE_BOUNDS_H_
