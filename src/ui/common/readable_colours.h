// Text colours that read on their background, measured as WCAG 2 does.
#pragma once

#include <QColor>

class QPalette;

namespace ov {

// WCAG 2 contrast ratio of two opaque colours, from 1 (same) to 21 (black on white).
double ContrastRatio(const QColor& a, const QColor& b);

// The least contrast WCAG asks of ordinary text.
inline constexpr double kReadableContrast = 4.5;

// `colour` if it reads on `background`; otherwise `colour` moved toward
// `toward` just far enough to read, so it keeps as much of its own look as it
// can. `toward` must itself read on `background` for the walk to succeed.
QColor ReadableColour(const QColor& colour, const QColor& background, const QColor& toward);

// Black or white, whichever reads better on `background`.
QColor StrongestOn(const QColor& background);

// The palette's link colour if it reads on the palette's window colour;
// otherwise that colour moved toward the window-text colour just far enough
// to read, so it still looks like the desktop's links.
QColor ReadableLinkColour(const QPalette& palette);

}  // namespace ov
