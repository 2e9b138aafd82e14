#ifndef ZOLVIK_UI_DIALOGS_OPTIONS_DIALOG_H_
#define ZOLVIK_UI_DIALOGS_OPTIONS_DIALOG_H_

#include <string>

#include "core/table.h"
#include "ui/dialogs/tool_dialog.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace zolvik::ui {

class TfMain;

// The options dialog: display mode, direction, interface language, always-on-top, the clipboard
// watcher's switch, and the import
// of another dictionary file. Reads the main window's state when shown; writes it back on OK.
// Cancel (or the caption bar's close button) applies nothing; an import is done at once and stays
// done whatever button closes the dialog. Enter is OK, Esc is Cancel.
class TfOpcije : public ToolDialog {
  Q_OBJECT

 public:
  explicit TfOpcije(TfMain& main, QWidget* parent = nullptr);
  ~TfOpcije() override;

  std::string ChosenMode;
  Table cdsImport{"cdsImport"};

  // --- controls (form names) ------------------------------------------------------------------
  QGroupBox* GroupBox1 = nullptr;
  QRadioButton* rbDva = nullptr;
  QRadioButton* rbJedno = nullptr;
  QRadioButton* rbClipboard = nullptr;
  QRadioButton* rbLine = nullptr;
  QGroupBox* GroupBox3 = nullptr;
  QRadioButton* RadioButton1 = nullptr;  // English to Serbian
  QRadioButton* RadioButton2 = nullptr;  // Serbian to English
  QLabel* Label1 = nullptr;
  QComboBox* cbLeng = nullptr;
  QCheckBox* cbClipboard = nullptr;  // the clipboard watcher on or off (AutoTranslate)
  QCheckBox* cbOnTop = nullptr;
  QProgressBar* Gauge1 = nullptr;
  QPushButton* Button3 = nullptr;  // Import
  QPushButton* Button1 = nullptr;  // OK
  QPushButton* Button2 = nullptr;  // Cancel

  // --- handlers -------------------------------------------------------------------------------
  // Prepares the controls from the main window's state; runs at every showing.
  void FormShow() override;
  void Button1Click();  // OK: direction, mode, always-on-top, clipboard watcher, language, close
  void Button2Click();  // Cancel
  // Import: merges a chosen dictionary file into the main table. The dialog and the main grid are
  // restored however it ends; an error is passed on after that.
  void Button3Click();
  // A mode radio became selected (by the user or from code).
  void rbJednoClick();
  void rbDvaClick();
  void rbClipboardClick();
  void rbLineClick();

 protected:

 private:
  void BuildControls();
  void SetTabOrder();
  // The gauge takes the place of the language and check-box controls while an import runs.
  void ShowGauge(bool importing);

  TfMain& main_;
};

}  // namespace zolvik::ui

#endif  // ZOLVIK_UI_DIALOGS_OPTIONS_DIALOG_H_
