// A text the Notepad's view can show: its bytes, its lines and its columns,
// read and never changed through this. A document read from a file serves
// it, and so can a text made on the fly.
//
// Lines count from 0 and end at LF; a CR before the LF belongs to the end.
// Columns count characters from 0 (code points in UTF-8, bytes in
// Windows-1252).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "document/positions.h"
#include "listing/encoding.h"

namespace ov {

class TextSource {
 public:
  virtual ~TextSource() = default;

  // --- The bytes ---
  virtual int64_t Size() const = 0;
  Offset End() const { return Offset(Size()); }
  // Calls `chunk` with the bytes of [begin, end) in order, in pieces; stops
  // early when it returns false.
  virtual void ForEachChunk(Offset begin, Offset end,
                            const std::function<bool(const char*, std::size_t)>& chunk) const = 0;
  // Up to n bytes from `offset`.
  std::string Bytes(Offset offset, int64_t n) const;
  // Bumped by every change: anything derived from the text keys on it.
  virtual uint64_t Version() const = 0;

  // --- How it reads ---
  virtual ListingEncoding Encoding() const = 0;
  // The first line end is CR LF: Enter writes CR LF.
  virtual bool CrLf() const = 0;
  std::string_view LineEnd() const { return CrLf() ? std::string_view("\r\n", 2) : std::string_view("\n", 1); }

  // --- Lines, found in the background: known as far as that has come ---
  virtual bool LinesComplete() const = 0;
  // How far the lines are known, in bytes.
  virtual int64_t ScannedBytes() const = 0;
  virtual int64_t LineCount() const = 0;
  virtual Offset LineStart(LineNumber line) const = 0;
  // Where the line's text ends (before CR LF or LF).
  virtual Offset LineTextEnd(LineNumber line) const = 0;
  virtual LineNumber LineOf(Offset offset) const = 0;
  // The widest line, in columns (for the horizontal scroll range).
  virtual int64_t WidestLine() const = 0;

  // --- Columns ---
  virtual Column ColumnOf(Offset offset) const = 0;
  // The offset of column `column` of `line`, or the line's text end.
  virtual Offset OffsetOfColumn(LineNumber line, Column column) const = 0;
  // The next and the previous character's offset (CR LF counts as one).
  virtual Offset NextChar(Offset offset) const = 0;
  virtual Offset PreviousChar(Offset offset) const = 0;
  // Up to `count` characters from `offset`, not past `end`.
  virtual std::u32string Characters(Offset offset, Offset end, std::size_t count) const = 0;

  // --- Characters over the whole text, as screen readers count ---
  // Code points (each byte no valid UTF-8 one; a byte in Windows-1252)
  // before `offset`, and where character k starts (the end past the last).
  virtual int64_t CharsBefore(Offset offset) const = 0;
  virtual Offset OffsetOfChar(int64_t k) const = 0;
};

}  // namespace ov
