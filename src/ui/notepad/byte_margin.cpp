#include "ui/notepad/byte_margin.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>

#include "listing/listing.h"
#include "ui/notepad/listing_cells.h"

namespace {

// A RAW row is this many blocks after the segment's first ruler line.
constexpr int kLinesPerSegment = 7;
constexpr int kPadding = 6;

}  // namespace

QWidget* ByteMargin::Around(QPlainTextEdit* editor, ByteMargin*& margin) {
  auto* container = new QWidget(editor->parentWidget());
  auto* layout = new QHBoxLayout(container);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  margin = new ByteMargin(editor, container);
  layout->addWidget(margin);
  layout->addWidget(editor, 1);
  return container;
}

ByteMargin::ByteMargin(QPlainTextEdit* editor, QWidget* parent) : QWidget(parent), editor_(editor) {
  setObjectName(QStringLiteral("ByteMargin"));
  setAccessibleName(QStringLiteral("Byte numbers of the segments"));
  setFont(editor->font());
  connect(editor, &QPlainTextEdit::updateRequest, this, [this] { update(); });
  connect(editor, &QPlainTextEdit::blockCountChanged, this, &ByteMargin::Refit);
  connect(editor->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { update(); });
  Refit();
}

void ByteMargin::SetHex(bool hex) {
  hex_ = hex;
  Refit();
}

QString ByteMargin::NumberBeside(int block) const {
  const QTextDocument& document = *editor_->document();
  const auto cell = ov::CellAt(document, block, 5);
  if (!cell || cell->rawBlock != block) return {};
  return hex_ ? QStringLiteral("0x") + QString::number(cell->byteNumber, 16).toUpper() : QString::number(cell->byteNumber);
}

void ByteMargin::Refit() {
  setFont(editor_->font());
  // Wide enough for the number a segment near the end would have.
  const QTextDocument& document = *editor_->document();
  const bool listing = ov::ListedBytes(document).Size() > 0;
  const int64_t highest = ov::ListingFirstByte(document) + int64_t{document.blockCount()} / kLinesPerSegment * ov::kSegmentBytes;
  const QString widest = hex_ ? QStringLiteral("0x") + QString::number(highest, 16).toUpper() : QString::number(highest);
  setFixedWidth(listing ? fontMetrics().horizontalAdvance(widest) + 2 * kPadding : 0);
  update();
}

QSize ByteMargin::sizeHint() const { return {width(), 0}; }

void ByteMargin::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  painter.fillRect(event->rect(), palette().color(QPalette::AlternateBase));
  painter.setPen(palette().color(QPalette::PlaceholderText));
  painter.setFont(editor_->font());
  // Rows in the editor's viewport coordinates, shifted by where the viewport
  // stands in this margin's coordinates.
  const int shift = editor_->viewport()->mapTo(window(), QPoint(0, 0)).y() - mapTo(window(), QPoint(0, 0)).y();
  QTextBlock block = editor_->cursorForPosition(QPoint(0, 0)).block();
  const int bottom = editor_->viewport()->height();
  for (; block.isValid(); block = block.next()) {
    const QRect row = editor_->cursorRect(QTextCursor(block));
    if (row.top() > bottom) break;
    const QString number = NumberBeside(block.blockNumber());
    if (number.isEmpty()) continue;
    painter.drawText(QRect(0, row.top() + shift, width() - kPadding, row.height()), Qt::AlignRight | Qt::AlignVCenter,
                     number);
  }
}
