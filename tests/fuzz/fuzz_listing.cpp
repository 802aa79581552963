// The listing of random bytes, a random listed length N and a random input
// path, written as the Process command and octaview-list write it (ListBytes),
// read back by an independent decoder:
// - every line ends in CR LF, and no other byte below 32 appears, except
//   inside the path;
// - the listing is valid UTF-8 (the C library's decoder), and the header
//   holds the path unchanged when the path is valid UTF-8;
// - the RAW, ASC and HEX cells decode back to the listed bytes;
// - the body's size is 942 per full segment plus 492 + 9r for a last
//   segment of r bytes, plus the UTF-8 bytes beyond one of each RAW cell;
// - the progress runs from 0 to the segment count, one step per segment.
//
// Input layout (so seeds can be made by hand):
//   byte 0      buffer size of the buffered writer: 0 the program's default,
//               else 4096 + 61 * byte (small buffers flush mid-segment)
//   bytes 1-2   little-endian k; N = size - k mod (size + 1), so 0 lists all
//   byte 3      length of the path, then the path's bytes
//   the rest    the input file's bytes
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cwchar>
#include <locale.h>
#include <string>
#include <string_view>

#include "listing/listing.h"
#include "support/list_in_memory.h"
#include "support/string_output.h"

namespace {

[[noreturn]] void Fail(const char* what, std::size_t at) {
  std::fprintf(stderr, "listing: %s (at byte %zu of the listing)\n", what, at);
  std::abort();
}

// The control-code names, written out here rather than taken from the code.
const char* const kNames[32] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL",
                                "BS ", "HT ", "LF ", "VT ", "FF ", "CR ", "SO ", "SI ",
                                "DLE", "DC1", "DC2", "DC3", "DC4", "NAK", "SYN", "ETB",
                                "CAN", "EM ", "SUB", "ESC", "FS ", "GS ", "RS ", "US "};

// A cell of digits in `base` (upper-case letters), then spaces: its value,
// or -1 when it is not such a cell or has a leading zero.
int DecodeNumber(std::string_view cell, int base) {
  int value = 0;
  std::size_t i = 0;
  for (; i < cell.size() && cell[i] != ' '; ++i) {
    const char c = cell[i];
    int d;
    if (c >= '0' && c <= '9') {
      d = c - '0';
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      d = c - 'A' + 10;
    } else {
      return -1;
    }
    if (i == 0 && d == 0 && cell.size() > 1 && cell[1] != ' ') return -1;
    value = value * base + d;
  }
  if (i == 0) return -1;
  for (; i < cell.size(); ++i) {
    if (cell[i] != ' ') return -1;
  }
  return value;
}

// The bytes 0x7F-0xFF without a one-column character, by their names.
const struct {
  int v;
  const char* name;
} kHighNames[] = {{0x7F, "DEL"}, {0x81, "HOP"}, {0x8D, "RI "}, {0x8F, "SS3"},
                  {0x90, "DCS"}, {0x9D, "OSC"}, {0xAD, "SHY"}};

// Windows-1252's characters for 0x80-0x9F, written out here; 0 for the named.
const wchar_t kWindows1252[32] = {
    0x20AC, 0, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0, 0x017D, 0,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0, 0x017E, 0x0178};

// Decodes one UTF-8 character at text[at] with the C library (C.UTF-8):
// its code, and its length in `length`; -1 when invalid. The C library
// takes codes beyond U+10FFFF, which UTF-8 has not had since RFC 3629.
long DecodeChar(std::string_view text, std::size_t at, std::size_t& length) {
  std::mbstate_t state{};
  wchar_t c;
  length = std::mbrtowc(&c, text.data() + at, text.size() - at, &state);
  if (length == static_cast<std::size_t>(-1) || length == static_cast<std::size_t>(-2)) return -1;
  if (length == 0) length = 1;
  if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return -1;
  return c;
}

