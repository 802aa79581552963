#include "listing/listing.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "listing/utf8.h"
#include "listing/windows1252.h"

namespace ov {

namespace {

// n spaces; empty for n <= 0.
std::string Spaces(int64_t n) { return n <= 0 ? std::string() : std::string(static_cast<std::size_t>(n), ' '); }

// s written n times; empty for n <= 0.
std::string RepeatStr(const std::string& s, int64_t n) {
  std::string out;
  if (n <= 0) return out;
  out.reserve(s.size() * static_cast<std::size_t>(n));
  for (int64_t i = 0; i < n; ++i) out += s;
  return out;
}

// The first n characters of s (all of s when shorter); empty for n <= 0.
std::string LeftChars(const std::string& s, int64_t n) {
  if (n <= 0) return std::string();
  return s.substr(0, std::min<std::size_t>(s.size(), static_cast<std::size_t>(n)));
}

}  // namespace

const char ControlCodeNames[] =
    "NULSOHSTXETXEOTENQACKBELBS HT LF VT FF CR SO SI DLEDC1DC2DC3DC4NAKSYNETBCANEM SUBESCFS GS RS US ";

const char kListingNotice[] = "Listed by Octaview File Reader, freeware from Tavrix";

int64_t SegmentCount(int64_t n) {
  if (n <= 0) return 0;
  return n / kSegmentBytes + (n % kSegmentBytes > 0 ? 1 : 0);
}

namespace {

const char kHexDigits[] = "0123456789ABCDEF";

std::string ToHex(unsigned v) {
  std::string s;
  do {
    s.insert(s.begin(), kHexDigits[v % 16]);
    v /= 16;
  } while (v != 0);
  return s;
}

// The UTF-8 RAW cell of bytes 0x7F and above: their Windows-1252 character,
// or a 3-letter C0/C1 name where that character is missing or invisible.
std::string Utf8RawCell(uint8_t v) {
  switch (v) {
    case 0x7F: return "DEL";
    case 0x81: return "HOP";
    case 0x8D: return "RI ";
    case 0x8F: return "SS3";
    case 0x90: return "DCS";
    case 0x9D: return "OSC";
    case 0xAD: return "SHY";
    default: break;
  }
  std::string cell;
  AppendUtf8(cell, Windows1252Char(v));
  return cell + "  ";
}

// A UTF-8 RAW cell: 3 to 5 bytes, with spare bytes so that a row can be
// built with fixed 8-byte copies that overlap.
struct VariableCell {
  char bytes[8];
  uint8_t size;
};

// Fixed cells are 3 bytes; each table entry carries one spare byte so a row
// can be built with fixed 4-byte copies that overlap by one.
struct CellTables {
  char raw[256][4];  // Windows-1252: the byte itself
  VariableCell rawUtf8[256];
  char asc[256][4];
  char hex[256][4];
  std::string rulers;  // tens ruler, units ruler and rule, with their line ends

