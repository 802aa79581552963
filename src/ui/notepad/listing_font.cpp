/*
 * Chooses a font that actually draws fixed-pitch, judged by the family each font resolves to. It
 * keeps the desktop font when that already qualifies. Otherwise it tries a fixed list of installed
 * monospace families, then every other installed fixed-pitch family, each at the desktop size, and
 * finally a generic monospace.
 */
#include "ui/notepad/listing_font.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>

namespace ov {

namespace {

// Fixed-pitch as drawn: the family a font resolves to, not the one asked for.
bool DrawsFixedPitch(const QFont& font) { return QFontInfo(font).fixedPitch(); }

// Copies the point size when it is set, else the pixel size; QFont reports -1 for the unused one.
QFont AtSizeOf(const QString& family, const QFont& size) {
  QFont font(family);
  if (size.pointSizeF() > 0) {
    font.setPointSizeF(size.pointSizeF());
  } else if (size.pixelSize() > 0) {
    font.setPixelSize(size.pixelSize());
  }
  font.setStyleHint(QFont::Monospace);
  font.setFixedPitch(true);
  return font;
}

}  // namespace

QFont FixedPitchFrom(const QFont& desktop) {
  if (DrawsFixedPitch(desktop)) return desktop;
  const QStringList installed = QFontDatabase::families();
  QStringList candidates;
  for (const char* family : {"DejaVu Sans Mono", "Liberation Mono", "Noto Sans Mono", "Noto Mono", "Ubuntu Mono",
                             "Hack", "Source Code Pro", "Nimbus Mono PS", "FreeMono", "Courier New"}) {
    if (installed.contains(QLatin1String(family), Qt::CaseInsensitive)) candidates << QLatin1String(family);
  }
  for (const QString& family : installed) {
    if (QFontDatabase::isFixedPitch(family) && !candidates.contains(family)) candidates << family;
  }
  for (const QString& family : candidates) {
    const QFont font = AtSizeOf(family, desktop);
    if (DrawsFixedPitch(font)) return font;
  }
  // Returned even if it does not draw fixed-pitch: the last resort.
  return AtSizeOf(QStringLiteral("monospace"), desktop);
}

QFont ListingFont() { return FixedPitchFrom(QFontDatabase::systemFont(QFontDatabase::FixedFont)); }

}  // namespace ov
