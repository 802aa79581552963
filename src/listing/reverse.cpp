#include "listing/reverse.h"

#include <limits>
#include <utility>

#include "listing/listing.h"
#include "listing/utf8.h"
#include "listing/windows1252.h"
#include "platform/text.h"

namespace ov {

namespace {

// The longest row is 5 + 50 * 5 bytes; a header line holds a path. Anything
// longer is no line of a listing, and is not held in memory.
constexpr std::size_t kMaxLineBytes = std::size_t{64} << 10;
constexpr int kLabelColumns = 5;
constexpr int kCellColumns = 3;
constexpr const char* kRowNames[3] = {"RAW", "ASC", "HEX"};

// The control codes' names as the listing shows bytes 0-31, and the other
// bytes shown by name in UTF-8 because their Windows-1252 character is
// missing or invisible.
constexpr const char* kControlNames[32] = {"NUL", "SOH", "STX", "ETX", "EOT", "ENQ", "ACK", "BEL",
                                           "BS",  "HT",  "LF",  "VT",  "FF",  "CR",  "SO",  "SI",
                                           "DLE", "DC1", "DC2", "DC3", "DC4", "NAK", "SYN", "ETB",
                                           "CAN", "EM",  "SUB", "ESC", "FS",  "GS",  "RS",  "US"};
struct NamedByte {
  const char* name;
  int value;
};
constexpr NamedByte kOtherNames[] = {{"DEL", 0x7F}, {"HOP", 0x81}, {"RI", 0x8D}, {"SS3", 0x8F},
                                     {"DCS", 0x90}, {"OSC", 0x9D}, {"SHY", 0xAD}};

// One character of a row: where its bytes are, and what it is (a byte's
// value when the row is read by bytes).
struct Char {
  std::size_t begin, end;
  char32_t c;
};

// A row's characters: by UTF-8 when the row is valid UTF-8, else one per
// byte. A Windows-1252 row with a byte above 0x7F is never valid UTF-8,
// since every such byte stands before two blanks; one without is ASCII,
// read the same either way.
// True when it was read by bytes.
bool SplitRow(std::string_view row, std::vector<Char>& chars) {
  chars.clear();
  for (std::size_t i = 0; i < row.size();) {
    const Utf8Char c = DecodeUtf8(row.data() + i, row.size() - i);
    if (c.length == 0) {
      chars.clear();
      for (std::size_t k = 0; k < row.size(); ++k) chars.push_back({k, k + 1, static_cast<unsigned char>(row[k])});
      return true;
    }
    const auto len = static_cast<std::size_t>(c.length);
    chars.push_back({i, i + len, c.code});
    i += len;
  }
  return false;
}

bool IsBlank(char32_t c) { return c == ' ' || c == '\t'; }

std::string_view TrimRight(std::string_view s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// The value written in a cell as digits of `base`, blanks around them
// allowed; -1 for anything else or more than `maxDigits` digits.
int NumberIn(const char32_t* cell, int base, int maxDigits) {
  int i = 0;
  while (i < kCellColumns && IsBlank(cell[i])) ++i;
  int value = 0, digits = 0;
  for (; i < kCellColumns && !IsBlank(cell[i]); ++i, ++digits) {
    const char32_t c = cell[i];
    int d;
    if (c >= '0' && c <= '9') d = static_cast<int>(c - '0');
    else if (base == 16 && c >= 'A' && c <= 'F') d = static_cast<int>(c - 'A' + 10);
    else if (base == 16 && c >= 'a' && c <= 'f') d = static_cast<int>(c - 'a' + 10);
    else return -1;
    value = value * base + d;
  }
  for (; i < kCellColumns; ++i) {
    if (!IsBlank(cell[i])) return -1;
  }
  return digits == 0 || digits > maxDigits || value > 255 ? -1 : value;
}

// The byte a RAW cell shows, -1 when it shows none: a name (NUL, DEL, SHY,
// ...) padded with blanks, a character before two blanks, or three blanks
// for the space. `byBytes`: the cell is a Windows-1252 listing's, one byte
// per character; else its character's Windows-1252 byte.
int RawValue(const char32_t* cell, bool byBytes) {
  if (cell[1] == ' ' && cell[2] == ' ') {
    const char32_t c = cell[0];
    if (c < 0x20) return -1;
    if (byBytes) return static_cast<int>(c);
    return Windows1252Byte(c);
  }
  std::string name;
  int i = 0;
  for (; i < kCellColumns && cell[i] != ' '; ++i) {
    if (cell[i] >= 0x80) return -1;
    name += static_cast<char>(cell[i]);
  }
  for (; i < kCellColumns; ++i) {
    if (cell[i] != ' ') return -1;
  }
  for (int v = 0; v < 32; ++v) {
    if (name == kControlNames[v]) return v;
  }
  for (const NamedByte& named : kOtherNames) {
    if (name == named.name) return named.value;
  }
  return -1;
}

// The tens ruler, the units ruler and the rule over every segment, blanks
// at their ends trimmed.
struct Rulers {
  std::string tens, units, rule;
  Rulers() : tens(kLabelColumns, ' '), units(kLabelColumns, ' '), rule(kLabelColumns + kCellColumns * kSegmentBytes, '-') {
    for (int column = 1; column <= kSegmentBytes; ++column) {
      tens += column % 10 == 0 ? std::string(1, static_cast<char>('0' + column / 10)) + "  " : "   ";
      units += std::string(1, static_cast<char>('0' + column % 10)) + "  ";
    }
    tens = std::string(TrimRight(tens));
    units = std::string(TrimRight(units));
  }
};

const Rulers& TheRulers() {
  static const Rulers rulers;
  return rulers;
}

std::string LineText(int64_t line, const std::string& what) { return "line " + std::to_string(line) + ": " + what; }

// A cell's text for a message and for the Notepad: UTF-8, blanks trimmed on
// the right, control characters escaped; one blank for a blank cell.
std::string CellText(std::string_view cell) {
  std::string text = Shown(NameAsUtf8(std::string(TrimRight(cell))));
  return text.empty() ? " " : text;
}

}  // namespace

DamagedListing::DamagedListing(int64_t line, const std::string& what) : Exception(LineText(line, what)), line_(line) {}

DisagreeingCell::DisagreeingCell(int64_t line, int64_t byteNumber, std::string raw, std::string asc, std::string hex)
    : Exception(LineText(line, "byte " + std::to_string(byteNumber) + ": its cells disagree: RAW '" + raw +
                                   "', ASC '" + asc + "', HEX '" + hex + "'")),
      line_(line),
      byteNumber_(byteNumber),
      raw_(std::move(raw)),
      asc_(std::move(asc)),
      hex_(std::move(hex)) {}

ListingReader::ListingReader(Bytes onBytes, bool hexAsItIs) : onBytes_(std::move(onBytes)), hexAsItIs_(hexAsItIs) {}

void ListingReader::Feed(std::string_view text) {
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view piece = text.substr(0, end);
    if (partial_.size() + piece.size() > kMaxLineBytes) {
      throw DamagedListing(line_ + 1, "too long for a line of a listing");
    }
    if (end == std::string_view::npos) {
      partial_.append(piece);
      return;
    }
    text.remove_prefix(end + 1);
    if (partial_.empty()) {
      TakeLine(piece);
    } else {
      partial_.append(piece);
      const std::string line = std::move(partial_);
      partial_.clear();
      TakeLine(line);
    }
  }
}

void ListingReader::Finish() {
  if (!partial_.empty()) {
    const std::string line = std::move(partial_);
    partial_.clear();
    TakeLine(line);
  }
  const int64_t next = line_ + 1;
  const std::string of = " of " + std::to_string(segments_) + " (the header says " + std::to_string(count_) + " bytes)";
  switch (state_) {
    case State::kAfterLast:
      return;
    case State::kBlank:
      if (segment_ == segments_) return;
      throw DamagedListing(next, "the listing ends after segment " + std::to_string(segment_) + of);
    case State::kHeader:
      throw DamagedListing(next, "the listing is empty: no header line");
    case State::kNotice:
      throw DamagedListing(next, "the listing ends after its first header line");
    case State::kTensRuler:
      throw DamagedListing(next, "the listing ends before segment " + std::to_string(segment_) + of);
    default:
      break;
  }
  const char* missing = state_ == State::kUnitsRuler ? "its ruler"
                        : state_ == State::kRule     ? "its rule"
                        : state_ == State::kRaw      ? "its RAW row"
                        : state_ == State::kAsc      ? "its ASC row"
                                                     : "its HEX row";
  throw DamagedListing(next, "segment " + std::to_string(segment_) + of + " is cut short: " + missing + " is missing");
}

void ListingReader::TakeLine(std::string_view line) {
  ++line_;
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  const std::string segment = "segment " + std::to_string(segment_);
  switch (state_) {
    case State::kHeader:
      TakeHeader(line);
      state_ = State::kNotice;
      return;
    case State::kNotice:
      // The maker's notice says nothing about the bytes.
      segment_ = 1;
      state_ = segments_ > 0 ? State::kTensRuler : State::kAfterLast;
      return;
    case State::kTensRuler:
      CheckRuler(line, TheRulers().tens, "ruler");
      state_ = State::kUnitsRuler;
      return;
    case State::kUnitsRuler:
      CheckRuler(line, TheRulers().units, "ruler");
      state_ = State::kRule;
      return;
    case State::kRule:
      CheckRuler(line, TheRulers().rule, "rule");
      state_ = State::kRaw;
      return;
    case State::kRaw:
    case State::kAsc:
    case State::kHex: {
      const int row = state_ == State::kRaw ? 0 : state_ == State::kAsc ? 1 : 2;
      const std::string label = std::string(kRowNames[row]) + "| ";
      if (line.substr(0, label.size()) != label) {
        throw DamagedListing(line_, segment + "'s " + kRowNames[row] + " row is missing (a line starting '" + label +
                                        "' should stand here)");
      }
      rows_[row].assign(line.substr(label.size()));
      if (row == 0) rawLine_ = line_;
      if (row < 2) {
        state_ = row == 0 ? State::kAsc : State::kHex;
        return;
      }
      DecodeSegment();
      state_ = State::kBlank;
      return;
    }
    case State::kBlank:
      if (!TrimRight(line).empty()) throw DamagedListing(line_, segment + " should end in a blank line");
      if (segment_ == segments_) {
        state_ = State::kAfterLast;
      } else {
        ++segment_;
        state_ = State::kTensRuler;
      }
      return;
    case State::kAfterLast:
      if (!TrimRight(line).empty()) {
        throw DamagedListing(line_, "text after the last segment: the header says " + std::to_string(count_) +
                                        " bytes, " + std::to_string(segments_) + " segments");
      }
      return;
  }
}

void ListingReader::TakeHeader(std::string_view line) {
  // An editor may have put a byte order mark before the first line.
  if (line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
  const std::string_view shape = "is not a listing's header (File Name : NAME Size : N of TOTAL Bytes)";
  std::size_t first = 0;
  while (first < line.size() && line[first] == ' ') ++first;
  constexpr std::string_view kName = "File Name : ", kSize = " Size : ";
  const std::size_t size = line.rfind(kSize);
  if (line.substr(first, kName.size()) != kName || size == std::string_view::npos || size < first + kName.size()) {
    throw DamagedListing(line_, std::string(shape));
  }
  std::string_view rest = line.substr(size + kSize.size());
  int64_t n = 0;
  std::size_t digits = 0;
  for (; digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9'; ++digits) {
    const int d = rest[digits] - '0';
    if (n > (std::numeric_limits<int64_t>::max() - d) / 10) throw DamagedListing(line_, "the header's count of bytes is too large");
    n = n * 10 + d;
  }
  if (digits == 0 || rest.substr(digits, 4) != " of ") throw DamagedListing(line_, std::string(shape));
  const int64_t from = HeaderFirstByte(line);
  if (n > 0 && from - 1 > std::numeric_limits<int64_t>::max() - n) {
    throw DamagedListing(line_, "the header's bytes run past the largest file offset");
  }
  count_ = n;
  firstByte_ = from;
  segments_ = SegmentCount(n);
}

void ListingReader::CheckRuler(std::string_view line, const std::string& expected, const char* what) {
  if (TrimRight(line) == expected) return;
  const std::string where = "segment " + std::to_string(segment_) + "'s " + what;
  for (const char* row : kRowNames) {
    if (line.substr(0, 5) == std::string(row) + "| ") {
      throw DamagedListing(line_, where + " is missing: a " + row + " row stands in its place");
    }
  }
  throw DamagedListing(line_, where + " is missing or damaged");
}

int64_t ListingReader::SegmentCells() const {
  const int64_t before = (segment_ - 1) * kSegmentBytes;
  return count_ - before < kSegmentBytes ? count_ - before : kSegmentBytes;
}

void ListingReader::DecodeSegment() {
  const int cells = static_cast<int>(SegmentCells());
  const int64_t firstInSegment = firstByte_ + (segment_ - 1) * kSegmentBytes;
  const std::string segment = "segment " + std::to_string(segment_);
  // Each row's characters, three to a cell; blanks stand for the characters
  // an editor trimmed from a row's end.
  std::vector<Char> chars;
  std::u32string columns[3];
  std::vector<std::size_t> cellStart[3];
  bool byBytes[3] = {false, false, false};
  for (int row = 0; row < 3; ++row) {
    const int64_t line = rawLine_ + row;
    const std::string& text = rows_[row];
    byBytes[row] = SplitRow(text, chars);
    std::size_t n = chars.size();
    const std::size_t full = static_cast<std::size_t>(cells) * kCellColumns;
    while (n > full && IsBlank(chars[n - 1].c)) --n;
    if (n > full) {
      throw DamagedListing(line, segment + "'s " + kRowNames[row] + " row holds more than its " +
                                     std::to_string(cells) + " cells");
    }
    const std::size_t present = (n + kCellColumns - 1) / kCellColumns;
    // The RAW row's last cells may be blanks (spaces) that an editor
    // trimmed; the ASC and HEX cells are never blank.
    if (row > 0 && present < static_cast<std::size_t>(cells)) {
      throw DamagedListing(line, segment + " is cut short: its " + std::string(kRowNames[row]) + " row holds " +
                                     std::to_string(present) + " of its " + std::to_string(cells) + " cells");
    }
    columns[row].assign(full, U' ');
    cellStart[row].assign(static_cast<std::size_t>(cells) + 1, text.size());
    for (std::size_t i = 0; i < n; ++i) {
      columns[row][i] = chars[i].c;
      if (i % kCellColumns == 0) cellStart[row][i / kCellColumns] = chars[i].begin;
    }
  }
  const auto cellText = [&](int row, int cell) {
    const std::size_t from = cellStart[row][static_cast<std::size_t>(cell)];
    const std::size_t to = cellStart[row][static_cast<std::size_t>(cell) + 1];
    return CellText(std::string_view(rows_[row]).substr(from, to - from));
  };
  uint8_t bytes[kSegmentBytes];
  for (int cell = 0; cell < cells; ++cell) {
    const std::size_t at = static_cast<std::size_t>(cell) * kCellColumns;
    const int hex = NumberIn(&columns[2][at], 16, 2);
    if (hex < 0) {
      throw DamagedListing(rawLine_ + 2, "byte " + std::to_string(firstInSegment + cell) + ": the HEX cell '" +
                                             cellText(2, cell) + "' is not one byte's value (1 or 2 hex digits) in 3 columns");
    }
    if (!hexAsItIs_ &&
        (RawValue(&columns[0][at], byBytes[0]) != hex || NumberIn(&columns[1][at], 10, 3) != hex)) {
      throw DisagreeingCell(rawLine_, firstInSegment + cell, cellText(0, cell), cellText(1, cell), cellText(2, cell));
    }
    bytes[cell] = static_cast<uint8_t>(hex);
  }
  onBytes_(firstInSegment, bytes, static_cast<std::size_t>(cells));
}

}  // namespace ov
