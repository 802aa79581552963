#include "listing/compare_listing.h"

#include <cstring>

namespace ov {

namespace {

constexpr std::size_t kLabelBytes = 5;
// The cell of a byte one file lacks.
constexpr char kMissingCell[] = "-- ";

std::string ShownName(const std::string& name, ListingEncoding encoding) {
  return encoding == ListingEncoding::Utf8 ? NameAsUtf8(name) : name;
}

char* PutLineEnd(char* p) {
  p[0] = '\r';
  p[1] = '\n';
  return p + 2;
}

}  // namespace

void WriteComparisonHeader(ListingOutput& listing, const ComparisonHead& head) {
  WriteListingHeader(listing, head.input.name, head.input.listed, std::to_string(head.input.size), head.encoding,
                     head.skipped);
  listing.Write(Spaces(30) + "Compared with : " + ShownName(head.other.name, head.encoding) +
                " Size : " + std::to_string(head.other.listed) + " of " + std::to_string(head.other.size) +
                " Bytes");
  listing.WriteLn();
  listing.Write(Spaces(30) + "Differing bytes : " + std::to_string(head.differing) +
                (head.differing > 0 ? ", the first byte " + std::to_string(head.firstDiffering) : std::string()));
  listing.WriteLn();
}

void WriteComparedSegment(ListingOutput& listing, int64_t segment, int64_t firstByte, int cells,
                          const uint8_t* input, int inputCount, const uint8_t* other, int otherCount, int differing,
                          ListingEncoding encoding) {
  const std::string heading = "Segment " + std::to_string(segment) + ": bytes " + std::to_string(firstByte) +
                              " to " + std::to_string(firstByte + cells - 1) + ", " + std::to_string(differing) +
                              (differing == 1 ? " differs" : " differ") + "\r\n";
  const std::string& rulers = SegmentRulers();
  const auto count = static_cast<std::size_t>(cells);
  // The heading, the rulers, INPUT's three rows (a "--" cell is no wider
  // than a byte's), the OTH row of 3-column cells and the blank line.
  const std::size_t room = heading.size() + rulers.size() + 3 * (kLabelBytes + CellsRoom(cells) + 2) +
                           (kLabelBytes + 3 * count + CellsRoom(1) + 2) + 2;
  char* const start = listing.Reserve(room);
  char* p = start;
  std::memcpy(p, heading.data(), heading.size());
  p += heading.size();
  std::memcpy(p, rulers.data(), rulers.size());
  p += rulers.size();
  static const char* const kLabels[3] = {"RAW| ", "ASC| ", "HEX| "};
  const ListingRow rows[3] = {ListingRow::Raw, ListingRow::Asc, ListingRow::Hex};
  for (int r = 0; r < 3; ++r) {
    std::memcpy(p, kLabels[r], kLabelBytes);
    p = PutCells(p + kLabelBytes, rows[r], input, inputCount, encoding);
    for (int j = inputCount; j < cells; ++j) {
      std::memcpy(p, kMissingCell, 3);
      p += 3;
    }
    p = PutLineEnd(p);
  }
  std::memcpy(p, "OTH| ", kLabelBytes);
  p += kLabelBytes;
  for (int j = 0; j < cells; ++j) {
    if (j >= otherCount) {
      std::memcpy(p, kMissingCell, 3);
      p += 3;
    } else if (j < inputCount && input[j] == other[j]) {
      std::memcpy(p, "   ", 3);
      p += 3;
    } else {
      p = PutCells(p, ListingRow::Hex, other + j, 1, encoding);
    }
  }
  p = PutLineEnd(p);
  p = PutLineEnd(p);
  listing.Commit(static_cast<std::size_t>(p - start));
}

std::size_t CountDiffering(const uint8_t* a, const uint8_t* b, std::size_t n) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < n; ++i) count += a[i] != b[i];
  return count;
}

}  // namespace ov
