#ifndef ZOLVIK_UI_MAIN_MAIN_WINDOW_H_
#define ZOLVIK_UI_MAIN_MAIN_WINDOW_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <QRect>
#include <QString>
#include <QWidget>

#include "core/folder_entry.h"
#include "core/table.h"
#include "core/word_lookup.h"
#include "state/settings_file.h"
#include "state/word_tables.h"

class QAction;
class QColor;
class QLabel;
class QMenu;
class QTimer;
class QToolButton;

namespace zolvik::ui {

class Platform;
class ClipboardWatcher;
class WordEdit;
class WordGrid;
class GridModel;
class TfOpcije;
class TfAdd;
class TfAbout;
struct ModeLayout;
struct InterfaceCaptions;

// The main window: the word edits, the result grid on the main table, the six speed buttons, the
// banner and the popup menu; the four display modes; the typed lookup and the clipboard watcher.
// It is handed the two word tables (with their files and journal) and owns the main window state
// record.
//
// Its member functions are spread over files by concern, each a place a reader looks for it:
//   main_window.cpp         controls, menu, FormShow, geometry, grid link
//   display_modes.cpp       the four mode switches, stay-on-top, minimise, dragging, Ctrl+Delete
//   interface_language.cpp  ApplyEnglishCaptions, ApplySerbianCaptions
//   lookup_controls.cpp     key filter and Enter, grid double-click, Copy, direction
//   clipboard_watcher.cpp   Timer1Timer, the watcher it runs (clipboard_watcher.h), a copied text
//   keyboard_commands.cpp   the commands' shortcuts, the popup menu from the keyboard
//   main_window_lifecycle.cpp   FormCreate, FormClose, the end of the desktop session
//   ui/dialogs/*.cpp        the commands that open the dialogs
//
// Handlers never look at a sender. Every handler reached from an event runs through RunGuarded.
class TfMain : public QWidget {
  Q_OBJECT

 public:
  // The tables outlive the window.
  TfMain(Platform& platform, WordTables& tables, QWidget* parent = nullptr);
  ~TfMain() override;

  Platform& platform() const { return platform_; }
  WordTables& tables() const { return tables_; }

  // --- outer bounds (frame included), through the platform layer -----------------------------
  int Left() const;
  int Top() const;
  int Width() const;
  int Height() const;
  void SetLeft(int left);
  void SetTop(int top);
  void SetWidth(int width);    // held inside the width limits
  void SetHeight(int height);
  void SetBounds(int left, int top, int width, int height);
  // Width limits on the outer width (0: no limit). Setting one applies it at once.
  int MaxWidth() const { return max_width_; }
  int MinWidth() const { return min_width_; }
  void SetMaxWidth(int w);
  void SetMinWidth(int w);
  // `width` held inside the width limits.
  int ConstrainedWidth(int width) const;
  // The place and size a switch to the mode `code` gives the window (outer bounds, in the
  // current work area); nothing for an unknown code.
  std::optional<QRect> ModeDefaultBounds(std::string_view code) const;
  bool StaysOnTop() const;     // the window's actual state
  void SetStaysOnTop(bool on);

  // --- main window state record ---------------------------------------------------------------
  std::string DictMode;            // "mode2", "mode1", "lite", "line"
  std::string Lenguage;            // "Serbian", "English"
  std::string AlwaysOnTop;         // "Top", "Normal" ("fsNormal" read from old files)
  // Whether the clipboard watcher acts: "No" stops it, any other value (none included) lets it
  // run. The options dialog's box writes "Yes" or "No" only when the user changes it.
  std::string AutoTranslate;
  std::string TranslateDirection;  // "E>S", "S>E"
  int32_t SavedLeft = 0, SavedTop = 0, SavedWidth = 0, SavedHeight = 0;
  bool SavedBoundsRead = false;    // the settings file gave place and size (first run: false)
  bool SettingsFileRead = false;   // start-up reached and finished reading an existing file
  bool SettingsFileExisted = false;  // "Zolvik.ini" existed at start-up
  // The file start-up read, the only one a close may replace: one put in its place is left alone.
  std::optional<FileIdentity> SettingsFileIdentity;
  // The five codes as the settings file held them, also when a bad number stopped the reading:
  // a close writes them back for every code this run left empty.
  Settings CodesInFile;
  bool PlaceOnModeChange = false;
  std::string LastClipboardText;
  bool Dragging = false;
  int32_t DragStartCursorX = 0, DragStartCursorY = 0, DragStartLeft = 0, DragStartTop = 0;
  int32_t GridMouseX = 0;

