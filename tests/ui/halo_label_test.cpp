/*
 * Checks the halo colour chosen for a text colour by its contrast ratio, then renders a label into
 * an image and counts pixels to see that halo, letters and untouched ground are all there.
 */
#include "ui/main/halo_label.h"

#include <QImage>
#include <gtest/gtest.h>

namespace zolvik::ui {
namespace {

TEST(HaloLabel, EachCaptionColourGetsAHaloItReadsOn) {
  // The captions' yellow and the one-field label's blue highlight, whatever lies behind them.
  for (const QColor& text : {QColor(255, 255, 0), QColor(0, 0, 255)}) {
    EXPECT_GE(ContrastRatio(text, HaloColourFor(text)), 4.5) << text.name().toStdString();
  }
  EXPECT_EQ(HaloColourFor(QColor(255, 255, 0)), QColor(0, 0, 0));
  EXPECT_EQ(HaloColourFor(QColor(0, 0, 255)), QColor(255, 255, 255));
  // The widest possible ratio: (1 + 0.05) / (0 + 0.05) = 21.
  EXPECT_NEAR(ContrastRatio(QColor(0, 0, 0), QColor(255, 255, 255)), 21.0, 1e-9);
  // Blue straight on the dark banner colour is far below the 4.5 asked for above, so it needs the
  // halo.
  EXPECT_NEAR(ContrastRatio(QColor(0, 0, 255), QColor(0x1b, 0x35, 0x50)), 1.45, 0.05);
}

TEST(HaloLabel, DrawsTheHaloAroundTheLettersOnATransparentGround) {
  HaloLabel label(QStringLiteral("Serbian -> English"));
  QPalette palette = label.palette();
  palette.setColor(QPalette::WindowText, QColor(0, 0, 255));
  label.setPalette(palette);
  label.resize(label.sizeHint().width() + 4, 13);
  QImage picture(label.size(), QImage::Format_ARGB32);
  picture.fill(QColor(0x1b, 0x35, 0x50));  // the dark banner
  // DrawChildren without DrawWindowBackground keeps render() from filling in the label's
  // background, so the banner colour stays wherever the label paints nothing.
  label.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
  int halo = 0;
  int letters = 0;
  int ground = 0;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      const QColor c = picture.pixelColor(x, y);
      // Each comparison adds 0 or 1. Only exact colours count, so blended edge pixels fall into
      // none of the three sums.
      halo += c == QColor(255, 255, 255);
      letters += c == QColor(0, 0, 255);
      ground += c == QColor(0x1b, 0x35, 0x50);
    }
  }
  EXPECT_GT(halo, 20);
  EXPECT_GT(letters, 0);
  EXPECT_GT(ground, picture.width() * picture.height() / 4);  // no background of its own
}

}  // namespace
}  // namespace zolvik::ui
