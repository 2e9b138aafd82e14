#ifndef ZOLVIK_UI_MAKER_INFO_H_
#define ZOLVIK_UI_MAKER_INFO_H_

namespace zolvik::ui {

// Who made the program and where to reach them: shown in the main window's caption and hint, the
// About window and the reminder of the word entry dialog.
inline constexpr char kWebPageUrl[] = "https://example.org";
inline constexpr char kMakerName[] = "Zolvik Maker";
inline constexpr char kContactEmail[] = "zolvik@example.org";
inline constexpr char kApplicationTitle[] = "Zolvik V2.0";

}  // namespace zolvik::ui

#endif  // ZOLVIK_UI_MAKER_INFO_H_
