#ifndef ZOLVIK_UI_PLATFORM_QT_FRAME_EXTENTS_H_
#define ZOLVIK_UI_PLATFORM_QT_FRAME_EXTENTS_H_

#include <optional>

#include <QMargins>

class QWidget;

namespace zolvik::ui {

// The frame the window manager will give a top-level window that is not shown yet, asked of it
// the way window managers offer (on X11, _NET_REQUEST_FRAME_EXTENTS). Waits a short, bounded
// time for the answer. Nothing when the platform or the window manager cannot tell; a window of
// the same kind that was shown before is then the best guess.
std::optional<QMargins> RequestFrameExtents(QWidget* window);

}  // namespace zolvik::ui

#endif  // ZOLVIK_UI_PLATFORM_QT_FRAME_EXTENTS_H_
