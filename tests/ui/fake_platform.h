#ifndef ZOLVIK_TESTS_UI_FAKE_PLATFORM_H_
#define ZOLVIK_TESTS_UI_FAKE_PLATFORM_H_

#include <functional>

#include <QHash>
#include <QMargins>
#include <QPair>
#include <QRect>
#include <QSet>
#include <QString>
#include <QStringList>

#include "ui/platform/platform.h"

namespace zolvik::ui {

// A platform for widget tests: a screen of a chosen size, a cursor the test moves, a clipboard the
// test fills (and can make fail), and boxes that record what they would have shown.
class FakePlatform : public Platform {
  Q_OBJECT

 public:
  // --- what the test sets ---------------------------------------------------------------------
  QRect work_area{0, 0, 1024, 738};
  QSize virtual_screen{1024, 768};
  QPoint cursor{0, 0};
  // Bounds a window manager gave a window on its own, past the window's limits (a tiling one):
  // outerBounds() answers them until the program sets the window's bounds itself.
  QHash<const QWidget*, QRect> managed_bounds;
  // The frame the window manager gives every window: outer bounds are the widget's geometry
  // with it. None unless the test sets one.
  QMargins frame;

  bool clipboard_has_text = false;
  bool clipboard_secret = false;
  bool clipboard_other_formats = false;  // formatted text or a file list beside the text
  QString clipboard;  // the Unicode text, which reads give
  QString clipboard_8bit;  // what a program asking for the 8-bit text format gets
  int fail_reads = 0;   // the next N reads fail with "Cannot open clipboard"
  // Reads wait, as on an owner that does not answer, until the test ends them with
  // finishHeldRead() (the owner answers) or giveUpHeldRead() (the platform's time is up).
  bool hold_reads = false;
  int fail_writes = 0;  // the next N writes throw "Cannot open clipboard"
  bool notifies = true;
  // Called inside a read once the text is taken, before it is handed over, as while a slow owner
  // answers and the event loop runs; a change made here is a later one.
  std::function<void()> while_reading;
  // The program's own writes announce the change too, as the platforms do.
  bool notify_own_writes = false;

  bool confirm_answer = true;
  QString file_to_open;  // empty: the file dialog is cancelled
  QString file_filter;   // the filter the last file dialog was given
  bool font_ok = true;

  // --- what the program did -------------------------------------------------------------------
  QStringList warnings;
  QStringList errors;
  QStringList confirms;
  QStringList opened_urls;
  QStringList registered_fonts;
  int clipboard_reads = 0;  // reads of the text itself
  int clipboard_writes = 0;
  int minimized = 0;
  int file_dialogs = 0;
  // Called from inside showWarning/showError/confirm/chooseFileToOpen, while the "box" is open.
  std::function<void()> while_box_open;

  QRect workArea() const override { return work_area; }
  QSize virtualScreenSize() const override { return virtual_screen; }
  QPoint cursorPos() const override { return cursor; }

  QRect outerBounds(const QWidget* window) const override;
  void setOuterBounds(QWidget* window, const QRect& bounds) override;
  void setWidthLimits(QWidget* window, int min_width, int max_width) override;
  void setBorderStyle(QWidget* window, BorderStyle style) override;
  void setStayOnTop(QWidget* window, bool on) override;
  bool isStayOnTop(const QWidget* window) const override;
  void minimizeApplication() override { ++minimized; }
  BorderStyle borderStyle(const QWidget* window) const;

  void readClipboard(std::function<void(const ClipboardRead&)> done) override;
  bool readHeld() const { return static_cast<bool>(held_read_); }
  void finishHeldRead();
  void giveUpHeldRead();
  void setClipboardText(const QString& text) override;
  void setClipboardTexts(const QString& eight_bit, const QString& unicode) override;
  bool clipboardNotifies() const override { return notifies; }
  // Another program puts a text on the clipboard (and the platform tells about it), perhaps with
  // the password manager's mark or with other formats beside it.
  void copyFromOtherProgram(const QString& text, bool secret = false, bool other_formats = false);

  void showWarning(const QString& text) override;
  void showError(const QString& text) override;
  bool confirm(const QString& text, const QString& title) override;
  QString chooseFileToOpen(QWidget* parent, const QString& filter,
                           const QString& default_suffix) override;
  void openUrl(const QString& url) override { opened_urls << url; }
  bool registerFont(const QString& path) override {
    registered_fonts << path;
    return font_ok;
  }

 private:
  void runWhileBoxOpen();
  ClipboardRead Read();
  std::function<void(const ClipboardRead&)> held_read_;
  QSet<const QWidget*> on_top_;
  QHash<const QWidget*, BorderStyle> styles_;
  QHash<const QWidget*, QPair<int, int>> width_limits_;  // least, greatest outer width
  void ApplyWidthLimits(QWidget* window, int min_width, int max_width) const;
};

}  // namespace zolvik::ui

#endif  // ZOLVIK_TESTS_UI_FAKE_PLATFORM_H_
