/*
 * Stands in for the desktop in widget tests, keeping window state, clipboard contents and dialog
 * answers in memory. Window calls convert between outer bounds and the widget's own geometry
 * through the shared frame. A clipboard read, immediate or held, looks at the test's switches only
 * when it is answered. Boxes record their call, run the test's hook while "open", then return the
 * preset answer if they have one.
 */
#include "tests/ui/fake_platform.h"

#include <QWidget>

#include "core/errors.h"

namespace zolvik::ui {

QRect FakePlatform::outerBounds(const QWidget* window) const {
  // With margins of 4 left and right, 30 on top and 0 below, a 200x50 geometry at (100, 100) gives
  // 208x80 at (96, 70).
  return managed_bounds.value(window, window->geometry().marginsAdded(frame));
}

void FakePlatform::setOuterBounds(QWidget* window, const QRect& bounds) {
  managed_bounds.remove(window);
  // The outer width limits hold with whatever frame there is now.
  const auto limits = width_limits_.constFind(window);
  // Must come before setGeometry(), which Qt clamps to the widget's limits; limits computed for an
  // earlier frame would give a wrong width.
  if (limits != width_limits_.constEnd()) ApplyWidthLimits(window, limits->first, limits->second);
  window->setGeometry(bounds.marginsRemoved(frame));
}

void FakePlatform::setWidthLimits(QWidget* window, int min_width, int max_width) {
  width_limits_.insert(window, {min_width, max_width});
  ApplyWidthLimits(window, min_width, max_width);
}

void FakePlatform::ApplyWidthLimits(QWidget* window, int min_width, int max_width) const {
  const int sides = frame.left() + frame.right();
  // Qt's limits exclude the frame: an outer minimum of 200 with 4 on each side becomes 192. Zero
  // or less means no limit.
  window->setMinimumWidth(min_width > 0 ? min_width - sides : 0);
  window->setMaximumWidth(max_width > 0 ? max_width - sides : QWIDGETSIZE_MAX);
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

ClipboardRead FakePlatform::Read() {
  ClipboardRead read;
  if (!clipboard_has_text) return read;
  // Returns before the counter and fail_reads, so a secret text uses up neither.
  if (clipboard_secret) {
    read.result = ClipboardRead::Result::kSecret;
    return read;
  }
  ++clipboard_reads;
  if (fail_reads > 0) {
    --fail_reads;
    read.result = ClipboardRead::Result::kFailed;
    return read;
  }
  read.result = ClipboardRead::Result::kText;
  read.text = clipboard;
  read.other_formats = clipboard_other_formats;
  if (while_reading) while_reading();
  return read;
}

void FakePlatform::readClipboard(std::function<void(const ClipboardRead&)> done) {
  if (hold_reads) {
    // Only the callback is kept; finishHeldRead() delivers what the clipboard holds by then.
    held_read_ = std::move(done);
    return;
  }
  done(Read());
}

void FakePlatform::finishHeldRead() {
  auto done = std::move(held_read_);
  // Cleared before the callback runs, so a new read held from inside it is not lost.
  held_read_ = nullptr;
  if (done) done(Read());
}

void FakePlatform::giveUpHeldRead() {
  auto done = std::move(held_read_);
  held_read_ = nullptr;
  ClipboardRead read;
  read.result = ClipboardRead::Result::kGaveUp;
  if (done) done(read);
}

void FakePlatform::setClipboardText(const QString& text) { setClipboardTexts(text, text); }

void FakePlatform::setClipboardTexts(const QString& eight_bit, const QString& unicode) {
  ++clipboard_writes;
  // A failed write still counts, but leaves the old contents in place.
  if (fail_writes > 0) {
    --fail_writes;
    throw Error("Cannot open clipboard");
  }
  clipboard = unicode;
  clipboard_8bit = eight_bit;
  clipboard_has_text = true;
  clipboard_secret = false;
  clipboard_other_formats = false;
  if (notify_own_writes) emit clipboardChanged();
}

void FakePlatform::copyFromOtherProgram(const QString& text, bool secret, bool other_formats) {
  clipboard = text;
  clipboard_8bit = text;
  clipboard_has_text = true;
  clipboard_secret = secret;
  clipboard_other_formats = other_formats;
  emit clipboardChanged();
}

void FakePlatform::runWhileBoxOpen() {
  if (!while_box_open) return;
  auto f = std::move(while_box_open);
  // The hook runs once: cleared first, it is not re-entered by a box it opens itself, and it may
  // set a successor.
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
