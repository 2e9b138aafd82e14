// The end of the desktop session, turned into Platform::sessionEnding(): the session manager's
// request to commit data (log-off, shutdown) and, on POSIX systems, SIGTERM and SIGHUP, which is
// how a session or a service manager usually ends a program that is still running.
#include <QGuiApplication>
#include <QPointer>
#include <QSessionManager>

#include "ui/platform/qt_platform.h"

#ifndef _WIN32
#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include <QSocketNotifier>
#endif

namespace zolvik::ui {

namespace {

#ifndef _WIN32
// A signal handler may do almost nothing, so it writes one byte into a socket pair and the event
// loop, watching the other end, does the real work. The pair lives as long as the process.
int g_signal_pipe[2] = {-1, -1};

extern "C" void OnSessionSignal(int) {
  const int saved_errno = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(g_signal_pipe[0], &byte, 1);
  errno = saved_errno;
}

bool MakeSignalPipe() {
  if (g_signal_pipe[0] >= 0) return true;
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signal_pipe) != 0) return false;
  for (int fd : g_signal_pipe) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  return true;
}

void SetSessionSignalHandler(void (*handler)(int)) {
  struct sigaction action = {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &action, nullptr);
  ::sigaction(SIGHUP, &action, nullptr);
}

// The one platform that receives the signals; a second call while it lives changes nothing.
QPointer<QSocketNotifier> g_signal_notifier;
#endif

}  // namespace

void QtPlatform::watchSessionEnd() {
  static QPointer<QtPlatform> watching;
  if (watching == this) return;
  watching = this;
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    connect(app, &QGuiApplication::commitDataRequest, this,
            [this](QSessionManager&) { emit sessionEnding(); });
  }

#ifndef _WIN32
  if (g_signal_notifier || !MakeSignalPipe()) return;
  auto* notifier = new QSocketNotifier(g_signal_pipe[1], QSocketNotifier::Read, this);
  connect(notifier, &QSocketNotifier::activated, this, [this] {
    char buffer[64];
    while (::read(g_signal_pipe[1], buffer, sizeof buffer) > 0) {
    }
    emit sessionEnding();
  });
  // Once nobody listens any more, the signals end the process again as they normally do.
  connect(notifier, &QObject::destroyed, [] { SetSessionSignalHandler(SIG_DFL); });
  g_signal_notifier = notifier;
  SetSessionSignalHandler(OnSessionSignal);
#endif
}

}  // namespace zolvik::ui
