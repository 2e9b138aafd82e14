#include "ui/dialogs/tool_dialog.h"

#include <QKeyEvent>
#include <QShowEvent>

#include "ui/platform/guard.h"

namespace zolvik::ui {

ToolDialog::ToolDialog(Platform& platform, QWidget* parent)
    : QDialog(parent), platform_(platform) {}

void ToolDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A window coming back from the window system (restored, uncovered) is not a new showing.
  if (event->spontaneous()) return;
  RunGuarded(platform_, [this] { FormShow(); });
}

void ToolDialog::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter:
      event->accept();  // neither closes nor confirms the dialog
      return;
    default:
      QDialog::keyPressEvent(event);
  }
}

}  // namespace zolvik::ui
