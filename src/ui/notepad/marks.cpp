/*
 * Turns byte numbers into highlight ranges in the listing text. MergeMarks maps each byte to its
 * cell with CellOfByte, once for each of the segment's three rows, and PushCell turns that cell's
 * columns into a byte range. Differences come first, then the match, then the cursor's cell, so
 * later marks are drawn over earlier ones.
 */
#include "ui/notepad/marks.h"

#include <algorithm>

#include "document/text_source.h"

namespace ov {

namespace {

// A very long byte match highlights its first bytes only.
constexpr int64_t kMatchCellsMarked = 4096;
// Segments past the screen's last line that are marked too, for a window
// made taller before its scroll bar says so.
constexpr int64_t kSpareLines = 64;

// Column span to byte span on one line: a cell past the line's end gives begin == end and adds no
// mark.
void PushCell(const TextSource& text, int64_t line, int64_t column, MarkKind kind, std::vector<CellMark>& marks) {
  const int64_t begin = text.OffsetOfColumn(LineNumber(line), Column(column)).Get();
  const int64_t end = text.OffsetOfColumn(LineNumber(line), Column(column + kCellWidth)).Get();
  if (end > begin) marks.push_back({begin, end, kind});
}

}  // namespace

std::vector<CellMark> MergeMarks(const TextSource& text, const std::optional<ListingPlace>& place,
                                 const MarkSources& sources) {
  std::vector<CellMark> marks;
  const int64_t lines = text.LineCount();
  if (place && sources.differences && !sources.differences->empty()) {
    // Only differences in a byte window are visited. The window runs from the segment that holds
    // the top line to the segment after the last shown line plus kSpareLines, and one segment
    // more. lower_bound skips everything before it.
    const int64_t shown = std::max<int64_t>(sources.visibleLines, 1) + kSpareLines;
    const int64_t top = std::max<int64_t>(0, sources.topLine - place->firstRawLine);
    const int64_t firstSegment = top / kSegmentLines;
    const int64_t lastSegment = (top + shown) / kSegmentLines + 1;
    const int64_t fromByte = place->firstByte + firstSegment * kSegmentBytes;
    const int64_t toByte = place->firstByte + (lastSegment + 1) * kSegmentBytes;
    const std::vector<int64_t>& differences = *sources.differences;
    for (auto it = std::lower_bound(differences.begin(), differences.end(), fromByte);
         it != differences.end() && *it < toByte; ++it) {
      for (int row = 0; row < 3; ++row) {
        const auto cell = CellOfByte(*place, *it, row);
        if (cell && cell->line < lines) PushCell(text, cell->line, cell->column, MarkKind::kDifference, marks);
      }
    }
  }
  if (place && sources.matchAt >= 0) {
    const int64_t cells = std::min(sources.matchLength, kMatchCellsMarked);
    for (int64_t i = 0; i < cells; ++i) {
      for (int row = 0; row < 3; ++row) {
        const auto at = CellOfByte(*place, place->firstByte + sources.matchAt + i, row);
        // A missing row ends only this byte's rows; the next byte of the match is still tried.
        if (!at || at->line >= lines) break;
        PushCell(text, at->line, at->column, MarkKind::kMatch, marks);
      }
    }
  }
  if (const auto& cell = sources.cursorCell) {
    for (int row = 0; row < 3; ++row) PushCell(text, cell->rawLine + row, cell->column, MarkKind::kCursorCell, marks);
  }
  return marks;
}

}  // namespace ov
