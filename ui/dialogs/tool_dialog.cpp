#include "ui/dialogs/tool_dialog.h"

#include <QShowEvent>
#include <QTimer>

#include "ui/platform/guard.h"
#include "ui/platform/platform.h"

namespace zolvik::ui {

ToolDialog::ToolDialog(Platform& platform, QWidget* parent)
    : QDialog(parent), platform_(platform) {}

void ToolDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A window coming back from the window system (restored, uncovered) is not a new showing.
  if (event->spontaneous()) return;
  // Styles draw the focus frame only once the keyboard has moved the focus in the window; a
  // dialog that is used from the keyboard must show where the focus is from the start.
  setAttribute(Qt::WA_KeyboardFocusChange);
  RunGuarded(platform_, [this] {
    // Set before the window is mapped, so the window manager stacks it right from the start.
    if (QWidget* owner = parentWidget()) {
      platform_.setStayOnTop(this, platform_.isStayOnTop(owner->window()));
    }
    FormShow();
  });
}

void ToolDialog::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange || !isModal() || !isMinimized()) return;
  // Minimised together with its owner it comes back with it; alone it comes back at once.
  const QWidget* owner = parentWidget() != nullptr ? parentWidget()->window() : nullptr;
  if (owner != nullptr && owner->isMinimized()) return;
  QTimer::singleShot(0, this, Guarded(platform_, [this] {
                       if (isVisible() && isMinimized()) showNormal();
                     }));
}

}  // namespace zolvik::ui
