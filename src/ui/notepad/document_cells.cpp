#include "ui/notepad/document_cells.h"

#include "listing/listing.h"
#include "document/text_source.h"

namespace ov {

namespace {

// The header takes two lines; a few more leave room for a listing that
// someone has given a line or two of notes at the top.
constexpr int64_t kHeaderLinesLookedAt = 16;
// Header line 1 stands this far above the first RAW row: the notice and the
// first segment's rulers and rule are between.
constexpr int64_t kHeaderLineAboveRaw = kHeaderLines - 1 + kRawLine + 1;

bool LineStartsWith(const TextSource& document, int64_t line, std::string_view label) {
  if (line >= document.LineCount()) return false;
  const Offset start = document.LineStart(LineNumber(line));
  const Offset end = document.LineTextEnd(LineNumber(line));
  return end - start >= static_cast<int64_t>(label.size()) &&
         document.Bytes(start, static_cast<int64_t>(label.size())) == label;
}

// The cells of the segment whose RAW row is `rawLine`, or -1 when its three
// rows are not all there. The ASC row counts them: it is plain ASCII.
int SegmentCells(const TextSource& document, int64_t rawLine) {
  for (int row = 0; row < 3; ++row) {
    if (!LineStartsWith(document, rawLine + row, kRowLabels[row])) return -1;
  }
  const LineNumber asc(rawLine + 1);
  return CellsInRow(document.LineTextEnd(asc) - document.LineStart(asc));
}

std::string Trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  s.erase(0, s.find_first_not_of(' ') == std::string::npos ? s.size() : s.find_first_not_of(' '));
  return s;
}

}  // namespace

std::optional<ListingPlace> FindListingPlace(const TextSource& document) {
  for (int64_t line = 0; line < kHeaderLinesLookedAt && line < document.LineCount(); ++line) {
    if (!LineStartsWith(document, line, kRowLabels[0])) continue;
    ListingPlace place;
    place.firstRawLine = line;
    if (line >= kHeaderLineAboveRaw) {
      const LineNumber header(line - kHeaderLineAboveRaw);
      const Offset start = document.LineStart(header);
      place.firstByte = HeaderFirstByte(document.Bytes(start, document.LineTextEnd(header) - start));
    }
    return place;
  }
  return std::nullopt;
}

std::optional<ListingCell> CellAt(const TextSource& document, const ListingPlace& place, int64_t line,
                                  int64_t column) {
  const int row = RowOfLine(place, line);
  if (row < 0) return std::nullopt;
  const int cells = SegmentCells(document, line - row);
  if (cells <= 0) return std::nullopt;
  const auto at = CellAt(place, line, column, cells);
  if (!at) return std::nullopt;
  ListingCell found;
  found.byteNumber = at->byteNumber;
  found.rawLine = at->rawLine;
  found.column = kRowLabelWidth + int64_t{at->cell} * kCellWidth;
  const auto cellText = [&](int64_t rowLine) {
    return Trimmed(document.Bytes(document.LineStart(LineNumber(rowLine)) + found.column, kCellWidth));
  };
  found.decimal = cellText(at->rawLine + 1);
  found.hex = cellText(at->rawLine + 2);
  return found;
}

int64_t RawCellOffset(const TextSource& document, const ListingPlace& place, int64_t byteNumber) {
  const auto cell = CellOfByte(place, byteNumber);
  if (!cell || cell->line >= document.LineCount()) return -1;
  const int cells = SegmentCells(document, cell->line);
  if ((cell->column - kRowLabelWidth) / kCellWidth >= cells) return -1;
  // The RAW row may hold characters of several bytes: the cell's column is
  // found by counting characters.
  return document.OffsetOfColumn(LineNumber(cell->line), Column(cell->column)).Get();
}

HexRowsByteSource ListedBytes(const TextSource& document, const ListingPlace& place) {
  return HexRowsByteSource(place.firstRawLine, document.LineCount(), [&document](int64_t line) {
    const Offset start = document.LineStart(LineNumber(line));
    return document.Bytes(start, document.LineTextEnd(LineNumber(line)) - start);
  });
}

}  // namespace ov
