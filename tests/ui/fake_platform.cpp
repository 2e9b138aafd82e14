#include "tests/ui/fake_platform.h"

#include <QWidget>

#include "core/errors.h"

namespace zolvik::ui {

QRect FakePlatform::outerBounds(const QWidget* window) const { return window->geometry(); }

void FakePlatform::setOuterBounds(QWidget* window, const QRect& bounds) {
  window->setGeometry(bounds);
}

void FakePlatform::setBorderStyle(QWidget* window, BorderStyle style) { styles_[window] = style; }

BorderStyle FakePlatform::borderStyle(const QWidget* window) const {
  return styles_.value(window, BorderStyle::kSizeableToolWindow);
}

void FakePlatform::setStayOnTop(QWidget* window, bool on) {
  if (on) {
    on_top_.insert(window);
  } else {
    on_top_.remove(window);
  }
}

bool FakePlatform::isStayOnTop(const QWidget* window) const { return on_top_.contains(window); }

QString FakePlatform::clipboardText() {
  ++clipboard_reads;
  if (fail_reads > 0) {
    --fail_reads;
    throw Error("Cannot open clipboard");
  }
  const QString text = clipboard;
  if (while_reading) while_reading();
  return text;
}

void FakePlatform::setClipboardText(const QString& text) {
  ++clipboard_writes;
  if (fail_writes > 0) {
    --fail_writes;
    throw Error("Cannot open clipboard");
  }
  clipboard = text;
  clipboard_has_text = true;
  clipboard_secret = false;
  if (notify_own_writes) emit clipboardChanged();
}

void FakePlatform::copyFromOtherProgram(const QString& text, bool secret) {
  clipboard = text;
  clipboard_has_text = true;
  clipboard_secret = secret;
  emit clipboardChanged();
}

void FakePlatform::runWhileBoxOpen() {
  if (!while_box_open) return;
  auto f = std::move(while_box_open);
  while_box_open = nullptr;
  f();
}

void FakePlatform::showWarning(const QString& text) {
  warnings << text;
  runWhileBoxOpen();
}

void FakePlatform::showError(const QString& text) {
  errors << text;
  runWhileBoxOpen();
}

bool FakePlatform::confirm(const QString& text, const QString& title) {
  confirms << title + ": " + text;
  runWhileBoxOpen();
  return confirm_answer;
}

QString FakePlatform::chooseFileToOpen(QWidget*, const QString& filter, const QString&) {
  ++file_dialogs;
  file_filter = filter;
  runWhileBoxOpen();
  return file_to_open;
}

}  // namespace zolvik::ui
