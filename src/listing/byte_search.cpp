/*
 * Turns typed text into a byte pattern, reads listed bytes back from HEX rows, and searches any
 * ByteSource forward, backward or by count. Each search reads one window of to - from + pattern
 * size - 1 bytes, just enough for a match starting at to - 1 to fit whole. HexRowsByteSource keeps
 * the last row it decoded, so forward reads decode each row once.
 */
#include "listing/byte_search.h"

#include <algorithm>
#include <functional>

#include "listing/listing.h"
#include "listing/utf8.h"
#include "listing/windows1252.h"
#include "platform/strtoint.h"

namespace ov {

namespace {

// Hex pairs with blanks between them; false at the first thing that is not.
bool ReadHexPairs(std::string_view text, bool blanksAllowed, std::vector<uint8_t>& out) {
  // Since i moves two characters at a time, blanks are allowed only between whole pairs: "0d 0a"
  // gives 0D 0A, while "0 d0a" fails. On failure `out` keeps the pairs read so far.
  std::size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ' || text[i] == '\t') {
      if (!blanksAllowed) return false;
      ++i;
      continue;
    }
    if (i + 1 >= text.size()) return false;
    const int hi = HexDigit(text[i]);
    const int lo = HexDigit(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out.push_back(static_cast<uint8_t>(hi << 4 | lo));
    i += 2;
  }
  // Blanks alone give no bytes and so do not count as hex.
  return !out.empty();
}

std::string_view Trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

std::optional<std::vector<uint8_t>> ParseBytePattern(std::string_view typed, std::string& why) {
  const std::string_view text = Trimmed(typed);
  if (text.empty()) {
    why = "Give the bytes to look for: characters, or hex such as 0D 0A.";
    return std::nullopt;
  }
  std::vector<uint8_t> bytes;
  std::string_view characters = text;
  // Quotes force characters: unquoted "cafe" is the hex pairs CA FE, while quoted it is four
  // characters.
  if (text.size() >= 2 && text.front() == '"' && text.back() == '"') {
    characters = text.substr(1, text.size() - 2);
  } else {
    std::size_t prefix = 0;
    if (text.front() == '$') prefix = 1;
    else if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) prefix = 2;
    if (prefix != 0) {
      // After a prefix no blanks are allowed, and a failure is an error, not a fallback to
      // characters.
      if (ReadHexPairs(text.substr(prefix), false, bytes)) return bytes;
      why = "After " + std::string(text.substr(0, prefix)) +
            " give an even number of hex digits, two for each byte, such as " + std::string(text.substr(0, prefix)) +
            "0D0A.";
      return std::nullopt;
    }
    if (ReadHexPairs(text, true, bytes)) return bytes;
    // Text that is not clean hex pairs falls back to characters; the pairs read before the failure
    // are dropped first.
    bytes.clear();
  }
  if (characters.empty()) {
    why = "Give the characters to look for between the quotes.";
    return std::nullopt;
  }
  for (std::size_t i = 0; i < characters.size();) {
    const Utf8Char u = DecodeUtf8(characters.data() + i, characters.size() - i);
    const auto length = static_cast<std::size_t>(u.length);
    // A zero length from DecodeUtf8 marks an invalid sequence, which rejects the whole pattern.
    if (length == 0) {
      why = "The text is not valid UTF-8.";
      return std::nullopt;
    }
    const int single = Windows1252Byte(u.code);
    // Windows1252Byte gives a negative value for a character with no single byte there, so its
    // UTF-8 bytes are copied as typed.
    if (single >= 0) {
      bytes.push_back(static_cast<uint8_t>(single));
    } else {
      bytes.insert(bytes.end(), characters.begin() + static_cast<std::ptrdiff_t>(i),
                   characters.begin() + static_cast<std::ptrdiff_t>(i + length));
    }
    i += length;
  }
  return bytes;
}

std::vector<uint8_t> HexRowBytes(std::string_view row) {
  constexpr std::string_view kLabel = "HEX| ";
  std::vector<uint8_t> bytes;
  if (row.substr(0, kLabel.size()) != kLabel) return bytes;
  for (std::size_t at = kLabel.size(); at < row.size(); at += 3) {
    // Cells sit three columns apart; a one-digit cell such as "D " trims to D, giving 0D, and the
    // last cell may be cut short by the row's end.
    const std::string_view cell = Trimmed(row.substr(at, 3));
    if (cell.empty() || cell.size() > 2) break;
    int value = 0;
    bool ok = true;
    for (const char c : cell) {
      const int d = HexDigit(c);
      if (d < 0) ok = false;
      value = value << 4 | (d & 0xF);
    }
    if (!ok) break;
    bytes.push_back(static_cast<uint8_t>(value));
  }
  return bytes;
}

