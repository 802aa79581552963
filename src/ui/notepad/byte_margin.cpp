/*
 * Draws, in the text view's left viewport margin, a byte number beside each RAW row of a listing's
 * segments, in decimal or 0x-hex and counted from 1 or from 0. Refit measures the widest number
 * the document could need, reserves that width in the view and places the margin just left of the
 * viewport. paintEvent asks NumberBeside about each visible line; it finds the listing's place
 * through the cache and reads the byte of the cell at the row-label width. The event filter on the
 * viewport mirrors its paints and resizes, so the margin scrolls and resizes with the text.
 */
#include "ui/notepad/byte_margin.h"

#include <QEvent>
#include <QPainter>
#include <QPaintEvent>

#include "listing/geometry.h"
#include "ui/notepad/document_cells.h"
#include "ui/notepad/text_view.h"
#include "document/text_source.h"

namespace {

constexpr int kPadding = 6;

// Hex is upper case after "0x": 255 gives "0xFF", decimal gives "255".
QString NumberText(int64_t number, bool hex) {
  return hex ? QStringLiteral("0x") + QString::number(number, 16).toUpper() : QString::number(number);
}

}  // namespace

ByteMargin::ByteMargin(ov::TextView* view) : QWidget(view), view_(view) {
  setObjectName(QStringLiteral("ByteMargin"));
  setAccessibleName(QStringLiteral("Byte numbers of the segments"));
  // The viewport repaints on every scroll, edit and resize: so does the margin.
  view_->viewport()->installEventFilter(this);
  // Sized once here so the view's margin matches from the start.
  Refit();
}

void ByteMargin::SetFromZero(bool fromZero) {
  fromZero_ = fromZero;
  // The width is measured without the from-zero shift, so a repaint is enough.
  update();
}

void ByteMargin::SetHex(bool hex) {
  hex_ = hex;
  // Hex changes how long a number is, so the width is measured again.
  Refit();
}

QString ByteMargin::NumberBeside(int64_t line) const {
  const ov::TextSource* document = view_->Source();
  if (document == nullptr) return {};
  const auto& place = places_.Of(*document);
  // Header lines above the first RAW line, and rows of a segment other than its RAW row (row 0),
  // stay blank.
  if (!place || line < place->firstRawLine || ov::RowOfLine(*place, line) != 0) return {};
  const auto cell = ov::CellAt(*document, *place, line, ov::kRowLabelWidth);
  // A cell found for another line does not belong to this line's segment, so the line stays blank.
  if (!cell || cell->rawLine != line) return {};
  // From zero shifts each number down by one: byte 1 is shown as 0.
  return NumberText(cell->byteNumber - (fromZero_ ? 1 : 0), hex_);
}

void ByteMargin::Refit() {
  setFont(view_->font());
  const ov::TextSource* document = view_->Source();
  const auto place = document ? places_.Of(*document) : std::nullopt;
  int width = 0;
  if (place) {
    // Wide enough for the number a segment near the end would have.
    const int64_t segments = document->LineCount() / ov::kSegmentLines + 1;
    width = fontMetrics().horizontalAdvance(NumberText(place->firstByte + segments * ov::kSegmentBytes, hex_)) +
            2 * kPadding;
  }
  // The view gets the width before the viewport's geometry is read, and the margin then sits just
  // left of that geometry at the viewport's height.
  view_->SetLeftMargin(width);
  const QRect area = view_->viewport()->geometry();
  setGeometry(area.left() - width, area.top(), width, area.height());
  // Width 0 means no document or no listing place, so the margin hides.
  setVisible(width > 0);
  update();
}

QSize ByteMargin::sizeHint() const { return {width(), 0}; }

bool ByteMargin::eventFilter(QObject* watched, QEvent* event) {
  // Scrolls and edits repaint the viewport, so the numbers repaint with it.
  if (event->type() == QEvent::Paint) update();
  if (event->type() == QEvent::Resize) {
    const QRect area = view_->viewport()->geometry();
    // Keeps the current width and follows the viewport's new height and position.
    setGeometry(area.left() - width(), area.top(), width(), area.height());
  }
  return QWidget::eventFilter(watched, event);
}

void ByteMargin::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  // Filled before the document check, so an empty margin still paints its background.
  painter.fillRect(event->rect(), palette().color(QPalette::AlternateBase));
  painter.setPen(palette().color(QPalette::PlaceholderText));
  painter.setFont(view_->font());
  const ov::TextSource* document = view_->Source();
  if (document == nullptr) return;
  const int lineHeight = view_->LineHeight();
  const int64_t top = view_->TopLine().Get();
  // One row more for a line only partly shown at the bottom.
  const int rows = view_->VisibleLines() + 1;
  for (int r = 0; r < rows && top + r < document->LineCount(); ++r) {
    const QString number = NumberBeside(top + r);
    if (number.isEmpty()) continue;
    painter.drawText(QRect(0, r * lineHeight, width() - kPadding, lineHeight), Qt::AlignRight | Qt::AlignVCenter,
                     number);
  }
}
