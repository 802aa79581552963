// Looking for a sequence of bytes in the bytes a listing holds: the pattern
// as the user types it, the listed bytes read back from the HEX rows, and a
// search that goes a slice at a time so that a window can show progress and
// stop between slices.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ov {

// The bytes `text` (UTF-8) asks for, or none with `why` saying what is wrong.
// Hex: pairs of hex digits, blanks between pairs allowed ("89 50 4E 47",
// "0d0a"), or one run after "$", "0x" or "0X" ("$0D0A", "0x0D0A"). Anything
// else, or text in double quotes ("\"cafe\""), is characters, read as the
// listing reads bytes: a character Windows-1252 has is its one byte there
// (é is E9, € is 80), any other its UTF-8 bytes.
std::optional<std::vector<uint8_t>> ParseBytePattern(std::string_view text, std::string& why);

// The bytes of a HEX row ("HEX| 89 50 D  A  "): one per 3-column cell after
// the label. Stops at the first cell that is not 1 or 2 hex digits, so a row
// someone edited gives the bytes before the edit; none without the label.
std::vector<uint8_t> HexRowBytes(std::string_view row);

// The listed bytes, indexed from 0 (the listing's first byte).
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  // How many bytes the listing holds.
  virtual int64_t Size() const = 0;
  // Bytes [index, index + count) into `out` (replacing what it held); fewer
  // at the end, or where a row cannot be read.
  virtual void Read(int64_t index, int64_t count, std::vector<uint8_t>& out) const = 0;
};

// A source over bytes held in memory.
class MemoryByteSource : public ByteSource {
 public:
  explicit MemoryByteSource(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
  int64_t Size() const override { return static_cast<int64_t>(bytes_.size()); }
  void Read(int64_t index, int64_t count, std::vector<uint8_t>& out) const override;

 private:
  std::vector<uint8_t> bytes_;
};

// The bytes of a listing's HEX rows: segment s's HEX row is line
// firstRawLine + 7s + 2, and the listing ends with the last segment whose HEX
// row is within `lineCount` lines. Works on whatever holds the text, through
// `lineText` (a line's text without its line end). Reading a row that lost
// its cells stops there.
class HexRowsByteSource : public ByteSource {
 public:
  using LineText = std::function<std::string(int64_t line)>;
  HexRowsByteSource(int64_t firstRawLine, int64_t lineCount, LineText lineText);
  int64_t Size() const override { return size_; }
  void Read(int64_t index, int64_t count, std::vector<uint8_t>& out) const override;

 private:
  static constexpr int64_t kLinesPerSegment = 7;
  const std::vector<uint8_t>& Segment(int64_t segment) const;

  int64_t firstRawLine_ = 0;
  int64_t segments_ = 0;
  int64_t size_ = 0;
  LineText lineText_;
  // Reads go forward a segment at a time: one row is read once.
  mutable int64_t cachedSegment_ = -1;
  mutable std::vector<uint8_t> cached_;
};

// The first match starting in [from, to) (to <= from: none), or -1. Bytes of
// the match may lie past `to`: only its start is bounded, so the caller can
// walk a large listing in slices without missing a match across them.
int64_t FindBytesForward(const ByteSource& source, const std::vector<uint8_t>& pattern, int64_t from, int64_t to);
// The last match starting in [from, to), or -1.
int64_t FindBytesBackward(const ByteSource& source, const std::vector<uint8_t>& pattern, int64_t from, int64_t to);
// How many matches start in [from, to); overlapping ones count each ("AAA"
// holds "AA" twice).
int64_t CountBytes(const ByteSource& source, const std::vector<uint8_t>& pattern, int64_t from, int64_t to);

}  // namespace ov
