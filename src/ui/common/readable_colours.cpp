#include "ui/common/readable_colours.h"

#include <QPalette>

#include <algorithm>
#include <cmath>

namespace ov {

namespace {

double Linear(double channel) {
  return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double Luminance(const QColor& c) {
  const QColor rgb = c.toRgb();
  return 0.2126 * Linear(rgb.redF()) + 0.7152 * Linear(rgb.greenF()) + 0.0722 * Linear(rgb.blueF());
}

QColor Mix(const QColor& from, const QColor& to, double t) {
  const QColor a = from.toRgb();
  const QColor b = to.toRgb();
  // In whole 8-bit steps, as the colour will be drawn.
  return QColor(qRound(a.red() + (b.red() - a.red()) * t), qRound(a.green() + (b.green() - a.green()) * t),
                qRound(a.blue() + (b.blue() - a.blue()) * t));
}

}  // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
  const double la = Luminance(a);
  const double lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor ReadableColour(const QColor& colour, const QColor& background, const QColor& toward) {
  // Steps of a twentieth of the way: the first that reads is taken.
  for (int step = 0; step <= 20; ++step) {
    const QColor candidate = Mix(colour, toward, step / 20.0);
    if (ContrastRatio(candidate, background) >= kReadableContrast) return candidate;
  }
  return toward;
}

QColor StrongestOn(const QColor& background) {
  return ContrastRatio(Qt::black, background) >= ContrastRatio(Qt::white, background) ? QColor(Qt::black)
                                                                                      : QColor(Qt::white);
}

QColor ReadableLinkColour(const QPalette& palette) {
  // The window text itself reads (else no text would), so the walk ends there.
  return ReadableColour(palette.color(QPalette::Active, QPalette::Link),
                        palette.color(QPalette::Active, QPalette::Window),
                        palette.color(QPalette::Active, QPalette::WindowText));
}

}  // namespace ov
