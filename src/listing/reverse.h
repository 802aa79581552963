// Reading a listing back into the bytes it shows: the HEX row holds each
// byte's value, and the RAW and ASC rows must say the same. Takes the text in
// pieces of any length, so that a listing of any size costs one line of
// memory and the Notepad can hand over its own text. Either encoding is read:
// a row that is valid UTF-8 is taken by characters, any other by bytes
// (Windows-1252, one byte per character). What editors do to plain text is
// undone first: tabs become blanks to the next multiple of 8 columns, and
// blanks trimmed from a row's end (down to "RAW|" for a row of spaces) are
// put back. Header line 1 must be read exactly: it says where the bytes go.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/errors.h"

namespace ov {

// A listing whose shape is not a listing's: header line 1 unreadable, a
// ruler, rule or row missing, a segment cut short, a HEX cell that is not
// one byte's value in 3 columns, text after the last segment. The message
// starts with "line N: ".
class DamagedListing : public Exception {
 public:
  DamagedListing(int64_t line, const std::string& what);
  int64_t Line() const { return line_; }

 private:
  int64_t line_;
};

// A cell whose RAW or ASC value is not its HEX value (or cannot be read at
// all). The texts are the three cells as they stand, in UTF-8, blanks
// trimmed on the right.
class DisagreeingCell : public Exception {
 public:
  DisagreeingCell(int64_t line, int64_t byteNumber, std::string raw, std::string asc, std::string hex);
  int64_t Line() const { return line_; }  // the segment's RAW row
  int64_t ByteNumber() const { return byteNumber_; }
  const std::string& Raw() const { return raw_; }
  const std::string& Asc() const { return asc_; }
  const std::string& Hex() const { return hex_; }

 private:
  int64_t line_;
  int64_t byteNumber_;
  std::string raw_, asc_, hex_;
};

class ListingReader {
 public:
  // The bytes of one segment, in order: bytes[0] is byte `byteNumber` of the
  // listed file, counting from 1 (the header's "from byte K", else 1).
  using Bytes = std::function<void(int64_t byteNumber, const uint8_t* bytes, std::size_t n)>;

  // `hexAsItIs`: take each HEX cell's value without checking RAW and ASC.
  explicit ListingReader(Bytes onBytes, bool hexAsItIs = false);

  // The next piece of the listing's text. Raises DamagedListing or
  // DisagreeingCell at the first fault; the reader is then spent.
  void Feed(std::string_view text);
  // The text has ended: raises DamagedListing when the listing is not
  // whole (no header, or fewer segments than its header's count).
  void Finish();

  // What header line 1 says, once it has been fed: the number of the first
  // listed byte (1 unless the listing was made past the file's start) and
  // how many bytes are listed.
  bool HeaderRead() const { return state_ != State::kHeader; }
  int64_t FirstByte() const { return firstByte_; }
  int64_t Count() const { return count_; }
  // True when the header says the listing holds a whole file: "N of N
  // Bytes", from the file's first byte, with no "from byte" after it.
  bool Whole() const { return whole_; }

 private:
  enum class State { kHeader, kNotice, kTensRuler, kUnitsRuler, kRule, kRaw, kAsc, kHex, kBlank, kAfterLast };

  void TakeLine(std::string_view line);
  void TakeHeader(std::string_view line);
  void CheckRuler(std::string_view line, const std::string& expected, const char* what);
  void DecodeSegment();
  // Segments from 1, lines from 1.
  int64_t SegmentCells() const;

  Bytes onBytes_;
  bool hexAsItIs_;
  State state_ = State::kHeader;
  std::string partial_;  // a line not yet ended
  int64_t line_ = 0;     // lines taken so far
  int64_t firstByte_ = 1;
  int64_t count_ = 0;
  bool whole_ = false;
  int64_t segments_ = 0;
  int64_t segment_ = 0;  // the segment being read, from 1
  int64_t rawLine_ = 0;
  std::string rows_[3];  // the segment's RAW, ASC and HEX rows
};

}  // namespace ov
