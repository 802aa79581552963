// The listing's shape, as the writer lays it out and the Notepad reads it
// back: two header lines, then per segment of 50 bytes seven lines (the tens
// ruler, the units ruler, the rule, the RAW, ASC and HEX rows, a blank line);
// each row a 5-character label and one 3-column cell per byte. Also where a
// byte's cells stand and which byte a place in a row names. Lines and columns
// count from 0; byte numbers are the listed file's, counting from 1.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

namespace ov {

constexpr int kHeaderLines = 2;
constexpr int kSegmentBytes = 50;
constexpr int kSegmentLines = 7;
// The lines of a segment, in the order they are written.
enum SegmentLine : int { kTensRulerLine, kUnitsRulerLine, kRuleLine, kRawLine, kAscLine, kHexLine, kBlankLine };
constexpr int kRowLabelWidth = 5;
constexpr int kCellWidth = 3;
// A full row, and the rule under the rulers.
constexpr int kRowWidth = kRowLabelWidth + kSegmentBytes * kCellWidth;

// The three rows' labels, RAW first.
constexpr std::string_view kRowLabels[3] = {"RAW| ", "ASC| ", "HEX| "};
static_assert(kRowLabels[0].size() == kRowLabelWidth);

// Where a listing's segments stand and which byte they start at: the first
// RAW row's line (kHeaderLines + kRawLine as written; further down when
// someone put notes above the header), and the file's number of the first
// listed byte (what HeaderFirstByte reads from header line 1).
struct ListingPlace {
  int64_t firstRawLine = kHeaderLines + kRawLine;
  int64_t firstByte = 1;
};

// A place in a row: its line, and the first column of a cell.
struct CellPlace {
  int64_t line = 0;
  int64_t column = 0;
};

// The cell of byte `byteNumber` in row `row` (0 RAW, 1 ASC, 2 HEX); none for
// a byte before the listing's first or one whose line would pass the largest
// int64_t. Whether the listing holds that many bytes is the reader's to check.
inline std::optional<CellPlace> CellOfByte(const ListingPlace& at, int64_t byteNumber, int row = 0) {
  if (byteNumber < at.firstByte || row < 0 || row > 2) return std::nullopt;
  const int64_t index = byteNumber - at.firstByte;
  const int64_t segment = index / kSegmentBytes;
  int64_t line = 0;
  if (__builtin_mul_overflow(segment, int64_t{kSegmentLines}, &line) ||
      __builtin_add_overflow(line, at.firstRawLine + row, &line)) {
    return std::nullopt;
  }
  return CellPlace{line, kRowLabelWidth + (index % kSegmentBytes) * kCellWidth};
}

// What stands at (line, column): the row (0 RAW, 1 ASC, 2 HEX), the segment's
// RAW line, the cell's index in its row and the byte's number. A column past
// the last cell's end is no cell; the end of a row (column = label + cells *
// width) is its last cell, where a cursor stands after it.
struct CellAtPlace {
  int row = 0;
  int64_t rawLine = 0;
  int cell = 0;
  int64_t byteNumber = 0;
};

// The row a line is, when it is one of the three: 0, 1 or 2; else -1.
inline int RowOfLine(const ListingPlace& at, int64_t line) {
  if (line < at.firstRawLine) return -1;
  const int64_t offset = (line - at.firstRawLine) % kSegmentLines;
  return offset <= 2 ? static_cast<int>(offset) : -1;
}

// The cell at (line, column) of a segment whose rows hold `cells` cells
// (fewer than 50 only in the last). None off the rows, on a label, past the
// row's end, or for a byte whose number would pass the largest int64_t.
inline std::optional<CellAtPlace> CellAt(const ListingPlace& at, int64_t line, int64_t column, int cells) {
  const int row = RowOfLine(at, line);
  if (row < 0 || cells <= 0 || cells > kSegmentBytes) return std::nullopt;
  if (column < kRowLabelWidth || column > kRowLabelWidth + int64_t{cells} * kCellWidth) return std::nullopt;
  CellAtPlace found;
  found.row = row;
  found.rawLine = line - row;
  found.cell = static_cast<int>(std::min<int64_t>((column - kRowLabelWidth) / kCellWidth, cells - 1));
  const int64_t segment = (found.rawLine - at.firstRawLine) / kSegmentLines;
  // segment * 50 cannot overflow: segment is at most a line number / 7.
  if (__builtin_add_overflow(at.firstByte, segment * kSegmentBytes + found.cell, &found.byteNumber)) return std::nullopt;
  return found;
}

// The cells a row of `rowWidth` columns holds: (width - label) / cell width.
constexpr int CellsInRow(int64_t rowWidth) {
  return rowWidth <= kRowLabelWidth ? 0
                                    : static_cast<int>(std::min<int64_t>((rowWidth - kRowLabelWidth) / kCellWidth,
                                                                         kSegmentBytes));
}

}  // namespace ov
