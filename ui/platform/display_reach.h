#ifndef ZOLVIK_UI_PLATFORM_DISPLAY_REACH_H_
#define ZOLVIK_UI_PLATFORM_DISPLAY_REACH_H_

#include <string>

namespace zolvik::ui {

// Whether the X display the toolkit is about to open can be reached, asked before the toolkit
// starts (which ends the process with an abort when it cannot). Returns why it cannot, as one
// sentence, or an empty text when it can or when another window system is chosen
// (QT_QPA_PLATFORM), which the toolkit then reports itself.
std::string WhyNoDisplay();

}  // namespace zolvik::ui

#endif  // ZOLVIK_UI_PLATFORM_DISPLAY_REACH_H_
