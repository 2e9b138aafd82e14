/*
 * Draws label text as a glyph outline with a halo in whichever of black or white contrasts more
 * with the text colour.
 */
#include "ui/main/halo_label.h"

#include <algorithm>
#include <cmath>

#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

namespace zolvik::ui {

namespace {

double Luminance(const QColor& c) {
  // Undoes the sRGB gamma; the weights below add up to 1, so black gives 0 and white 1.
  const auto channel = [](double v) {
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}

}  // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
  const double la = Luminance(a);
  const double lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor HaloColourFor(const QColor& text) {
  const QColor black(0, 0, 0);
  const QColor white(255, 255, 255);
  // Yellow has luminance 0.928: about 19.6 against black, 1.07 against white, so its halo is
  // black.
  return ContrastRatio(text, black) >= ContrastRatio(text, white) ? black : white;
}

void HaloLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor colour = palette().color(QPalette::WindowText);
  const QFontMetrics metrics(font());
  const QRect area = contentsRect();
  // Left and vertically centred, as the label lays out its text.
  const int baseline = area.top() + (area.height() - metrics.height()) / 2 + metrics.ascent();
  QPainterPath path;
  path.addText(area.left() + 1, baseline, font(), text());
  // Stroke first: the fill then covers the pen's inner half, leaving about 1.25 pixels of halo
  // outside the letters.
  painter.strokePath(path, QPen(HaloColourFor(colour), 2.5, Qt::SolidLine, Qt::RoundCap,
                                Qt::RoundJoin));
  painter.fillPath(path, colour);
}

}  // namespace zolvik::ui
