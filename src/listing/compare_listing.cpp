/*
 * Writes the listing of a comparison: WriteComparisonHeader comes first, then WriteComparedSegment
 * once per segment to show. Each segment reserves room in the ListingOutput, lays out the heading
 * and INPUT's three rows through PutShownSegment, adds OTHER's hex row with equal bytes blanked,
 * and commits only the bytes it wrote. The Put helpers write into raw reserved memory and return
 * the new end, so every byte they may touch has to be counted in ShownSegmentRoom beforehand.
 * CountDiffering counts differences over a length both buffers hold.
 */
#include "listing/compare_listing.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>

namespace ov {

namespace {

// The width of every row label, "RAW| " to "OTH| ".
constexpr std::size_t kLabelBytes = 5;
// The cell of a byte one file lacks.
constexpr std::string_view kMissingCell = "-- ";

// Only a UTF-8 listing converts the name, so that an invalid byte sequence still shows as text.
std::string ShownName(const std::string& name, ListingEncoding encoding) {
  return encoding == ListingEncoding::Utf8 ? NameAsUtf8(name) : name;
}

char* PutText(char* p, std::string_view text) {
  std::memcpy(p, text.data(), text.size());
  return p + text.size();
}

// 20 characters hold any int64_t: 19 digits and a minus sign.
char* PutNumber(char* p, int64_t n) { return std::to_chars(p, p + 20, n).ptr; }

// CR LF, like every other line of the listing.
char* PutLineEnd(char* p) {
  p[0] = '\r';
  p[1] = '\n';
  return p + 2;
}

}  // namespace

void WriteComparisonHeader(ListingOutput& listing, const ComparisonHead& head) {
  WriteListingHeader(listing, head.input.name, head.input.listed, std::to_string(head.input.size), head.encoding,
                     head.skipped);
  listing.Write(std::string(30, ' ') + "Compared with : " + ShownName(head.other.name, head.encoding) +
                " Size : " + std::to_string(head.other.listed) + " of " + std::to_string(head.other.size) +
                " Bytes");
  listing.WriteLn();
  listing.Write(std::string(30, ' ') + "Differing bytes : " + std::to_string(head.differing) +
                (head.differing > 0 ? ", the first byte " + std::to_string(head.firstDiffering) : std::string()));
  listing.WriteLn();
}

std::size_t ShownSegmentRoom(int cells, std::string_view tail) {
  // The heading (its words, three numbers of at most 20 digits and the
  // tail), the rulers, the three rows (a "--" cell is no wider than a
  // byte's), the fourth row and the blank line.
  return 40 + 3 * 20 + tail.size() + SegmentRulers().size() + 4 * (kLabelBytes + CellsRoom(cells) + 2) + 2;
}

char* PutShownSegment(char* p, int64_t segment, int64_t firstByte, int cells, const uint8_t* bytes, int count,
                      std::string_view tail, ListingEncoding encoding) {
  p = PutText(p, "Segment ");
  p = PutNumber(p, segment);
  p = PutText(p, ": bytes ");
  p = PutNumber(p, firstByte);
  p = PutText(p, " to ");
  // The range always spans `cells` bytes, even when INPUT holds fewer: firstByte 51 and 50 cells
  // give "bytes 51 to 100".
  p = PutNumber(p, firstByte + cells - 1);
  p = PutText(p, ", ");
  p = PutLineEnd(PutText(p, tail));
  p = PutText(p, SegmentRulers());
  constexpr std::string_view kLabels[3] = {"RAW| ", "ASC| ", "HEX| "};
  const ListingRow rows[3] = {ListingRow::Raw, ListingRow::Asc, ListingRow::Hex};
  for (int r = 0; r < 3; ++r) {
    // PutCells may write spare bytes past its end; the "--" cells and the line end written next
    // overwrite them.
    p = PutCells(PutText(p, kLabels[r]), rows[r], bytes, count, encoding);
    for (int j = count; j < cells; ++j) p = PutText(p, kMissingCell);
    p = PutLineEnd(p);
  }
  return p;
}

void WriteComparedSegment(ListingOutput& listing, int64_t segment, int64_t firstByte, int cells,
                          const uint8_t* input, int inputCount, const uint8_t* other, int otherCount, int differing,
                          ListingEncoding encoding) {
  // Enough for an int's 11 characters and " differs".
  char tail[32];
  const std::string_view words = differing == 1 ? " differs" : " differ";
  char* end = PutText(PutNumber(tail, differing), words);
  const std::string_view heading(tail, static_cast<std::size_t>(end - tail));
  char* const start = listing.Reserve(ShownSegmentRoom(cells, heading));
  char* p = PutShownSegment(start, segment, firstByte, cells, input, inputCount, heading, encoding);
  // OTHER's hex cells, blanked where the bytes are equal: hex cells are 3
  // columns of single bytes each.
  p = PutText(p, "OTH| ");
  // Kept so that cells can be blanked after the whole row is written.
  char* const oth = p;
  p = PutCells(p, ListingRow::Hex, other, otherCount, encoding);
  for (int j = 0; j < std::min(inputCount, otherCount); ++j) {
    // Hex cells are always 3 columns, whatever the encoding, so cell j starts 3 * j past the
    // label; cells beyond either file's end are left as they are.
    if (input[j] == other[j]) std::memcpy(oth + 3 * j, "   ", 3);
  }
  for (int j = otherCount; j < cells; ++j) p = PutText(p, kMissingCell);
  p = PutLineEnd(p);
  // The second line end is the blank line that closes the segment.
  p = PutLineEnd(p);
  listing.Commit(static_cast<std::size_t>(p - start));
}

std::size_t CountDiffering(const uint8_t* a, const uint8_t* b, std::size_t n) {
  std::size_t count = 0;
  // a and b must both hold n bytes; {1, 2, 3} against {1, 5, 3} counts 1.
  for (std::size_t i = 0; i < n; ++i) count += a[i] != b[i];
  return count;
}

}  // namespace ov
