// The clipboard watcher on a real X11 display: a real main window on the real platform layer, a
// million-entry dictionary, and another program (clipboard_setter) that owns the clipboard.
//
//   CopyToGrid     from the moment the other program puts a text on the clipboard until the grid
//                  has the best entry current (its model tells the view), and until the grid has
//                  painted; median and 90th percentile over 100 texts.
//   CopyToPixels   from the other program's taking of the clipboard (its XSetSelectionOwner) until
//                  the X server holds the grid's new pixels (the last DAMAGE report over the grid's
//                  area after the grid took the word, read on a connection of its own); beside it
//                  the same for a bare Qt label that shows the clipboard's text, read through Qt,
//                  with its text checked equal.
//   HungOwner      a program takes the clipboard and never answers: the longest time the event
//                  loop went without running a 1 ms timer, against the same without any change
//                  (the normal frame time), median and maximum over a dozen episodes, and how soon
//                  the popup menu paints when opened meanwhile; beside it the same owner read
//                  through Qt's own clipboard.
//   IdleCpu        the process's CPU time over 20 s while the other program keeps an unchanging
//                  text on the clipboard; for comparison also with a 1 ms poll of the tick.
//
// Needs an X server; run by hand, e.g.  scripts/run-headless build/bench/clipboard_bench

#include <sys/resource.h>
#include <sys/socket.h>
#include <time.h>
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QEventLoop>
#include <QObject>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include "bench/dictionary_generator.h"
#include "core/word_schema.h"
#include "state/word_tables.h"
#include "ui/main/grid_model.h"
#include "ui/main/main_window.h"
#include "ui/main/word_grid.h"
#include "ui/platform/guard.h"
#include "ui/platform/qt_platform.h"

namespace zolvik::ui {
namespace {

constexpr size_t kDictionaryEntries = 1'000'000;
constexpr uint64_t kDictionarySeed = 1250;
constexpr int kTexts = 100;
constexpr int kIdleMilliseconds = 20'000;
constexpr int kGiveUpMilliseconds = 10'000;
constexpr int kSettleMilliseconds = 30;

int64_t MonotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t{ts.tv_sec} * 1'000'000'000 + ts.tv_nsec;
}

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
  return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

double Percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t index = std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5));
  return values[index];
}

// Tells of the grid's paints, so that "shown" can also mean "painted".
class PaintWatcher : public QObject {
 public:
  std::function<void()> on_paint;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && on_paint) on_paint();
    return QObject::eventFilter(watched, event);
  }
};

