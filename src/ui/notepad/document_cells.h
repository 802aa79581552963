// Where a byte sits in a listing open in the Notepad: the cell under a place,
// with its byte number, and the place of byte k. The shape is the writer's
// (listing/geometry.h); byte numbers are the listed file's (a listing that
// starts past the file's first byte says "... Bytes from byte K" in its
// header). Works on the text as it stands: a segment whose rows lost their
// labels maps to nothing rather than to a wrong byte.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "listing/byte_search.h"
#include "listing/geometry.h"

namespace ov {

class TextSource;

struct ListingCell {
  int64_t byteNumber = 0;  // in the listed file, counting from 1
  int64_t rawLine = 0;     // the line of the segment's RAW row
  int64_t column = 0;      // the cell's first column in its rows
  std::string decimal;     // the ASC and HEX cells, without their padding
  std::string hex;
};

// Where the segments start: the first RAW row within the first lines (a few
// lines of notes may stand above the header), and header line 1's first
// byte. None when the text has no RAW row there.
std::optional<ListingPlace> FindListingPlace(const TextSource& document);

// The cell at (line, column), in a RAW, ASC or HEX row whose segment has all
// three rows in place; the end of a row is its last cell.
std::optional<ListingCell> CellAt(const TextSource& document, const ListingPlace& place, int64_t line,
                                  int64_t column);

// The document offset of byte `byteNumber`'s RAW cell; -1 when the listing
// holds no such byte.
int64_t RawCellOffset(const TextSource& document, const ListingPlace& place, int64_t byteNumber);

// The listed bytes, read back from the HEX rows of the lines known so far
// (the text must outlive the source).
HexRowsByteSource ListedBytes(const TextSource& document, const ListingPlace& place);

}  // namespace ov
