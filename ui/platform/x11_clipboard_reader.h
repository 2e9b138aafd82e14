#ifndef ZOLVIK_UI_PLATFORM_X11_CLIPBOARD_READER_H_
#define ZOLVIK_UI_PLATFORM_X11_CLIPBOARD_READER_H_

#include <functional>
#include <memory>

#include <QObject>

#include "ui/platform/platform.h"

namespace zolvik::ui {

// Reads the X11 CLIPBOARD selection from the event stream, never waiting on the program that owns
// it. The requests for its list of formats, the password manager's mark and the UTF-8 text go out
// together; the answers (and the chunks of a large text) are taken as the event loop delivers
// them, and an owner that has not answered within a second is given up. One read at a time.
class X11ClipboardReader : public QObject {
 public:
  // Null when the application does not run on X11 (or was built without it).
  static X11ClipboardReader* Create(QObject* parent);
  ~X11ClipboardReader() override;

  // `done` runs from the event loop, once. A read started while another runs ends the other as
  // given up.
  void read(std::function<void(const ClipboardRead&)> done);

 private:
  class Impl;
  explicit X11ClipboardReader(QObject* parent, std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace zolvik::ui

#endif  // ZOLVIK_UI_PLATFORM_X11_CLIPBOARD_READER_H_
