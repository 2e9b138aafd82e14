#ifndef ZOLVIK_UI_DIALOGS_ADD_WORDS_DIALOG_H_
#define ZOLVIK_UI_DIALOGS_ADD_WORDS_DIALOG_H_

#include <optional>
#include <string>

#include "core/table.h"
#include "ui/dialogs/tool_dialog.h"

class QLabel;
class QPushButton;

namespace zolvik::ui {

class TfMain;
class WordEdit;

// The word entry dialog: adds a new pair, or corrects the pair of the entry that was current when
// the edit command ran. Every confirmed pair also goes to the user table. The edits take no more
// characters than the tables' fields hold. Enter confirms the pair, Esc closes the dialog.
class TfAdd : public ToolDialog {
  Q_OBJECT

 public:
  explicit TfAdd(TfMain& main, QWidget* parent = nullptr);
  ~TfAdd() override;

  std::string EntryKind;  // "add" or "edit"

  // --- controls (form names) ------------------------------------------------------------------
  QLabel* Label1 = nullptr;
  WordEdit* Edit1 = nullptr;  // English
  QLabel* Label2 = nullptr;
  WordEdit* Edit2 = nullptr;       // Serbian
  QPushButton* Button1 = nullptr;  // confirm
  QPushButton* Button2 = nullptr;  // close

  // --- what the main window's opening commands do before showing ------------------------------
  // Empty edits, "add".
  void PrepareAdd();
  // The main table's current pair into the edits, "edit"; remembers that entry for the confirm.
  void PrepareEdit();
  // Shows the dialog when either edit holds text; otherwise the warning that there is nothing to
  // edit.
  void ShowForEditOrWarn();

  // --- handlers -------------------------------------------------------------------------------
  void FormShow() override;  // place and texts; runs at every showing
  void Edit1KeyPress(char& key);
  void Edit2KeyPress(char& key);
  void Button1Click();  // stores the pair
  void Button2Click();  // closes; nothing is stored

 protected:

 private:
  void BuildControls();
  void LimitEditsToFieldWidths();

  TfMain& main_;
  std::optional<Bookmark> edited_entry_;  // the entry the edit command opened
};

}  // namespace zolvik::ui

#endif  // ZOLVIK_UI_DIALOGS_ADD_WORDS_DIALOG_H_
