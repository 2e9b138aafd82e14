#ifndef ZOLVIK_UI_DIALOGS_OPTIONS_DIALOG_H_
#define ZOLVIK_UI_DIALOGS_OPTIONS_DIALOG_H_

#include <string>

#include <QDialog>

#include "core/table.h"

namespace zolvik::ui {

class TfMain;

// The options dialog: display mode, direction, interface language, always-on-top, and the import
// of another dictionary file. Reads the main window's state when shown; writes it back on OK.
class TfOpcije : public QDialog {
  Q_OBJECT

 public:
  explicit TfOpcije(TfMain& main, QWidget* parent = nullptr);
  ~TfOpcije() override;

  std::string ChosenMode;
  Table cdsImport{"cdsImport"};

  // (The owner of options_dialog.cpp adds controls and handlers here.)

 private:
  TfMain& main_;
};

}  // namespace zolvik::ui

#endif  // ZOLVIK_UI_DIALOGS_OPTIONS_DIALOG_H_
