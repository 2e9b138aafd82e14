#ifndef ZOLVIK_UI_MAIN_HALO_LABEL_H_
#define ZOLVIK_UI_MAIN_HALO_LABEL_H_

#include <QColor>
#include <QLabel>

namespace zolvik::ui {

// Contrast of two colours as the web's accessibility guidelines measure it: from 1 (the same
// luminance) to 21 (black and white).
double ContrastRatio(const QColor& a, const QColor& b);

// The halo drawn around letters of colour `text`: black or white, whichever stands out more.
QColor HaloColourFor(const QColor& text);

// A transparent label over a picture: its text, in the palette's window-text colour, carries a
// thin halo, so that it reads in any of its colours whatever the picture shows behind it (the
// banner is dark where the yellow captions need it, the blue highlight needs light).
class HaloLabel : public QLabel {
  Q_OBJECT

 public:
  using QLabel::QLabel;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace zolvik::ui

#endif  // ZOLVIK_UI_MAIN_HALO_LABEL_H_
