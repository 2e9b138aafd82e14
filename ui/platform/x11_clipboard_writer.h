#ifndef ZOLVIK_UI_PLATFORM_X11_CLIPBOARD_WRITER_H_
#define ZOLVIK_UI_PLATFORM_X11_CLIPBOARD_WRITER_H_

#include <memory>

#include <QObject>
#include <QString>

namespace zolvik::ui {

// Owns the X11 CLIPBOARD selection with one text in two forms: the 8-bit form answers STRING and
// TEXT (in ISO 8859-1, as the protocol has it), the Unicode form UTF8_STRING, text/plain and
// text/plain;charset=utf-8, so that a program that pastes Unicode gets exactly that form. It
// talks to the server over a connection of its own, whose events the event loop hands to it, so
// it never waits on another program; it waits only on the server, for a timestamp and the owner.
class X11ClipboardWriter : public QObject {
 public:
  // Null when the application does not run on X11 (or was built without it).
  static X11ClipboardWriter* Create(QObject* parent);
  ~X11ClipboardWriter() override;

  enum class Result {
    kOwned,     // the selection is ours with the two texts
    kTooLarge,  // a text would not fit one reply: the clipboard stays with its owner
    kFailed,    // the server is gone or would not give the selection
  };
  // Takes the selection with the two texts.
  Result write(const QString& eight_bit, const QString& unicode);

 private:
  class Impl;
  X11ClipboardWriter(QObject* parent, std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace zolvik::ui

#endif  // ZOLVIK_UI_PLATFORM_X11_CLIPBOARD_WRITER_H_