  // --- tables (those of tables()) -------------------------------------------------------------
  Table& dsZolvik;
  Table& dsUserDB;

  // --- the dialogs (set by the program block; null until they exist) -------------------------
  TfOpcije* fOpcije = nullptr;
  TfAdd* fAdd = nullptr;
  TfAbout* fAbout = nullptr;

  // --- controls (form names) ------------------------------------------------------------------
  QLabel* Image1 = nullptr;  // icon, 38 x 37
  QLabel* Image2 = nullptr;  // banner, 273 x 100
  QLabel* Image3 = nullptr;  // small picture of "lite" and "line"
  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QToolButton* sbAdd = nullptr;
  QToolButton* sbEdit = nullptr;
  QToolButton* sbTop = nullptr;
  QToolButton* sbOpt = nullptr;
  QToolButton* sbInfo = nullptr;
  QToolButton* sbMin = nullptr;
  WordEdit* Edit1 = nullptr;
  WordEdit* Edit2 = nullptr;
  WordEdit* Edit3 = nullptr;
  WordEdit* Edit4 = nullptr;
  WordGrid* DBGrid1 = nullptr;
  GridModel* DataSource1 = nullptr;  // the grid's model; attached to dsZolvik or to nothing
  QTimer* Timer1 = nullptr;          // the clipboard watcher's trigger (clipboard_watcher.h)
  QMenu* PopupMenu1 = nullptr;
  QAction* Copy1 = nullptr;
  QAction* AddWord1 = nullptr;
  QAction* EditMenu = nullptr;
  QMenu* translatedirection1 = nullptr;
  QAction* EnglishtoSerbian1 = nullptr;
  QAction* SerbianToEnglish1 = nullptr;
  QMenu* Mode1 = nullptr;
  QAction* Normalmode1 = nullptr;
  QAction* Jednopolje1 = nullptr;
  QAction* Litemode1 = nullptr;
  QAction* Line1 = nullptr;
  QAction* Alwayontop1 = nullptr;
  QAction* Options1 = nullptr;
  QAction* About1 = nullptr;
  QAction* Exit1 = nullptr;
  QAction* MinimizeKey = nullptr;  // the "M" button's key (no menu item)
  QAction* MenuKey = nullptr;      // Shift+F10: the popup menu

  // --- lookup (core TranslateWord on dsZolvik, its result shown here) ------------------------
  void TranslateWord(std::string_view text, std::string_view direction);
  void detachGrid();  // the grid stops following the table and shows no rows
  void attachGrid();  // shows the view again with the current entry selected
  void ShowTranslations(std::string_view stored);  // the translations line, 8-bit text
  bool GridAttached() const;

  // --- handlers: main_window.cpp / display_modes.cpp ------------------------------------------
  void FormShow();
  void Normalmode1Click();
  void Jednopolje1Click();
  void Litemode1Click();
  void Line1Click();
  void Alwayontop1Click();
  void sbTopClick();
  void sbMinClick();
  void Image3Click();
  void Label1MouseEnter();
  void Label1MouseLeave();
  void FormMouseDown();
  void FormMouseMove();
  void FormMouseUp();
  void DBGrid1MouseDown();
  void DBGrid1MouseMove(int x);
  void DBGrid1MouseUp();
  void DBGrid1DeleteRequested();  // Ctrl+Delete on the grid

