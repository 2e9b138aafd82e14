#ifndef ZOLVIK_UI_DIALOGS_TOOL_DIALOG_H_
#define ZOLVIK_UI_DIALOGS_TOOL_DIALOG_H_

#include <QDialog>

class QShowEvent;

namespace zolvik::ui {

class Platform;

// The common ground of the two modal dialogs: they prepare themselves (FormShow) every time the
// program shows them; Esc closes them as their Cancel or Close button does, Enter presses the
// default button (or the focused one), and the keyboard focus shows from the first showing, not
// only after the first Tab. Shown with an owner (the main window) they stay on top while the
// owner does, so that they never open under it, and they cannot be minimised on their own: a
// modal dialog out of sight would leave the program blocked with nothing to bring it back.
class ToolDialog : public QDialog {
  Q_OBJECT

 public:
  // Places the dialog and sets its texts from the main window's state.
  virtual void FormShow() = 0;

 protected:
  ToolDialog(Platform& platform, QWidget* parent);

  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  Platform& platform_;
};

}  // namespace zolvik::ui

#endif  // ZOLVIK_UI_DIALOGS_TOOL_DIALOG_H_
