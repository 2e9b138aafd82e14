#ifndef ZOLVIK_UI_MAIN_WORD_EDIT_H_
#define ZOLVIK_UI_MAIN_WORD_EDIT_H_

#include <functional>
#include <string>
#include <string_view>

#include <QLineEdit>

namespace zolvik::ui {

// A one-line edit for words in the stored 8-bit form. Every typed character passes through a key
// filter first: it is turned into its stored byte (a Serbian Cyrillic letter into its one or two
// Latin letters, each a key of its own; a character Windows-1250 cannot hold is not entered), the
// filter may replace it, and the result is inserted as if typed. Enter gives the
// filter the byte 13, inserts nothing and passes the key on. Alt with a key is never typed: it is
// passed on. Pasting does not pass through the filter. The keyboard's menu key is passed on to the
// window; the mouse's right button opens the edit's own text menu.
class WordEdit : public QLineEdit {
  Q_OBJECT

 public:
  // Returns false when the key must be dropped (the filter failed); `key` may be replaced.
  using KeyFilter = std::function<bool(char& key)>;

  explicit WordEdit(QWidget* parent = nullptr);

  void setKeyFilter(KeyFilter filter) { key_filter_ = std::move(filter); }

  // The text in the stored 8-bit form.
  std::string text8() const;
  void setText8(std::string_view text);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  KeyFilter key_filter_;
};

}  // namespace zolvik::ui

#endif  // ZOLVIK_UI_MAIN_WORD_EDIT_H_
