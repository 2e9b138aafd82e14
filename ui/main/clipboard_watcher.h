#ifndef ZOLVIK_UI_MAIN_CLIPBOARD_WATCHER_H_
#define ZOLVIK_UI_MAIN_CLIPBOARD_WATCHER_H_

#include <functional>
#include <optional>
#include <string>

#include <QObject>
#include <QString>

class QTimer;

namespace zolvik::ui {

class Platform;
struct ClipboardRead;

// Watches the system clipboard for the main window: whatever text the user copies in any program
// is handed, in its stored and normalised form and as it was copied, to `look_up`; plain text alone
// is put back with its 8-bit form normalised and its Unicode forms as the user copied it, once:
// that text coming round again (announced, or offered anew by a clipboard manager) is not put
// back again. It owns its trigger (trigger()) and the state of the tick under way; the reads
// themselves go through the platform (Platform::readClipboard), which never waits on the
// clipboard's owner, so a hung owner cannot freeze the window.
//
// A tick runs when the platform reports a change, once at start (the text already on the clipboard
// is taken at once) and again shortly after a failed tick; only a platform that reports no changes
// is polled, and slowly. One tick at a time: a change that arrives while a read is on its way or
// while a tick acts (a lookup or a box spinning the event loop) runs one more tick afterwards. While
// `switched_on` says no, the clipboard is not even read. An error of a tick (the clipboard that
// cannot be opened or written, or the lookup's) is shown in the default error box, one box at a
// time, and the tick is tried again soon.
class ClipboardWatcher : public QObject {
 public:
  ClipboardWatcher(Platform& platform, std::function<bool()> switched_on,
                   std::function<void(const std::string& normalized, const QString& copied)>
                       look_up,
                   QObject* parent);

  // The timer whose ticks are to run tick(): its owner connects it to the handler that does (the
  // main window's Timer1Timer), so that every tick goes through the window's handler.
  QTimer* trigger() const { return trigger_; }
  // Hooks the platform's change notification (or starts the fallback poll) and runs the first
  // tick from the event loop. Once; later calls do nothing.
  void start();
  // One tick: asks the platform for the clipboard's text and acts on it when it arrives.
  void tick();

 private:
  void requestTick();  // runs a tick from the event loop, soon
  // The end of a tick once the read is done: the text acted on, then its error box and retry.
  void finishTick(const ClipboardRead& read);
  void takeRead(const ClipboardRead& read);

  Platform& platform_;
  std::function<bool()> switched_on_;
  std::function<void(const std::string&, const QString&)> look_up_;
  QTimer* trigger_;
  bool started_ = false;
  bool reading_ = false;       // a tick waits for the platform's read
  bool tick_running_ = false;  // a tick acts on its text
  bool tick_pending_ = false;  // a change arrived during a tick
  bool writing_ = false;       // the tick is putting its own text back
  bool error_shown_ = false;   // one "Cannot open clipboard" box at a time
  // The text as the user copied it that the last write-back offered; gone once another comes.
  std::optional<QString> written_back_;
};

}  // namespace zolvik::ui

#endif  // ZOLVIK_UI_MAIN_CLIPBOARD_WATCHER_H_
