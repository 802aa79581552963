// Where a byte sits in a listing open as a text document: the cell under a
// position, with its byte number, and the position of byte k. Byte numbers
// are the listed file's: a listing that starts past the file's first byte
// ("... Bytes from byte K" in its header) counts from K. Works on the text as
// it stands; a row that has lost its layout (edited away) maps to nothing
// rather than to a wrong byte.
#pragma once

#include <QString>

#include <cstdint>
#include <optional>

#include "listing/byte_search.h"

class QTextDocument;

namespace ov {

struct ListingCell {
  int64_t byteNumber = 0;  // in the listed file, counting from 1
  int rawBlock = 0;        // block of the segment's RAW row
  int column = 0;          // the cell's first character in its rows
  QString decimal;         // the ASC and HEX cells, without their padding
  QString hex;
};

// The cell of the character after the position `column` of block `block`
// (at the end of a row, the row's last cell), in a RAW, ASC or HEX row whose
// segment has all three rows in place; nothing elsewhere.
std::optional<ListingCell> CellAt(const QTextDocument& document, int block, int column);

// The file's byte number of the listing's first byte: what header line 1
// (two lines above the first segment's rulers) says, else 1.
int64_t ListingFirstByte(const QTextDocument& document);

// The document position of byte `byteNumber`'s RAW cell, or -1 when the
// listing holds no such byte.
int RawCellPosition(const QTextDocument& document, int64_t byteNumber);

// The listed bytes, read back from the HEX rows of the document as it stands
// (see HexRowsByteSource); index 0 is byte ListingFirstByte. Empty when the
// text has no segment. The document must outlive the source and stay
// unchanged while it is used.
HexRowsByteSource ListedBytes(const QTextDocument& document);

}  // namespace ov