// The pixels of a window as the X server holds them: a connection of its own asks for a DAMAGE
// report of every drawing the server applies to the window and notes when one covered `area`.
class DamageWatch {
 public:
  // `on_drawn` runs on the main thread's event loop after each drawing over the area.
  DamageWatch(xcb_window_t window, const QRect& area, std::function<void()> on_drawn)
      : area_(area), on_drawn_(std::move(on_drawn)) {
    connection_ = xcb_connect(nullptr, nullptr);
    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(connection_, &xcb_damage_id);
    if (xcb_connection_has_error(connection_) || damage == nullptr || !damage->present) {
      std::fprintf(stderr, "the X server has no DAMAGE extension\n");
      std::exit(1);
    }
    std::free(xcb_damage_query_version_reply(
        connection_, xcb_damage_query_version(connection_, 1, 1), nullptr));
    notify_ = damage->first_event + XCB_DAMAGE_NOTIFY;
    const xcb_damage_damage_t id = xcb_generate_id(connection_);
    xcb_damage_create(connection_, id, window, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    xcb_flush(connection_);
    thread_ = std::thread([this] { Run(); });
  }
  ~DamageWatch() {
    // Wakes the thread from its wait for the next event.
    ::shutdown(xcb_get_file_descriptor(connection_), SHUT_RDWR);
    thread_.join();
    xcb_disconnect(connection_);
  }
  DamageWatch(const DamageWatch&) = delete;
  DamageWatch& operator=(const DamageWatch&) = delete;

  // The time of the first drawing over the area at or after `since_ns`; -1 when none yet.
  int64_t FirstAfter(int64_t since_ns) {
    std::lock_guard lock(mutex_);
    for (int64_t t : times_) {
      if (t >= since_ns) return t;
    }
    return -1;
  }
  // The time of the last drawing over the area at or after `since_ns` and how many there were.
  std::pair<int64_t, int> LastAfter(int64_t since_ns) {
    std::lock_guard lock(mutex_);
    int64_t last = -1;
    int count = 0;
    for (int64_t t : times_) {
      if (t >= since_ns) {
        last = t;
        ++count;
      }
    }
    return {last, count};
  }

 private:
  void Run() {
    while (xcb_generic_event_t* event = xcb_wait_for_event(connection_)) {
      const int64_t now = MonotonicNs();
      if ((event->response_type & 0x7f) == notify_) {
        const auto* notify = reinterpret_cast<const xcb_damage_notify_event_t*>(event);
        const QRect drawn(notify->area.x, notify->area.y, notify->area.width, notify->area.height);
        if (drawn.intersects(area_)) {
          {
            std::lock_guard lock(mutex_);
            times_.push_back(now);
          }
          QMetaObject::invokeMethod(&main_thread_, [this] { on_drawn_(); }, Qt::QueuedConnection);
        }
      }
      std::free(event);
    }
  }

  QRect area_;
  std::function<void()> on_drawn_;
  QObject main_thread_;  // lives on the main thread: calls queued to it run there
  xcb_connection_t* connection_ = nullptr;
  uint8_t notify_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<int64_t> times_;
};

// The longest time the event loop went without running a 1 ms timer during `ms` milliseconds,
// with `start` run once the timer runs.
double LongestStallMs(int ms, const std::function<void()>& start) {
  QTimer probe;
  probe.setTimerType(Qt::PreciseTimer);
  probe.setInterval(1);
  int64_t last = 0;
  int64_t longest = 0;
  QObject::connect(&probe, &QTimer::timeout, [&] {
    const int64_t now = MonotonicNs();
    if (last != 0) longest = std::max(longest, now - last);
    last = now;
  });
  probe.start();
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  QTimer::singleShot(5, start);
  loop.exec();
  const int64_t now = MonotonicNs();
  longest = std::max(longest, now - last);  // a stall at the very end
  return double(longest) / 1e6;
}

// Runs the event loop until `quit` is called or the give-up time passes; false on giving up.
// (Not QTest::qWaitFor, which sleeps between its looks and would add to every figure.)
template <typename Arm>
bool RunUntilQuit(Arm arm) {
  QEventLoop loop;
  bool done = false;
  arm([&] {
    done = true;
    loop.quit();
  });
  if (!done) {
    QTimer::singleShot(kGiveUpMilliseconds, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return done;
}

// Runs the event loop with nothing asked of the window, long enough for its pending paints to be
// done and reported by the X server.
void Settle() {
  QEventLoop loop;
  QTimer::singleShot(kSettleMilliseconds, &loop, &QEventLoop::quit);
  loop.exec();
}

// The window, the dictionary and the other program, made once for all benchmarks.
class Rig {
 public:
  static Rig& Get() {
    if (!instance_) instance_.reset(new Rig);
    return *instance_;
  }
  // Before the application object goes: the window and the helper need it.
  static void Release() { instance_.reset(); }
  ~Rig() {
    setter_.closeWriteChannel();
    setter_.waitForFinished(2000);
  }

  // Words the dictionary holds, in random order, none repeated.
  const std::vector<std::string>& words() const { return words_; }
  TfMain& window() { return *window_; }

  // The other program puts `text` on the clipboard; returns when it did so (CLOCK_MONOTONIC ns).
  void CopyInOtherProgram(const std::string& text) {
    setter_.write(QByteArray::fromStdString(text + "\n"));
    setter_.waitForBytesWritten(1000);
  }
  int64_t TimeOfLastCopy() {
    while (!setter_.canReadLine()) {
      if (!setter_.waitForReadyRead(kGiveUpMilliseconds)) return -1;
    }
    return setter_.readLine().trimmed().toLongLong();
  }

  PaintWatcher painter;

 private:
  Rig() {
    const std::vector<bench::DictionaryPair> pairs =
        bench::GenerateDictionaryPairs(kDictionaryEntries, kDictionarySeed);
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() / "zolvik_clipboard_bench.dat";
    bench::WriteDictionaryFile(file.string(), pairs);

    window_ = std::make_unique<TfMain>(platform_, tables_);
    window_->dsZolvik.loadFromFile(file.string());
    std::filesystem::remove(file);
    window_->DictMode = "mode2";
    window_->TranslateDirection = "E>S";
    window_->show();
    if (!QTest::qWaitForWindowExposed(window_.get())) std::fprintf(stderr, "window not exposed\n");
    window_->DBGrid1->viewport()->installEventFilter(&painter);

    std::mt19937_64 random(kDictionarySeed);
    std::unordered_set<std::string> seen;
    while (words_.size() < size_t(kTexts) * 4) {
      const std::string& english = pairs[random() % pairs.size()].first;
      if (english.size() >= 3 && seen.insert(english).second) words_.push_back(english);
    }

    setter_.setProgram(QStringLiteral(ZOLVIK_CLIPBOARD_SETTER));
    setter_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    setter_.start();
    if (!setter_.waitForStarted()) {
      std::fprintf(stderr, "cannot start %s\n", ZOLVIK_CLIPBOARD_SETTER);
      std::exit(1);
    }
  }

  static inline std::unique_ptr<Rig> instance_;
  QtPlatform platform_;
  WordTables tables_;
  std::unique_ptr<TfMain> window_;
  std::vector<std::string> words_;
  QProcess setter_;
};

std::string Lower(std::string text) {
  for (char& c : text) c = char(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Arg 0: the word as copied (lower case): the clipboard is left as it is.
// Arg 1: the word after two blanks: the watcher puts the trimmed text back before the lookup.
void BM_CopyToGrid(benchmark::State& state) {
  Rig& rig = Rig::Get();
  TfMain& w = rig.window();
  const bool with_blanks = state.range(0) == 1;
  std::vector<double> to_model_ms, to_paint_ms;
  size_t next = with_blanks ? kTexts : 0;  // each run its own words, none taken before

  for (auto _ : state) {
    const std::string word = rig.words()[next++];
    const std::string copied = (with_blanks ? "  " : "") + Lower(word);

    // "Shown": the grid is attached again with the best entry, the word itself, current.
    int64_t shown_ns = 0;
    QMetaObject::Connection on_reset, on_current;
    const bool shown = RunUntilQuit([&](auto quit) {
      auto check = [&, quit] {
        if (shown_ns == 0 && w.GridAttached() && w.dsZolvik.fieldText(kEnglishField) == word) {
          shown_ns = MonotonicNs();
          quit();
        }
      };
      on_reset = QObject::connect(w.DataSource1, &GridModel::modelReset, check);
      on_current = QObject::connect(w.DataSource1, &GridModel::currentEntryChanged, check);
      rig.CopyInOtherProgram(copied);
    });
    QObject::disconnect(on_reset);
    QObject::disconnect(on_current);
    int64_t painted_ns = 0;
    if (shown) {
      RunUntilQuit([&](auto quit) {
        rig.painter.on_paint = [&, quit] {
          painted_ns = MonotonicNs();
          quit();
        };
      });
      rig.painter.on_paint = nullptr;
    }
    const int64_t copied_ns = rig.TimeOfLastCopy();
    if (!shown || copied_ns < 0) {
      state.SkipWithError("the grid never showed the copied word");
      break;
    }
    const double ms = double(shown_ns - copied_ns) / 1e6;
    to_model_ms.push_back(ms);
    if (painted_ns != 0) to_paint_ms.push_back(double(painted_ns - copied_ns) / 1e6);
    state.SetIterationTime(ms / 1e3);
  }
  state.counters["median_ms"] = Percentile(to_model_ms, 0.5);
  state.counters["p90_ms"] = Percentile(to_model_ms, 0.9);
  state.counters["painted_median_ms"] = Percentile(to_paint_ms, 0.5);
  state.counters["painted_p90_ms"] = Percentile(to_paint_ms, 0.9);
}
BENCHMARK(BM_CopyToGrid)
    ->ArgName("leading_blanks")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(kTexts)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Arg 0: our window: the watcher reads the text, looks it up and the grid paints.
// Arg 1: the peer: a bare Qt label shows the clipboard's text as Qt reads it on every change (our
// watcher switched off meanwhile); its text is checked equal to the copied one.
//
// The pixels count as there with the last drawing over the area that follows the change (the
// grid shows the word, the label the text) before the window goes quiet: a first drawing that a
// second one replaces is not yet the answer. The window is left quiet before each copy, so no
// drawing of the one before is counted.
void BM_CopyToPixels(benchmark::State& state) {
  Rig& rig = Rig::Get();
  TfMain& w = rig.window();
  const bool peer = state.range(0) == 1;
  int64_t shown_ns = 0;  // when the window took the change, before it paints
  std::unique_ptr<QLabel> label;
  QMetaObject::Connection on_change;
  if (peer) {
    w.AutoTranslate = "No";
    label = std::make_unique<QLabel>();
    label->setGeometry(300, 100, 282, 200);
    label->show();
    if (!QTest::qWaitForWindowExposed(label.get())) std::fprintf(stderr, "label not exposed\n");
    on_change = QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged,
                                 label.get(), [&label] {
                                   label->setText(QGuiApplication::clipboard()->text());
                                 });
  }
  QWidget& target = peer ? static_cast<QWidget&>(*label) : static_cast<QWidget&>(w);
  QWidget* area_widget = peer ? static_cast<QWidget*>(label.get()) : w.DBGrid1->viewport();
  const QRect area(area_widget->mapTo(&target, QPoint(0, 0)), area_widget->size());
  std::function<void()> on_drawn;
  DamageWatch damage(static_cast<xcb_window_t>(target.winId()), area, [&on_drawn] {
    if (on_drawn) on_drawn();
  });
  std::vector<double> last_ms, first_ms, shown_ms, paint_event_ms, drawings;
  size_t next = peer ? 3 * kTexts : 2 * kTexts;  // words not copied before
  Settle();

  for (auto _ : state) {
    const std::string word = rig.words()[next++];
    const std::string copied = Lower(word);
    shown_ns = 0;
    int64_t paint_event_ns = -1;
    rig.painter.on_paint = [&paint_event_ns] {
      if (paint_event_ns < 0) paint_event_ns = MonotonicNs();
    };
    QMetaObject::Connection on_reset, on_current, on_text;
    const bool drawn = RunUntilQuit([&](auto quit) {
      // Stamped as the change lands, before any paint it causes.
      auto check = [&] {
        if (shown_ns != 0) return;
        const bool there = peer ? label->text() == QString::fromStdString(copied)
                                : w.GridAttached() && w.dsZolvik.fieldText(kEnglishField) == word;
        if (there) shown_ns = MonotonicNs();
      };
      if (peer) {
        on_text = QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged,
                                   label.get(), check);  // after the label's own handler
      } else {
        on_reset = QObject::connect(w.DataSource1, &GridModel::modelReset, check);
        on_current = QObject::connect(w.DataSource1, &GridModel::currentEntryChanged, check);
      }
      on_drawn = [&, quit] {
        if (shown_ns != 0 && damage.FirstAfter(shown_ns) >= 0) quit();
      };
      rig.CopyInOtherProgram(copied);
    });
    for (const auto& connection : {on_reset, on_current, on_text}) QObject::disconnect(connection);
    on_drawn = nullptr;
    Settle();  // later drawings of the same change, if any
    rig.painter.on_paint = nullptr;
    const int64_t copied_ns = rig.TimeOfLastCopy();
    if (!drawn || copied_ns < 0) {
      state.SkipWithError("the copied text never reached the screen");
      break;
    }
    const auto [last_ns, count] = damage.LastAfter(shown_ns);
    const double ms = double(last_ns - copied_ns) / 1e6;
    last_ms.push_back(ms);
    first_ms.push_back(double(damage.FirstAfter(shown_ns) - copied_ns) / 1e6);
    shown_ms.push_back(double(shown_ns - copied_ns) / 1e6);
    drawings.push_back(count);
    if (!peer && paint_event_ns > 0) {
      paint_event_ms.push_back(double(paint_event_ns - copied_ns) / 1e6);
    }
    state.SetIterationTime(ms / 1e3);
  }
  if (!peer) state.counters["grid_paint_event_median_ms"] = Percentile(paint_event_ms, 0.5);
  if (peer) {
    QObject::disconnect(on_change);
    w.AutoTranslate.clear();
  }
  state.counters["median_ms"] = Percentile(last_ms, 0.5);
  state.counters["p90_ms"] = Percentile(last_ms, 0.9);
  state.counters["first_drawn_median_ms"] = Percentile(first_ms, 0.5);
  state.counters["shown_median_ms"] = Percentile(shown_ms, 0.5);
  state.counters["drawings_max"] = Percentile(drawings, 1.0);
}
BENCHMARK(BM_CopyToPixels)
    ->ArgName("qt_label_peer")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(kTexts)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Arg 0: our window with its watcher. Arg 1: the peer: the change read through Qt's own clipboard
// (our watcher switched off meanwhile), as a program that reads it on the change would.
//
// Each episode starts an owner that will never answer and measures two periods of the same length,
// in turn: one in which it takes the clipboard (hung) and one without any change (the normal frame
// time). The popup menu is opened in both, 200 ms in, so that both hold the same work. A single
// stall moves with the machine's load more than the difference sought, so the figures are the
// median and the maximum over the episodes.
void BM_HungOwner(benchmark::State& state) {
  Rig& rig = Rig::Get();
  TfMain& w = rig.window();
  const bool peer = state.range(0) == 1;
  // Long enough for our reader to give up (1 s); the peer blocks for as long as Qt waits.
  const int period_ms = 1500;
  // The peer blocks for seconds each time: a few episodes show it.
  const int episodes = peer ? 3 : 12;
  if (peer) w.AutoTranslate = "No";
  QMetaObject::Connection on_change;
  if (peer) {
    on_change = QObject::connect(QGuiApplication::clipboard(), &QClipboard::dataChanged,
                                 [] { QGuiApplication::clipboard()->text(); });
  }

  for (auto _ : state) {
    std::vector<double> normal_ms, hung_ms, menu_normal_ms, menu_hung_ms;
    for (int episode = 0; episode < episodes && !state.error_occurred(); ++episode) {
      // Started ahead: starting a process from this one is not what is measured.
      QProcess owner;
      owner.setProgram(QStringLiteral(ZOLVIK_CLIPBOARD_SETTER));
      owner.setArguments({QStringLiteral("--hang")});
      owner.setProcessChannelMode(QProcess::ForwardedErrorChannel);
      owner.start();
      if (!owner.waitForStarted()) {
        state.SkipWithError("cannot start the owner");
        break;
      }
      QTest::qWait(300);  // its start-up done
      // One period: the longest stall, and how soon the menu painted after being asked for.
      auto period = [&](bool take) {
        double menu_ms = -1;
        int64_t menu_asked_ns = 0;
        PaintWatcher menu_paints;
        menu_paints.on_paint = [&] {
          if (menu_ms < 0 && menu_asked_ns != 0) {
            menu_ms = double(MonotonicNs() - menu_asked_ns) / 1e6;
          }
        };
        w.PopupMenu1->installEventFilter(&menu_paints);
        const double stall_ms = LongestStallMs(period_ms, [&] {
          if (take) owner.write("take\n");
          // The menu is asked for while the change is being read.
          QTimer::singleShot(200, [&] {
            menu_asked_ns = MonotonicNs();
            w.PopupMenu1->popup(w.mapToGlobal(QPoint(10, 10)));
          });
        });
        w.PopupMenu1->hide();
        w.PopupMenu1->removeEventFilter(&menu_paints);
        (take ? hung_ms : normal_ms).push_back(stall_ms);
        (take ? menu_hung_ms : menu_normal_ms).push_back(menu_ms);
      };
      // In turn, so that neither kind always comes first after the owner's start.
      const bool hung_first = episode % 2 == 1;
      period(hung_first);
      period(!hung_first);
      owner.closeWriteChannel();
      owner.waitForFinished(2000);
    }
    const double hung_median = Percentile(hung_ms, 0.5);
    state.SetIterationTime(hung_median / 1e3);
    state.counters["episodes"] = double(hung_ms.size());
    state.counters["normal_stall_median_ms"] = Percentile(normal_ms, 0.5);
    state.counters["normal_stall_max_ms"] = Percentile(normal_ms, 1.0);
    state.counters["hung_stall_median_ms"] = hung_median;
    state.counters["hung_stall_max_ms"] = Percentile(hung_ms, 1.0);
    state.counters["above_normal_median_ms"] = hung_median - Percentile(normal_ms, 0.5);
    state.counters["above_normal_max_ms"] = Percentile(hung_ms, 1.0) - Percentile(normal_ms, 1.0);
    state.counters["menu_painted_hung_median_ms"] = Percentile(menu_hung_ms, 0.5);
    state.counters["menu_painted_hung_max_ms"] = Percentile(menu_hung_ms, 1.0);
    state.counters["menu_painted_normal_median_ms"] = Percentile(menu_normal_ms, 0.5);
  }
  if (peer) {
    QObject::disconnect(on_change);
    w.AutoTranslate.clear();
  }
}
BENCHMARK(BM_HungOwner)
    ->ArgName("qt_read_peer")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// Arg 0: the watcher as built (change notifications). Arg 1: the same plus a 1 ms poll of the
// tick, as a polling watcher would run.
void BM_IdleCpu(benchmark::State& state) {
  Rig& rig = Rig::Get();
  TfMain& w = rig.window();
  const bool poll = state.range(0) == 1;
  const std::string idle_text = "unchanging clipboard text " + std::to_string(state.range(0));

  for (auto _ : state) {
    rig.CopyInOtherProgram(idle_text);
    if (!QTest::qWaitFor([&] { return w.LastClipboardText == idle_text; }, kGiveUpMilliseconds)) {
      state.SkipWithError("the watcher never took the idle text");
      break;
    }
    rig.TimeOfLastCopy();
    QTest::qWait(200);  // the change's last notifications
    const std::string last_before = w.LastClipboardText;

    int64_t notifications = 0;
    const auto on_change = QObject::connect(&w.platform(), &Platform::clipboardChanged,
                                            [&] { ++notifications; });
    QTimer poller;
    int64_t ticks = 0;
    if (poll) {
      poller.setInterval(1);
      QObject::connect(&poller, &QTimer::timeout, [&] {
        ++ticks;
        RunGuarded(w.platform(), [&] { w.Timer1Timer(); });
      });
      poller.start();
    }
    QEventLoop loop;
    QTimer::singleShot(kIdleMilliseconds, &loop, &QEventLoop::quit);
    const double cpu_before = CpuSeconds();
    const int64_t wall_before = MonotonicNs();
    loop.exec();
    const double cpu = CpuSeconds() - cpu_before;
    const double wall = double(MonotonicNs() - wall_before) / 1e9;
    poller.stop();
    QObject::disconnect(on_change);

    state.SetIterationTime(wall);
    state.counters["cpu_ms"] = cpu * 1e3;
    state.counters["cpu_percent_of_a_core"] = 100.0 * cpu / wall;
    state.counters["poll_ticks"] = double(ticks);
    state.counters["change_notifications"] = double(notifications);
    if (w.LastClipboardText != last_before) state.SkipWithError("the clipboard changed meanwhile");
  }
}
BENCHMARK(BM_IdleCpu)
    ->ArgName("poll_1ms")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kSecond);

}  // namespace
}  // namespace zolvik::ui

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (QGuiApplication::platformName() != QLatin1String("xcb")) {
    std::fprintf(stderr, "clipboard_bench needs an X11 display (QT_QPA_PLATFORM=xcb)\n");
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  zolvik::ui::Rig::Release();
  return 0;
}
