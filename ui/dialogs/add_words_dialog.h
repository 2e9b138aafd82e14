#ifndef ZOLVIK_UI_DIALOGS_ADD_WORDS_DIALOG_H_
#define ZOLVIK_UI_DIALOGS_ADD_WORDS_DIALOG_H_

#include <string>

#include <QDialog>

namespace zolvik::ui {

class TfMain;

// The word entry dialog: adds a new pair, or corrects the pair of the entry that was current when
// the edit command ran. Every confirmed pair also goes to the user table.
class TfAdd : public QDialog {
  Q_OBJECT

 public:
  explicit TfAdd(TfMain& main, QWidget* parent = nullptr);
  ~TfAdd() override;

  std::string EntryKind;  // "add" or "edit"

  // (The owner of add_words_dialog.cpp adds controls and handlers here.)

 private:
  TfMain& main_;
};

}  // namespace zolvik::ui

#endif  // ZOLVIK_UI_DIALOGS_ADD_WORDS_DIALOG_H_
