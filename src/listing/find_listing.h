// The listing of a search for bytes: only the segments that hold a matched
// byte, each under a line that says which bytes it holds and how many
// matches start in it, with a fourth row (FND) that marks every matched
// byte's cell with "^^", under its HEX cell.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "listing/listing.h"
#include "listing/listing_output.h"

namespace ov {

struct SearchHead {
  std::string inputName;  // as the header names it
  int64_t searched = 0;   // bytes searched
  int64_t size = 0;       // the input's whole size
  int64_t skipped = 0;    // bytes before the first searched one
  std::vector<uint8_t> pattern;
  int64_t matches = 0;
  int64_t firstMatch = 0;  // the first match's first byte (from 1); 0 when none
  ListingEncoding encoding = ListingEncoding::Utf8;
};

// A listing's two header lines (so that INPUT's name and where the bytes
// start read the same), then the bytes looked for, in hex, and the count of
// matches with the first of them.
void WriteSearchHeader(ListingOutput& listing, const SearchHead& head);

// One segment of `cells` bytes whose first is byte `firstByte` (from 1) and
// segment number `segment`; `marked[j]` is nonzero for each byte that is
// part of a match, and `starting` matches start in it.
void WriteFoundSegment(ListingOutput& listing, int64_t segment, int64_t firstByte, int cells, const uint8_t* bytes,
                       const char* marked, int64_t starting, ListingEncoding encoding = ListingEncoding::Utf8);

}  // namespace ov
