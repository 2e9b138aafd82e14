#include "ui/main/word_edit.h"

#include <QContextMenuEvent>
#include <QKeyEvent>

#include "ui/text_boundary.h"

namespace zolvik::ui {

WordEdit::WordEdit(QWidget* parent) : QLineEdit(parent) {}

std::string WordEdit::text8() const { return ToStored(text()); }

void WordEdit::setText8(std::string_view text) { setText(FromStored(text)); }

void WordEdit::keyPressEvent(QKeyEvent* event) {
  const int key = event->key();
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    char c = 13;
    if (key_filter_) key_filter_(c);
    // Passed on, as a line edit does, so that in a dialog Enter also presses the default button.
    event->ignore();
    return;
  }
  // Alt with a letter is a command key, never a letter typed: it goes on to the window (which
  // gave it no meaning; menus take their Alt+letter only while they are open).
  if (event->modifiers() & Qt::AltModifier) {
    event->ignore();
    return;
  }
  const QString typed = event->text();
  // Only a single printable character is a typed key; everything else (movement, deletion,
  // shortcuts such as Ctrl+V) is the edit's own business.
  const bool control_held = event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
  if (typed.size() != 1 || control_held || !typed.at(0).isPrint()) {
    QLineEdit::keyPressEvent(event);
    return;
  }
  event->accept();
  if (isReadOnly()) return;
  // A Cyrillic digraph letter is two keys' worth of Latin letters.
  for (char c : ToStoredKey(typed.at(0))) {
    if (key_filter_ && !key_filter_(c)) return;
    if (c == 0) continue;
    insert(QString(FromStoredChar(c)));
  }
}

void WordEdit::contextMenuEvent(QContextMenuEvent* event) {
  // The mouse gets the edit's own text menu; the menu key and Shift+F10 ask the window for its
  // menu, as they would anywhere else in it.
  if (event->reason() != QContextMenuEvent::Mouse) {
    event->ignore();
    return;
  }
  QLineEdit::contextMenuEvent(event);
}

}  // namespace zolvik::ui