  // --- interface_language.cpp -----------------------------------------------------------------
  void ApplyEnglishCaptions();
  void ApplySerbianCaptions();

  // --- lookup_controls.cpp --------------------------------------------------------------------
  // Key filter: `key` is the typed 8-bit character, replaced in place before the edit takes it.
  void Edit1KeyPress(char& key);
  void Edit2KeyPress(char& key);
  void Edit3KeyPress(char& key);
  void DBGrid1DblClick();
  void Copy1Click();
  void EnglishtoSerbian1Click();
  void SerbianToEnglish1Click();
  void Label1Click();

  // --- clipboard_watcher.cpp ------------------------------------------------------------------
  void Timer1Timer();  // one tick of the watcher
  bool ClipboardWatcherOn() const { return AutoTranslate != "No"; }

  // --- dialog commands: ui/dialogs/*.cpp ------------------------------------------------------
  void sbAddClick();
  void AddWord1Click();
  void sbEditClick();
  void EditMenuClick();
  void sbOptClick();
  void Options1Click();
  void sbInfoClick();
  void About1Click();

  // --- life cycle: main_window_lifecycle.cpp --------------------------------------------------
  void FormCreate();
  // After the creation: puts the words of a journal that an unsaved run left behind into both
  // tables, saves them and tells the user how many were recovered.
  void RecoverJournal();
  // Saves each changed table and the settings file on its own, a failure of one never skipping the
  // others; the journal is emptied once both tables are saved. Throws one error naming every file
  // that failed and why (the window stays).
  void FormClose();
  void Exit1Click();
  // Saves exactly as a close does, for the end of the desktop session. Nobody is left to see an
  // error: the failures are returned (the words that were not saved stay in the journal).
  std::vector<std::string> SaveOnSessionEnd();

 signals:
  // FormClose finished: the program block ends the process with status 0.
  void closedForGood();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  bool event(QEvent* event) override;

 private:
  void BuildControls();
  void BuildMenu();
  void OpenMenuAtCursor();
  // keyboard_commands.cpp
  void BindCommandKeys();
  void ShowKeysInHints();  // after every setting of the buttons' hints
  void OpenMenuFromKeyboard();
  static void FitLabel(QLabel* label);
  // Common steps of the four mode switches.
  void PlaceCentred(const QRect& place);
  // The focus to the first shown control in tab order, as a fresh showing of the window has it.
  void FocusFirstControl();
  void ApplyMode(const ModeLayout& layout);
  void ApplyCaptions(const InterfaceCaptions& captions);
  void SetLabel1Caption(const QString& caption);
  void SetLabel1Colour(const QColor& colour);
  void SetGridTopAndHeight(int top, int height);
  // Keeps the grid's bottom edge at its distance from the window's bottom edge.
  void FollowAnchors();
  void ApplyWidthLimits();

  Platform& platform_;
  WordTables& tables_;
  int max_width_ = 282;
  int min_width_ = 0;
  // The outer height minus the grid's bottom edge, kept on resizing. Outer, not the client's: a
  // window manager may frame the window only after the grid was laid out, and the grid then
  // keeps the height it was given whatever the frame takes.
  int grid_bottom_gap_ = 0;
  bool click_armed_ = false;  // a left press on a label or picture whose release is a click
  zolvik::LookupResult lookup_;  // the last lookup's result, kept for its buffers' room

  // --- clipboard_watcher.cpp ------------------------------------------------------------------
  // A copied text in its stored, normalised form (`copied`: as the clipboard held it): unless it
  // is the one taken last, it goes into the edits of the mode and direction and is looked up; the
  // direction is "S>E" for a text with a Serbian or Cyrillic letter.
  void TakeCopiedText(const std::string& text, const QString& copied);
  ClipboardWatcher* clipboard_watcher_ = nullptr;
};

}  // namespace zolvik::ui

#endif  // ZOLVIK_UI_MAIN_MAIN_WINDOW_H_