  CellTables() {
    for (int v = 0; v < 256; ++v) {
      std::string r = v < 32 ? std::string(ControlCodeNames + 3 * v, 3)
                             : std::string(1, static_cast<char>(v)) + "  ";
      std::string u = v < 0x7F ? r : Utf8RawCell(static_cast<uint8_t>(v));
      std::string a = LeftChars(std::to_string(v) + "   ", 3);
      std::string h = LeftChars(ToHex(static_cast<unsigned>(v)) + "   ", 3);
      std::memcpy(raw[v], (r + " ").data(), 4);
      std::memset(rawUtf8[v].bytes, ' ', sizeof rawUtf8[v].bytes);
      std::memcpy(rawUtf8[v].bytes, u.data(), u.size());
      rawUtf8[v].size = static_cast<uint8_t>(u.size());
      std::memcpy(asc[v], (a + " ").data(), 4);
      std::memcpy(hex[v], (h + " ").data(), 4);
    }
    // The tens ruler puts each tens digit over the cell of byte 10, 20, ...;
    // the units ruler numbers every cell; the rule spans a full row.
    static_assert(kSegmentBytes == 50 && kCellWidth == 3, "the rulers below are drawn for 50 cells of 3 columns");
    rulers = Spaces(kRowLabelWidth);
    for (int m = 1; m <= 5; ++m) rulers += Spaces(m == 1 ? 27 : 29) + std::to_string(m);
    rulers += "\r\n";
    rulers += Spaces(kRowLabelWidth) + RepeatStr("1  2  3  4  5  6  7  8  9  0  ", 5) + "\r\n";
    rulers += RepeatStr("-", kRowWidth) + "\r\n";
  }
};

// The most bytes a UTF-8 RAW cell takes, and the spare bytes its copy touches.
constexpr std::size_t kMaxCellBytes = 5;
constexpr std::size_t kCellSpare = sizeof(VariableCell::bytes) - kMaxCellBytes;

const CellTables& Tables() {
  static const CellTables tables;
  return tables;
}

char* PutRow(char* p, std::string_view label, const char (*cells)[4], const uint8_t* bytes, int count) {
  std::memcpy(p, label.data(), kRowLabelWidth);
  p += kRowLabelWidth;
  for (int j = 0; j < count; ++j) {
    std::memcpy(p, cells[bytes[j]], 4);
    p += kCellWidth;
  }
  p[0] = '\r';
  p[1] = '\n';
  return p + 2;
}

char* PutRow(char* p, std::string_view label, const VariableCell* cells, const uint8_t* bytes, int count) {
  std::memcpy(p, label.data(), kRowLabelWidth);
  p += kRowLabelWidth;
  for (int j = 0; j < count; ++j) {
    const VariableCell& cell = cells[bytes[j]];
    std::memcpy(p, cell.bytes, sizeof cell.bytes);
    p += cell.size;
  }
  p[0] = '\r';
  p[1] = '\n';
  return p + 2;
}

}  // namespace

std::string NameAsUtf8(const std::string& name) {
  std::string out;
  out.reserve(name.size());
  for (std::size_t i = 0; i < name.size();) {
    const std::size_t len = static_cast<std::size_t>(DecodeUtf8(name.data() + i, name.size() - i).length);
    if (len > 0) {
      out.append(name, i, len);
      i += len;
      continue;
    }
    const auto v = static_cast<uint8_t>(name[i++]);
    const char32_t c = Windows1252Char(v);
    AppendUtf8(out, c == 0 || c == 0xAD ? char32_t{0xFFFD} : c);
  }
  return out;
}

void WriteListingHeader(ListingOutput& listing, const std::string& inputPath, int64_t n,
                        const std::string& totalText, ListingEncoding encoding, int64_t skipped) {
  static_assert(kHeaderLines == 2, "header line 1 and the notice");
  const std::string name = encoding == ListingEncoding::Utf8 ? NameAsUtf8(inputPath) : inputPath;
  // Unsigned: past an offset of 2^63 - 1 comes byte 2^63.
  const std::string from = skipped > 0 ? " from byte " + std::to_string(static_cast<uint64_t>(skipped) + 1) : "";
  listing.Write(Spaces(30) + "File Name : " + name + " Size : " + std::to_string(n) + " of " + totalText + " Bytes" +
                from);
  listing.WriteLn();
  listing.Write(Spaces(30) + kListingNotice);
  listing.WriteLn();
}

int64_t HeaderFirstByte(std::string_view headerLine) {
  constexpr std::string_view kFrom = " Bytes from byte ";
  const std::size_t at = headerLine.rfind(kFrom);
  if (at == std::string_view::npos) return 1;
  const std::string_view digits = headerLine.substr(at + kFrom.size());
  if (digits.empty()) return 1;
  int64_t k = 0;
  for (const char c : digits) {
    if (c < '0' || c > '9') return 1;
    if (k > (std::numeric_limits<int64_t>::max() - (c - '0')) / 10) return 1;
    k = k * 10 + (c - '0');
  }
  return k >= 1 ? k : 1;
}

void WriteSegment(ListingOutput& listing, const uint8_t* bytes, int64_t n, int64_t k, ListingEncoding encoding) {
  const CellTables& t = Tables();
  const int64_t first = (k - 1) * kSegmentBytes;
  const int count = static_cast<int>(std::clamp<int64_t>(n - first, 0, kSegmentBytes));
  const uint8_t* seg = bytes + first;
  // Rulers, three rows of 5 + up to 5 per byte + CR LF, the blank line, and
  // the spare bytes the overlapping cell copies may touch.
  const std::size_t room = t.rulers.size() + 3 * (kRowLabelWidth + 2 + kMaxCellBytes * static_cast<std::size_t>(count)) + 2 + kCellSpare;
  char* const start = listing.Reserve(room);
  char* p = start;
  std::memcpy(p, t.rulers.data(), t.rulers.size());
  p += t.rulers.size();
  // The lines in the order geometry.h numbers them: rulers and rule above,
  // then the RAW, ASC and HEX rows, then the blank line.
  static_assert(kRawLine == 3 && kAscLine == 4 && kHexLine == 5 && kBlankLine == 6 && kSegmentLines == 7);
  p = encoding == ListingEncoding::Utf8 ? PutRow(p, kRowLabels[0], t.rawUtf8, seg, count)
                                        : PutRow(p, kRowLabels[0], t.raw, seg, count);
  p = PutRow(p, kRowLabels[1], t.asc, seg, count);
  p = PutRow(p, kRowLabels[2], t.hex, seg, count);
  p[0] = '\r';
  p[1] = '\n';
  p += 2;
  listing.Commit(static_cast<std::size_t>(p - start));
}

char* PutCells(char* p, ListingRow row, const uint8_t* bytes, int count, ListingEncoding encoding) {
  const CellTables& t = Tables();
  if (row == ListingRow::Raw && encoding == ListingEncoding::Utf8) {
    for (int j = 0; j < count; ++j) {
      const VariableCell& cell = t.rawUtf8[bytes[j]];
      std::memcpy(p, cell.bytes, sizeof cell.bytes);
      p += cell.size;
    }
    return p;
  }
  const char(*cells)[4] = row == ListingRow::Raw ? t.raw : row == ListingRow::Asc ? t.asc : t.hex;
  for (int j = 0; j < count; ++j) {
    std::memcpy(p, cells[bytes[j]], 4);
    p += 3;
  }
  return p;
}

std::size_t CellsRoom(int count) { return kMaxCellBytes * static_cast<std::size_t>(std::max(count, 0)) + kCellSpare; }

const std::string& SegmentRulers() { return Tables().rulers; }

}  // namespace ov
