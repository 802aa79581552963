// The listing of a comparison: only the segments in which INPUT differs from
// OTHER, each under a line that says which bytes it holds, with a fourth row
// (OTH) under the three: OTHER's hex value under every cell that differs,
// blanks where the bytes are equal, "--" where OTHER has ended. Cells past
// INPUT's end show "--" in INPUT's three rows.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "listing/listing.h"
#include "listing/listing_output.h"

namespace ov {

struct ComparedFile {
  std::string name;   // as the header names it
  int64_t listed = 0; // bytes compared from it
  int64_t size = 0;   // its whole size
};

struct ComparisonHead {
  ComparedFile input, other;
  int64_t skipped = 0;       // bytes before the first compared one, in both
  int64_t differing = 0;     // bytes that differ, those past either end included
  int64_t firstDiffering = 0;  // its byte number (from 1); 0 when none differs
  ListingEncoding encoding = ListingEncoding::Utf8;
};

// A listing's two header lines (so that INPUT's name and where the bytes
// start read the same), then OTHER's name and size, and the count of
// differing bytes with the first of them.
void WriteComparisonHeader(ListingOutput& listing, const ComparisonHead& head);

// One segment of `cells` bytes whose first is byte `firstByte` (from 1) and
// segment number `segment`: INPUT holds the first `inputCount` of them,
// OTHER the first `otherCount`; `differing` of them differ.
void WriteComparedSegment(ListingOutput& listing, int64_t segment, int64_t firstByte, int cells,
                          const uint8_t* input, int inputCount, const uint8_t* other, int otherCount,
                          int differing, ListingEncoding encoding = ListingEncoding::Utf8);

// For listings that show only some segments (a comparison's, a search's):
// the heading "Segment S: bytes A to B, " + `tail`, the rulers, and the
// three rows of the first `count` of the segment's `cells` bytes ("--"
// cells past INPUT's end), each row with its line end, written at `p`;
// returns where they end. Then comes the segment's fourth row: its label
// (5 columns) and a 3-column cell under each byte. At most
// ShownSegmentRoom(cells, tail) bytes from `p` are touched.
char* PutShownSegment(char* p, int64_t segment, int64_t firstByte, int cells, const uint8_t* bytes, int count,
                      std::string_view tail, ListingEncoding encoding);
std::size_t ShownSegmentRoom(int cells, std::string_view tail);

// How many of the n bytes at a and b differ.
std::size_t CountDiffering(const uint8_t* a, const uint8_t* b, std::size_t n);

}  // namespace ov