// The RAW cell starting at line[at]: its byte, and its length in bytes in
// `length`; -1 when it is no cell.
int DecodeRaw(std::string_view line, std::size_t at, std::size_t& length) {
  const std::string_view three = line.substr(at, 3);
  length = 3;
  for (int v = 0; v < 32; ++v) {
    if (three == kNames[v]) return v;
  }
  for (const auto& named : kHighNames) {
    if (three == named.name) return named.v;
  }
  std::size_t charLength;
  const long c = DecodeChar(line, at, charLength);
  if (c < 0 || line.substr(at + charLength, 2) != "  ") return -1;
  length = charLength + 2;
  if (c >= 32 && c < 0x7F) return static_cast<int>(c);
  if (c >= 0xA0 && c <= 0xFF && c != 0xAD) return static_cast<int>(c);
  for (int i = 0; i < 32; ++i) {
    if (kWindows1252[i] != 0 && kWindows1252[i] == c) return 0x80 + i;
  }
  return -1;
}

// The UTF-8 bytes of byte v's RAW cell beyond 3.
std::size_t ExtraBytes(uint8_t v) {
  if (v < 0x80) return 0;
  for (const auto& named : kHighNames) {
    if (named.v == v) return 0;
  }
  if (v >= 0xA0) return 1;
  return kWindows1252[v - 0x80] < 0x800 ? 1 : 2;
}

class Reader {
 public:
  explicit Reader(const std::string& text) : text_(text) {}

  // The next line without its CR LF; fails when there is none.
  std::string_view Line() {
    const std::size_t end = text_.find("\r\n", pos_);
    if (end == std::string::npos) Fail("line without CR LF", pos_);
    std::string_view line(text_.data() + pos_, end - pos_);
    pos_ = end + 2;
    return line;
  }
  void Expect(std::string_view wanted) {
    const std::size_t at = pos_;
    if (Line() != wanted) Fail("line differs", at);
  }
  std::size_t Pos() const { return pos_; }
  void Skip(std::size_t n) { pos_ += n; }
  bool AtEnd() const { return pos_ == text_.size(); }

 private:
  const std::string& text_;
  std::size_t pos_ = 0;
};

// Checks the progress calls as they come: the range 0 to S set before any
// step, then the positions 1 to S in order.
class Progress : public ov::ProgressSink {
 public:
  explicit Progress(int64_t segments) : segments_(segments) {}
  int64_t GetMin() override { return min_; }
  void SetMin(int64_t value) override { min_ = value; }
  int64_t GetMax() override { return max_; }
  void SetMax(int64_t value) override { max_ = value; }
  void SetPosition(int64_t value) override {
    if (value != 0) {
      if (max_ != segments_ || min_ != 0) Fail("progress range is not 0 to the segment count", 0);
      if (value != position_ + 1) Fail("progress skipped or repeated a segment", 0);
    }
    position_ = value;
  }
  void SetStatus(const std::string&) override {}
  void Repaint() override {}
  void CheckDone() const {
    if (position_ != segments_) Fail("progress did not reach the segment count", 0);
  }

 private:
  int64_t segments_;
  int64_t min_ = 0, max_ = 100, position_ = 0;
};

