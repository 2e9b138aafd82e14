// The main window's commands from the keyboard: a shortcut for each command of the popup menu and
// of the speed buttons, shown in the menu and in the buttons' hints, and the popup menu from the
// menu key or Shift+F10, opened at the control that has the focus.
//
// No shortcut is a key that types: no plain or Shift+letter, no Alt+letter (the edits pass Alt on
// untyped), and none of the keys the edits and the grid use themselves (Ctrl+A, Ctrl+C, Ctrl+E,
// Ctrl+D, Ctrl+K, Ctrl+U, Ctrl+V, Ctrl+X, Ctrl+Z, arrows, Home, End, Delete).
#include <utility>

#include <QAction>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

#include "ui/main/main_window.h"
#include "ui/main/word_grid.h"
#include "ui/platform/guard.h"

namespace zolvik::ui {

void TfMain::BindCommandKeys() {
  MinimizeKey = new QAction(this);
  connect(MinimizeKey, &QAction::triggered, this, Guarded(platform_, [this] { sbMinClick(); }));
  MenuKey = new QAction(this);
  connect(MenuKey, &QAction::triggered, this,
          Guarded(platform_, [this] { OpenMenuFromKeyboard(); }));

  const std::pair<QAction*, QKeySequence> keys[] = {
      {Copy1, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)},
      {AddWord1, QKeySequence(Qt::CTRL | Qt::Key_N)},
      {EditMenu, QKeySequence(Qt::Key_F2)},
      {EnglishtoSerbian1, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E)},
      {SerbianToEnglish1, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
      {Normalmode1, QKeySequence(Qt::CTRL | Qt::Key_1)},
      {Jednopolje1, QKeySequence(Qt::CTRL | Qt::Key_2)},
      {Litemode1, QKeySequence(Qt::CTRL | Qt::Key_3)},
      {Line1, QKeySequence(Qt::CTRL | Qt::Key_4)},
      {Alwayontop1, QKeySequence(Qt::CTRL | Qt::Key_T)},
      {Options1, QKeySequence(Qt::CTRL | Qt::Key_O)},
      {About1, QKeySequence(Qt::Key_F1)},
      {Exit1, QKeySequence(Qt::CTRL | Qt::Key_Q)},
      {MinimizeKey, QKeySequence(Qt::CTRL | Qt::Key_M)},
      {MenuKey, QKeySequence(Qt::SHIFT | Qt::Key_F10)},
  };
  for (const auto& [action, sequence] : keys) {
    action->setShortcut(sequence);
    action->setShortcutContext(Qt::WindowShortcut);
    action->setShortcutVisibleInContextMenu(true);
    // Also while the menu is closed: the window itself carries the command.
    addAction(action);
  }
  ShowKeysInHints();
}

void TfMain::ShowKeysInHints() {
  // The hint of each button names the key of the command it shares with the menu.
  const std::pair<QToolButton*, const QAction*> hinted[] = {
      {sbAdd, AddWord1}, {sbEdit, EditMenu}, {sbTop, Alwayontop1},
      {sbOpt, Options1}, {sbInfo, About1},   {sbMin, MinimizeKey},
  };
  for (const auto& [button, action] : hinted) {
    if (action == nullptr) continue;  // before the keys are bound
    button->setToolTip(button->toolTip() + QStringLiteral(" (") +
                       action->shortcut().toString(QKeySequence::NativeText) +
                       QStringLiteral(")"));
  }
}

void TfMain::OpenMenuFromKeyboard() {
  // Beside the focused control, where the user's eyes are, not at the mouse pointer.
  QWidget* focus = focusWidget();
  QPoint at = mapToGlobal(QPoint(0, 0));
  if (auto* grid = qobject_cast<WordGrid*>(focus); grid != nullptr && grid->isVisible()) {
    const QRect cell = grid->visualRect(grid->currentIndex());
    at = cell.isValid() ? grid->viewport()->mapToGlobal(cell.bottomLeft())
                        : grid->mapToGlobal(QPoint(0, 0));
  } else if (auto* edit = qobject_cast<QLineEdit*>(focus); edit != nullptr && edit->isVisible()) {
    at = edit->mapToGlobal(QPoint(0, edit->height()));
  }
  PopupMenu1->popup(at);
}

}  // namespace zolvik::ui
