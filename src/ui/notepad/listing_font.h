// The listing's columns line up only in a fixed-pitch font, and a desktop
// may name a proportional one as its fixed font (qt6ct with none set gives
// DejaVu Sans).
#pragma once

#include <QFont>

namespace ov {

// `desktop` when it is fixed-pitch; else, at its size, the first installed
// of the usual monospace families, then any installed fixed-pitch family,
// then what the font configuration gives for "monospace".
QFont FixedPitchFrom(const QFont& desktop);

// The desktop's fixed font, made fixed-pitch by FixedPitchFrom.
QFont ListingFont();

}  // namespace ov
