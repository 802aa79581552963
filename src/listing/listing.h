// The listing's layout: every byte shown as its character (or control-code
// name), its decimal and its hexadecimal value in 3-character columns, in
// segments of 50 under a two-line ruler.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "listing/encoding.h"
#include "listing/geometry.h"
#include "listing/listing_output.h"

namespace ov {

// Three characters per control code 0..31.
extern const char ControlCodeNames[];

// `name` unchanged when it is valid UTF-8; otherwise every byte that is not
// part of a valid UTF-8 sequence becomes its Windows-1252 character, and the
// bytes without a visible one there (0x81, 0x8D, 0x8F, 0x90, 0x9D, 0xAD)
// become U+FFFD.
std::string NameAsUtf8(const std::string& name);

// Header line 2: the maker's notice.
extern const char kListingNotice[];

// Segments needed for n bytes: n div 50, plus one for a remainder.
int64_t SegmentCount(int64_t n);

// Header line 1 names the input, the n listed bytes and the input's size;
// a listing that starts past the input's first byte also says where, counting
// bytes from 1 as the segments' ruler does: "... Bytes from byte 37" for a
// start of 36 bytes skipped. `skipAsked`: a start past the first byte was
// asked for, so the line says where even when the input was too short to
// skip any (an empty one: "from byte 1"); a listing without "from byte" is
// read back as holding the input from its start.
void WriteListingHeader(ListingOutput& listing, const std::string& inputPath, int64_t n,
                        const std::string& totalText, ListingEncoding encoding = ListingEncoding::Utf8,
                        int64_t skipped = 0, bool skipAsked = false);

// Where header line 1 says the listing starts: K of a line that ends in
// " Bytes from byte K", counting bytes from 1; 1 for a line without it. A
// listing is a file anyone may have edited, so K must be decimal digits alone
// and from 1 to the largest int64_t, or the line counts as saying nothing.
int64_t HeaderFirstByte(std::string_view headerLine);

// Segment k (from 1) of the n listed bytes in `bytes`.
void WriteSegment(ListingOutput& listing, const uint8_t* bytes, int64_t n, int64_t k,
                  ListingEncoding encoding = ListingEncoding::Utf8);

// For segments of other shapes (a comparison's): the cells of `count`
// bytes of one row, without its label or line end, written at `p`; returns
// where they end. Bytes up to CellsRoom(count) from `p` may be touched.
enum class ListingRow { Raw, Asc, Hex };
char* PutCells(char* p, ListingRow row, const uint8_t* bytes, int count,
               ListingEncoding encoding = ListingEncoding::Utf8);
std::size_t CellsRoom(int count);
// The tens ruler, the units ruler and the rule over every segment, with
// their line ends.
const std::string& SegmentRulers();

}  // namespace ov
