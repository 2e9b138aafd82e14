#ifndef ZOLVIK_APP_PROGRAM_H_
#define ZOLVIK_APP_PROGRAM_H_

namespace zolvik::ui {

// The program as a whole: registers the word font (app/word_font.h), builds the main
// window (whose creation opens the tables and reads the settings), the options dialog and the
// word entry dialog, and runs the event loop until the main window is closed for good or the
// desktop session ends; both save first. Returns the exit status: 0, or 1 when a save at the end
// of the session failed or another copy of the program holds the folder (that copy is named in a
// warning and nothing is touched). The program takes no arguments; argc and argv go to Qt only.
int RunProgram(int argc, char** argv);

}  // namespace zolvik::ui

#endif  // ZOLVIK_APP_PROGRAM_H_
