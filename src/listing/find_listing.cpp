/*
 * Writes the listing of a search: WriteSearchHeader adds the pattern in hex and the count of
 * matches to the common header. WriteFoundSegment reserves room, uses PutShownSegment for the
 * heading and the three rows, then adds the FND row of markers and a blank line before committing
 * what it wrote.
 */
#include "listing/find_listing.h"

#include <cstring>
#include <string_view>

#include "listing/compare_listing.h"

namespace ov {

void WriteSearchHeader(ListingOutput& listing, const SearchHead& head) {
  WriteListingHeader(listing, head.inputName, head.searched, std::to_string(head.size), head.encoding, head.skipped);
  static const char kHex[] = "0123456789ABCDEF";
  std::string pattern;
  // Two uppercase digits per byte, separated by spaces: {0x0A, 0xFF} gives "0A FF".
  for (const uint8_t b : head.pattern) {
    if (!pattern.empty()) pattern += ' ';
    pattern += kHex[b >> 4];
    pattern += kHex[b & 15];
  }
  const std::size_t n = head.pattern.size();
  listing.Write(std::string(30, ' ') + "Looked for : " + pattern + " (" + std::to_string(n) +
                (n == 1 ? " byte)" : " bytes)"));
  listing.WriteLn();
  listing.Write(std::string(30, ' ') + "Matches : " + std::to_string(head.matches) +
                (head.matches > 0 ? ", the first at byte " + std::to_string(head.firstMatch) : std::string()));
  listing.WriteLn();
}

void WriteFoundSegment(ListingOutput& listing, int64_t segment, int64_t firstByte, int cells, const uint8_t* bytes,
                       const char* marked, int64_t starting, ListingEncoding encoding) {
  // A count of 0 means the segment holds only the rest of a match that started in an earlier one.
  const std::string tail = starting == 0   ? std::string("a match goes on here")
                           : starting == 1 ? std::string("1 match starts here")
                                           : std::to_string(starting) + " matches start here";
  char* const start = listing.Reserve(ShownSegmentRoom(cells, tail));
  // Every cell holds a byte here, so no "--" cells are written.
  char* p = PutShownSegment(start, segment, firstByte, cells, bytes, cells, tail, encoding);
  std::memcpy(p, "FND| ", 5);
  p += 5;
  // Each marker takes a 3-column cell, so "^^" stands under its byte's HEX cell.
  for (int j = 0; j < cells; ++j, p += 3) std::memcpy(p, marked[j] ? "^^ " : "   ", 3);
  // CR LF ends the FND row, and a second CR LF makes the blank line.
  std::memcpy(p, "\r\n\r\n", 4);
  p += 4;
  listing.Commit(static_cast<std::size_t>(p - start));
}

}  // namespace ov
