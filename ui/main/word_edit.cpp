#include "ui/main/word_edit.h"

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
    event->accept();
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

}  // namespace zolvik::ui
