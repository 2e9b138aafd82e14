#ifndef ZOLVIK_UI_PLATFORM_WAYLAND_CLIPBOARD_H_
#define ZOLVIK_UI_PLATFORM_WAYLAND_CLIPBOARD_H_

#include <functional>
#include <memory>
#include <vector>

#include <QByteArray>
#include <QObject>

#include "ui/platform/platform.h"

namespace zolvik::ui {

// The Wayland clipboard through a data-control protocol (ext_data_control_manager_v1, else
// zwlr_data_control_manager_v1), for a program whose windows are X11 clients through XWayland:
// several compositors hand the X11 side nothing that is copied while a native Wayland window has
// the focus. Watches the selection, reads its text and places texts, all from the event loop: the
// connection and every transfer are non-blocking, a read is bounded in size and given up when the
// owner is silent for a second (or still sending after five), and a paste served to a reader that
// stops reading is dropped after a few seconds.
class WaylandClipboard : public QObject {
  Q_OBJECT

 public:
  // Some data placed under one MIME type.
  struct Offer {
    QByteArray mime_type;
    QByteArray data;
  };

  // The largest text a read takes; a larger one is left alone (kGaveUp).
  static constexpr qsizetype kMaxReadBytes = qsizetype{16} << 20;

  // Connects to the compositor `display` names (WAYLAND_DISPLAY's when null). Null when there is
  // no compositor to connect to, or the program was built without Wayland. What the compositor
  // offers is learnt from the event loop: ready() is false until then, and for good when it
  // offers no data-control protocol.
  static WaylandClipboard* Connect(const char* display, QObject* parent);
  ~WaylandClipboard() override;

  // A data-control device is in hand and the connection holds.
  bool ready() const;
  // The name of the manager in use; empty while not ready.
  QByteArray protocol() const;

  // As Platform::readClipboard: `done` runs once, from the event loop. A read started while
  // another runs ends the other as given up.
  void read(std::function<void(const ClipboardRead&)> done);
  // Makes `offers` the selection. Throws Error("Cannot open clipboard") when not ready.
  void write(const std::vector<Offer>& offers);

 signals:
  // A new selection, the program's own included, or the device became ready.
  void changed();

 private:
  class Impl;
  WaylandClipboard(QObject* parent, std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace zolvik::ui

#endif  // ZOLVIK_UI_PLATFORM_WAYLAND_CLIPBOARD_H_
