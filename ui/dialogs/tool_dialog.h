#ifndef ZOLVIK_UI_DIALOGS_TOOL_DIALOG_H_
#define ZOLVIK_UI_DIALOGS_TOOL_DIALOG_H_

#include <QDialog>

class QKeyEvent;
class QShowEvent;

namespace zolvik::ui {

class Platform;

// The common ground of the two modal dialogs: they prepare themselves (FormShow) every time the
// program shows them, and no key closes or confirms them by itself — only their buttons and the
// caption's close button do. Shown with an owner (the main window) they stay on top while the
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
  void keyPressEvent(QKeyEvent* event) override;

 private:
  Platform& platform_;
};

}  // namespace zolvik::ui

#endif  // ZOLVIK_UI_DIALOGS_TOOL_DIALOG_H_
