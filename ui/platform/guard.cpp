#include "ui/platform/guard.h"

#include <exception>
#include <new>
#include <string>

#include <QString>

#include "core/folder_entry.h"

#include "ui/platform/platform.h"

namespace zolvik::ui {

namespace {

QString WithFullStop(QString text) {
  if (!text.endsWith(QLatin1Char('.'))) text += QLatin1Char('.');
  return text;
}

}  // namespace

bool RunGuarded(Platform& platform, const std::function<void()>& handler) {
  try {
    handler();
    return true;
  } catch (const FileCreateError& e) {
    // The name alone does not tell the user what to do about it; the reason does.
    platform.showError(WithFullStop(QString::fromLatin1((std::string(e.what()) + ": " + e.reason()).c_str())));
  } catch (const std::bad_alloc&) {
    // Its own text names only the type; say what happened.
    platform.showError(WithFullStop(QStringLiteral("Not enough memory")));
  } catch (const std::exception& e) {
    // Texts of our own errors are Windows-1250 bytes like every other text of the program, but
    // they are plain ASCII in practice; Latin-1 keeps any byte visible.
    platform.showError(WithFullStop(QString::fromLatin1(e.what())));
  } catch (...) {
    platform.showError(WithFullStop(QStringLiteral("Unknown error")));
  }
  return false;
}

}  // namespace zolvik::ui
