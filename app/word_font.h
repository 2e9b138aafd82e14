#ifndef ZOLVIK_APP_WORD_FONT_H_
#define ZOLVIK_APP_WORD_FONT_H_

#include <QString>

namespace zolvik::ui {

// Where the word font file "yhelvb.fon" is taken from. Beside the program (a build folder, a
// copy of the program with its font) when it is there, else in the program's installed data
// folder, whose place relative to the program's folder is fixed when the program is built
// (share/zolvik beside bin). When neither holds the file, the path beside the program: its
// registration then fails as a missing font does, without a message.
// `program_folder` ends with a slash.
QString WordFontPath(const QString& program_folder);

}  // namespace zolvik::ui

#endif  // ZOLVIK_APP_WORD_FONT_H_
