/*
 * Builds the two candidate paths of the word font file and picks one by checking which exists.
 */
#include "app/word_font.h"

#include <QDir>
#include <QFileInfo>

namespace zolvik::ui {

namespace {

constexpr char kWordFontFile[] = "yhelvb.fon";

}  // namespace

QString WordFontPath(const QString& program_folder) {
  const QString beside = program_folder + QLatin1String(kWordFontFile);
  if (QFileInfo::exists(beside)) return beside;
  // cleanPath resolves ".." steps in the text alone, without looking at the disk: "/a/bin/../b/f"
  // becomes "/a/b/f".
  const QString installed = QDir::cleanPath(program_folder +
                                            QStringLiteral(ZOLVIK_DATA_FROM_PROGRAM_FOLDER "/") +
                                            QLatin1String(kWordFontFile));
  return QFileInfo::exists(installed) ? installed : beside;
}

}  // namespace zolvik::ui
