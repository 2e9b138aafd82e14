// Another program for the clipboard benchmark: it stays running, puts each line it reads on stdin
// on the clipboard (UTF-8, the line break dropped) and answers with the CLOCK_MONOTONIC time in
// nanoseconds taken just before it did, so the benchmark can measure from that moment. It keeps
// owning the clipboard, and serving its text, until stdin ends.
//
// With --hang it waits for one line, then takes the clipboard, answers with the time, and reads no
// more events until stdin ends: a program that holds the clipboard and never answers a request.

#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include <QClipboard>
#include <QGuiApplication>
#include <QSocketNotifier>
#include <QString>

namespace {

int64_t MonotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t{ts.tv_sec} * 1'000'000'000 + ts.tv_nsec;
}

}  // namespace

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  if (argc > 1 && std::strcmp(argv[1], "--hang") == 0) {
    std::string line;
    if (!std::getline(std::cin, line)) return 0;  // started ahead, it takes the clipboard when told
    const int64_t before = MonotonicNs();
    QGuiApplication::clipboard()->setText(QStringLiteral("hung"), QClipboard::Clipboard);
    std::printf("%lld\n", static_cast<long long>(before));
    std::fflush(stdout);
    while (std::getline(std::cin, line)) {
    }
    return 0;
  }
  std::string pending;
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
    char buffer[4096];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) {
      input.setEnabled(false);
      QGuiApplication::quit();
      return;
    }
    pending.append(buffer, static_cast<size_t>(n));
    size_t end;
    while ((end = pending.find('\n')) != std::string::npos) {
      const QString text = QString::fromUtf8(pending.data(), static_cast<qsizetype>(end));
      pending.erase(0, end + 1);
      const int64_t before = MonotonicNs();
      QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
      std::printf("%lld\n", static_cast<long long>(before));
      std::fflush(stdout);
    }
  });
  return QGuiApplication::exec();
}