std::string Repeat(std::string_view s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const locale_t utf8 = ::newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr);
  if (utf8 == nullptr) Fail("no C.UTF-8 locale", 0);
  ::uselocale(utf8);
  if (size < 4) return 0;
  const std::size_t capacity = data[0] == 0 ? ov::BufferedWriter::kDefaultCapacity : 4096 + 61 * std::size_t{data[0]};
  const unsigned k = data[1] | (unsigned{data[2]} << 8);
  std::size_t pathLength = data[3];
  if (pathLength > size - 4) pathLength = size - 4;
  const std::string path(reinterpret_cast<const char*>(data) + 4, pathLength);
  const uint8_t* bytes = data + 4 + pathLength;
  const std::size_t total = size - 4 - pathLength;
  const std::size_t n = total - k % (total + 1);
  const std::string totalText = std::to_string(total);

  ov::test::StringOutput out(capacity);
  Progress progress(static_cast<int64_t>((n + 49) / 50));
  ov::test::ListBytesInMemory(bytes, static_cast<int64_t>(n), totalText, path, out, progress);
  progress.CheckDone();
  const std::string listing = out.Text();

  // Valid UTF-8 throughout.
  for (std::size_t at = 0, length; at < listing.size(); at += length) {
    if (DecodeChar(listing, at, length) < 0) Fail("not valid UTF-8", at);
  }
  bool pathIsUtf8 = true;
  for (std::size_t at = 0, length; at < path.size() && pathIsUtf8; at += length) pathIsUtf8 = DecodeChar(path, at, length) >= 0;

  // The body's size by the formula; the header is the rest.
  const std::string notice = ov::kListingNotice;
  const std::size_t full = n / 50, r = n % 50;
  std::size_t bodySize = 942 * full + (r > 0 ? 492 + 9 * r : 0);
  for (std::size_t i = 0; i < n; ++i) bodySize += ExtraBytes(bytes[i]);
  const std::size_t headerTail = std::string(" Size : ").size() + std::to_string(n).size() + 4 + totalText.size() +
                                 std::string(" Bytes\r\n").size() + 30 + notice.size() + 2;
  if (listing.size() < 42 + headerTail + bodySize) Fail("listing shorter than the formula", 0);
  const std::size_t nameSize = listing.size() - 42 - headerTail - bodySize;
  if (pathIsUtf8 && nameSize != path.size()) {
    std::fprintf(stderr, "size %zu, formula %zu\n", listing.size(), 42 + headerTail + bodySize + path.size());
    Fail("size differs from the formula", 0);
  }

  // Line ends: outside the path every byte below 32 is a CR directly
  // followed by LF, or that LF.
  const std::size_t pathBegin = 30 + 12, pathEnd = pathBegin + nameSize;
  for (std::size_t i = 0; i < listing.size(); ++i) {
    if (i >= pathBegin && i < pathEnd) continue;
    const unsigned char c = static_cast<unsigned char>(listing[i]);
    if (c >= 32) continue;
    const bool crOfPair = c == '\r' && i + 1 < listing.size() && listing[i + 1] == '\n';
    const bool lfOfPair = c == '\n' && i > 0 && listing[i - 1] == '\r' && i - 1 != pathEnd - 1;
    if (!crOfPair && !lfOfPair) Fail("a byte below 32 that is not part of a CR LF", i);
  }
  if (listing.size() < 2 || listing.compare(listing.size() - 2, 2, "\r\n") != 0) Fail("no CR LF at the end", listing.size());

  // Header: the path is skipped by its known length, since it may hold a CR LF.
  Reader in(listing);
  if (listing.compare(0, pathBegin, std::string(30, ' ') + "File Name : ") != 0 ||
      (pathIsUtf8 && listing.compare(pathBegin, path.size(), path) != 0)) {
    Fail("header line 1 does not start with the path", 0);
  }
  in.Skip(pathEnd);
  in.Expect(" Size : " + std::to_string(n) + " of " + totalText + " Bytes");
  in.Expect(std::string(30, ' ') + notice);

  std::string tens(5, ' ');
  for (int m = 1; m <= 5; ++m) tens += std::string(m == 1 ? 27 : 29, ' ') + static_cast<char>('0' + m);
  const std::string units = std::string(5, ' ') + Repeat("1  2  3  4  5  6  7  8  9  0  ", 5);
  const std::string rule(155, '-');

  const char* const labels[3] = {"RAW| ", "ASC| ", "HEX| "};
  std::size_t next = 0;  // the next listed byte to decode
  while (next < n || !in.AtEnd()) {
    if (next >= n) Fail("more segments than the listed bytes need", in.Pos());
    in.Expect(tens);
    in.Expect(units);
    in.Expect(rule);
    const std::size_t count = n - next < 50 ? n - next : 50;
    for (int row = 0; row < 3; ++row) {
      const std::size_t at = in.Pos();
      const std::string_view line = in.Line();
      if (line.substr(0, 5) != labels[row]) Fail("row of the wrong label", at);
      std::size_t col = 5;
      for (std::size_t j = 0; j < count; ++j) {
        std::size_t length = 3;
        const int v = col + 3 > line.size() ? -1
                      : row == 0           ? DecodeRaw(line, col, length)
                                           : DecodeNumber(line.substr(col, 3), row == 1 ? 10 : 16);
        if (v != bytes[next + j]) {
          std::fprintf(stderr, "row %s cell %zu of byte %zu: '%.*s' decodes to %d, byte is %d\n", labels[row], j + 1,
                       next + j, static_cast<int>(line.substr(col, 3).size()), line.substr(col, 3).data(), v,
                       bytes[next + j]);
          Fail("cell does not decode to its byte", at + col);
        }
        col += length;
      }
      if (col != line.size()) Fail("row longer than its cells", at);
    }
    in.Expect("");
    next += count;
  }
  return 0;
}
