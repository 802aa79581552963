#include "listing/listing.h"

#include <algorithm>
#include <cstring>

namespace ov {

std::string Spaces(int64_t n) { return n <= 0 ? std::string() : std::string(static_cast<std::size_t>(n), ' '); }

std::string ChooseStr(bool flag, std::string a, std::string b) { return flag ? a : b; }

std::string RepeatStr(const std::string& s, int64_t n) {
  std::string out;
  if (n <= 0) return out;
  out.reserve(s.size() * static_cast<std::size_t>(n));
  for (int64_t i = 0; i < n; ++i) out += s;
  return out;
}

std::string LeftChars(const std::string& s, int64_t n) {
  if (n <= 0) return std::string();
  return s.substr(0, std::min<std::size_t>(s.size(), static_cast<std::size_t>(n)));
}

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

// Cells are 3 characters; each table entry carries one spare byte so a row
// can be built with fixed 4-byte copies that overlap by one.
struct CellTables {
  char raw[256][4];
  char asc[256][4];
  char hex[256][4];
  std::string rulers;  // tens ruler, units ruler and rule, with their line ends

  CellTables() {
    for (int v = 0; v < 256; ++v) {
      std::string r = v < 32 ? std::string(ControlCodeNames + 3 * v, 3)
                             : std::string(1, static_cast<char>(v)) + "  ";
      std::string a = LeftChars(std::to_string(v) + "   ", 3);
      std::string h = LeftChars(ToHex(static_cast<unsigned>(v)) + "   ", 3);
      std::memcpy(raw[v], (r + " ").data(), 4);
      std::memcpy(asc[v], (a + " ").data(), 4);
      std::memcpy(hex[v], (h + " ").data(), 4);
    }
    rulers = Spaces(5);
    for (int m = 1; m <= 5; ++m) rulers += ChooseStr(m == 1, Spaces(27), Spaces(29)) + std::to_string(m);
    rulers += "\r\n";
    rulers += Spaces(5) + RepeatStr("1  2  3  4  5  6  7  8  9  0  ", 5) + "\r\n";
    rulers += RepeatStr("-", 155) + "\r\n";
  }
};

const CellTables& Tables() {
  static const CellTables tables;
  return tables;
}

char* PutRow(char* p, const char* label, const char (*cells)[4], const uint8_t* bytes, int count) {
  std::memcpy(p, label, 5);
  p += 5;
  for (int j = 0; j < count; ++j) {
    std::memcpy(p, cells[bytes[j]], 4);
    p += 3;
  }
  p[0] = '\r';
  p[1] = '\n';
  return p + 2;
}

}  // namespace

std::string RawCell(uint8_t v) { return std::string(Tables().raw[v], 3); }
std::string AscCell(uint8_t v) { return std::string(Tables().asc[v], 3); }
std::string HexCell(uint8_t v) { return std::string(Tables().hex[v], 3); }

void WriteListingHeader(ListingOutput& listing, const std::string& inputPath, int64_t n,
                        const std::string& totalText, int64_t skipped) {
  listing.Write(Spaces(30) + "File Name : " + inputPath + " Size : " + std::to_string(n) + " of " +
                totalText + " Bytes" + (skipped > 0 ? " from byte " + std::to_string(skipped + 1) : ""));
  listing.WriteLn();
  listing.Write(Spaces(30) + kListingNotice);
  listing.WriteLn();
}

void WriteSegment(ListingOutput& listing, const uint8_t* bytes, int64_t n, int64_t k) {
  const CellTables& t = Tables();
  const int64_t first = (k - 1) * kSegmentBytes;
  const int count = static_cast<int>(std::clamp<int64_t>(n - first, 0, kSegmentBytes));
  const uint8_t* seg = bytes + first;
  // Rulers, three rows of 5 + 3 per byte + CR LF, the blank line, and the
  // one spare byte the overlapping cell copies may touch.
  const std::size_t room = t.rulers.size() + 3 * (7 + 3 * static_cast<std::size_t>(count)) + 2 + 1;
  char* const start = listing.Reserve(room);
  char* p = start;
  std::memcpy(p, t.rulers.data(), t.rulers.size());
  p += t.rulers.size();
  p = PutRow(p, "RAW| ", t.raw, seg, count);
  p = PutRow(p, "ASC| ", t.asc, seg, count);
  p = PutRow(p, "HEX| ", t.hex, seg, count);
  p[0] = '\r';
  p[1] = '\n';
  p += 2;
  listing.Commit(static_cast<std::size_t>(p - start));
}

}  // namespace ov
