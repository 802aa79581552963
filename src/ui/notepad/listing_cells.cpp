#include "ui/notepad/listing_cells.h"

#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

#include "listing/listing.h"

namespace ov {

namespace {

// A segment: three ruler lines, the RAW, ASC and HEX rows, a blank line.
constexpr int kSegmentLines = 7;
constexpr int kLabelWidth = 5;  // "RAW| "
constexpr int kCellWidth = 3;
// The header takes two lines; a few more leave room for a listing that
// someone has given a line or two of notes at the top.
constexpr int kHeaderLinesLookedAt = 16;

const QString kRowLabels[3] = {QStringLiteral("RAW| "), QStringLiteral("ASC| "), QStringLiteral("HEX| ")};

int FirstRawBlock(const QTextDocument& document) {
  QTextBlock b = document.begin();
  for (int i = 0; i < kHeaderLinesLookedAt && b.isValid(); ++i, b = b.next()) {
    if (b.text().startsWith(kRowLabels[0])) return b.blockNumber();
  }
  return -1;
}

// Header line 1 stands above the notice and the first segment's three ruler
// lines; found from the first RAW row so that notes at the top do not hide it.
constexpr int kHeaderLineAboveRaw = 5;

// The file's number of the listing's first byte, less one: what the number
// of a byte within the listing is shifted by.
int64_t BytesBefore(const QTextDocument& document, int firstRaw) {
  if (firstRaw < kHeaderLineAboveRaw) return 0;
  const QTextBlock header = document.findBlockByNumber(firstRaw - kHeaderLineAboveRaw);
  return HeaderFirstByte(header.text().toStdString()) - 1;
}

// The number of cells of the segment whose RAW row is `raw`, or -1 when its
// three rows are not all there. The ASC row counts them: it is plain ASCII.
int SegmentCells(const QTextBlock& raw) {
  QTextBlock row = raw;
  for (const QString& label : kRowLabels) {
    if (!row.isValid() || !row.text().startsWith(label)) return -1;
    row = row.next();
  }
  return (raw.next().length() - 1 - kLabelWidth) / kCellWidth;
}

}  // namespace

std::optional<ListingCell> CellAt(const QTextDocument& document, int block, int column) {
  const int firstRaw = FirstRawBlock(document);
  if (firstRaw < 0 || block < firstRaw) return std::nullopt;
  const int offset = (block - firstRaw) % kSegmentLines;
  if (offset > 2) return std::nullopt;
  const QTextBlock raw = document.findBlockByNumber(block - offset);
  const int cells = SegmentCells(raw);
  if (cells <= 0 || column < kLabelWidth) return std::nullopt;
  const int cell = std::min((column - kLabelWidth) / kCellWidth, cells - 1);
  if (column > kLabelWidth + cells * kCellWidth) return std::nullopt;

  ListingCell found;
  found.rawBlock = raw.blockNumber();
  found.column = kLabelWidth + cell * kCellWidth;
  const int64_t inListing = int64_t{(found.rawBlock - firstRaw) / kSegmentLines} * kSegmentBytes + cell + 1;
  // Past the largest number a file's byte can have: no byte of any file.
  if (__builtin_add_overflow(BytesBefore(document, firstRaw), inListing, &found.byteNumber)) return std::nullopt;
  found.decimal = raw.next().text().mid(found.column, kCellWidth).trimmed();
  found.hex = raw.next().next().text().mid(found.column, kCellWidth).trimmed();
  return found;
}

int64_t ListingFirstByte(const QTextDocument& document) {
  const int firstRaw = FirstRawBlock(document);
  return firstRaw < 0 ? 1 : BytesBefore(document, firstRaw) + 1;
}

int RawCellPosition(const QTextDocument& document, int64_t fileByte) {
  const int firstRaw = FirstRawBlock(document);
  if (firstRaw < 0) return -1;
  const int64_t before = BytesBefore(document, firstRaw);
  if (fileByte <= before) return -1;
  const int64_t byteNumber = fileByte - before;
  const int64_t segment = (byteNumber - 1) / kSegmentBytes;
  const int cell = static_cast<int>((byteNumber - 1) % kSegmentBytes);
  const int64_t rawBlock = firstRaw + segment * kSegmentLines;
  if (rawBlock >= document.blockCount()) return -1;
  const QTextBlock raw = document.findBlockByNumber(static_cast<int>(rawBlock));
  if (cell >= SegmentCells(raw)) return -1;
  return raw.position() + kLabelWidth + cell * kCellWidth;
}

HexRowsByteSource ListedBytes(const QTextDocument& document) {
  const int firstRaw = FirstRawBlock(document);
  return HexRowsByteSource(firstRaw, firstRaw < 0 ? 0 : document.blockCount(), [&document](int64_t line) {
    return document.findBlockByNumber(static_cast<int>(line)).text().toStdString();
  });
}

}  // namespace ov