HexRowsByteSource::HexRowsByteSource(int64_t firstRawLine, int64_t lineCount, LineText lineText)
    : firstRawLine_(firstRawLine), lineText_(std::move(lineText)) {
  const int64_t firstHex = firstRawLine + 2;
  if (firstRawLine < 0 || lineCount <= firstHex) return;
  segments_ = (lineCount - 1 - firstHex) / kLinesPerSegment + 1;
  // Every segment but the last is taken as full, so only the last row is read to measure the size.
  size_ = (segments_ - 1) * int64_t{kSegmentBytes} + static_cast<int64_t>(Segment(segments_ - 1).size());
}

const std::vector<uint8_t>& HexRowsByteSource::Segment(int64_t segment) const {
  if (segment != cachedSegment_) {
    cached_ = HexRowBytes(lineText_(firstRawLine_ + segment * kLinesPerSegment + 2));
    // Extra cells are cut off so one long row cannot shift the numbering of the bytes after it.
    if (cached_.size() > static_cast<std::size_t>(kSegmentBytes)) cached_.resize(static_cast<std::size_t>(kSegmentBytes));
    cachedSegment_ = segment;
  }
  return cached_;
}

void HexRowsByteSource::Read(int64_t index, int64_t count, std::vector<uint8_t>& out) const {
  out.clear();
  if (index < 0 || count <= 0) return;
  const int64_t end = std::min(size_, index + count);
  while (index < end) {
    const int64_t segment = index / int64_t{kSegmentBytes};
    const auto cell = static_cast<std::size_t>(index % int64_t{kSegmentBytes});
    const std::vector<uint8_t>& bytes = Segment(segment);
    // A row that lost cells ends what can be read: no byte after it is known
    // to be where the numbering says.
    if (cell >= bytes.size()) return;
    const std::size_t take = std::min<std::size_t>(bytes.size() - cell, static_cast<std::size_t>(end - index));
    out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(cell),
               bytes.begin() + static_cast<std::ptrdiff_t>(cell + take));
    index += static_cast<int64_t>(take);
    if (bytes.size() < static_cast<std::size_t>(kSegmentBytes) && index < end) return;
  }
}

void MemoryByteSource::Read(int64_t index, int64_t count, std::vector<uint8_t>& out) const {
  out.clear();
  const int64_t size = Size();
  if (index < 0 || index >= size || count <= 0) return;
  const int64_t end = std::min(size, index + count);
  out.assign(bytes_.begin() + index, bytes_.begin() + end);
}

int64_t FindBytesForward(const ByteSource& source, const std::vector<uint8_t>& pattern, int64_t from, int64_t to) {
  if (pattern.empty() || from < 0 || to <= from) return -1;
  std::vector<uint8_t> window;
  // Example: from 0, to 4 and a 3-byte pattern read 6 bytes, so a match starting at 3 is seen
  // whole.
  source.Read(from, to - from + static_cast<int64_t>(pattern.size()) - 1, window);
  const auto found = std::search(window.begin(), window.end(),
                                 std::boyer_moore_horspool_searcher(pattern.begin(), pattern.end()));
  if (found == window.end()) return -1;
  const int64_t at = from + (found - window.begin());
  return at < to ? at : -1;
}

int64_t FindBytesBackward(const ByteSource& source, const std::vector<uint8_t>& pattern, int64_t from, int64_t to) {
  if (pattern.empty() || from < 0 || to <= from) return -1;
  std::vector<uint8_t> window;
  source.Read(from, to - from + static_cast<int64_t>(pattern.size()) - 1, window);
  // The last match is the first one in the reversed window of the reversed pattern.
  const auto found = std::search(window.rbegin(), window.rend(), pattern.rbegin(), pattern.rend());
  if (found == window.rend()) return -1;
  // rend() - found is one past the match's last byte: in "ABAB" the pattern "AB" is found at the
  // reversed start, and 4 - 2 gives start 2.
  const int64_t at = from + (window.rend() - found) - static_cast<int64_t>(pattern.size());
  return at < to ? at : -1;
}

int64_t CountBytes(const ByteSource& source, const std::vector<uint8_t>& pattern, int64_t from, int64_t to) {
  if (pattern.empty() || from < 0 || to <= from) return 0;
  std::vector<uint8_t> window;
  source.Read(from, to - from + static_cast<int64_t>(pattern.size()) - 1, window);
  const std::boyer_moore_horspool_searcher searcher(pattern.begin(), pattern.end());
  int64_t count = 0;
  for (auto at = window.begin();;) {
    const auto found = std::search(at, window.end(), searcher);
    if (found == window.end() || from + (found - window.begin()) >= to) return count;
    ++count;
    // Stepping one byte past a match's start, not past its end, is what counts overlapping
    // matches.
    at = found + 1;
  }
}

}  // namespace ov
