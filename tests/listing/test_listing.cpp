#include <gtest/gtest.h>

#include <cstdio>

#include <cwchar>
#include <locale.h>
#include <optional>
#include <random>
#include <sstream>
#include <vector>

#include "listing/listing.h"
#include "platform/errors.h"
#include "support/string_output.h"

namespace ov {
namespace {

using test::StringOutput;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t eol; (eol = text.find("\r\n", start)) != std::string::npos; start = eol + 2)
    lines.push_back(text.substr(start, eol - start));
  EXPECT_EQ(start, text.size()) << "text must end in CR LF";
  return lines;
}

std::string Body(const std::vector<uint8_t>& bytes, ListingEncoding encoding = ListingEncoding::Utf8) {
  StringOutput out;
  const int64_t n = static_cast<int64_t>(bytes.size());
  for (int64_t k = 1; k <= SegmentCount(n); ++k) WriteSegment(out, bytes.data(), n, k, encoding);
  return out.Text();
}

std::string Listing(const std::string& name, const std::vector<uint8_t>& bytes, ListingEncoding encoding) {
  StringOutput out;
  const auto n = static_cast<int64_t>(bytes.size());
  WriteListingHeader(out, name, n, std::to_string(n), encoding);
  return out.Text() + Body(bytes, encoding);
}

std::vector<uint8_t> AllByteValues() {
  std::vector<uint8_t> bytes(256);
  for (int v = 0; v < 256; ++v) bytes[v] = static_cast<uint8_t>(v);
  return bytes;
}

// Reads text as UTF-8 characters under the C.UTF-8 locale (the C library's
// decoder and its idea of display width, not ours), for this thread only.
class Utf8Reader {
 public:
  Utf8Reader() : locale_(::newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr)) {
    if (locale_ != nullptr) old_ = ::uselocale(locale_);
  }
  ~Utf8Reader() {
    if (locale_ == nullptr) return;
    ::uselocale(old_);
    ::freelocale(locale_);
  }
  Utf8Reader(const Utf8Reader&) = delete;
  Utf8Reader& operator=(const Utf8Reader&) = delete;
  bool Ready() const { return locale_ != nullptr; }
  // The characters of `text`; false (with `at` the byte offset) when a
  // sequence is not valid UTF-8.
  bool Decode(const std::string& text, std::vector<wchar_t>& chars, std::size_t& at) const {
    std::mbstate_t state{};
    chars.clear();
    for (at = 0; at < text.size();) {
      wchar_t c;
      const std::size_t got = std::mbrtowc(&c, text.data() + at, text.size() - at, &state);
      if (got == static_cast<std::size_t>(-1) || got == static_cast<std::size_t>(-2)) return false;
      // The C library takes codes beyond U+10FFFF; UTF-8 has none since RFC 3629.
      if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
      chars.push_back(c);
      at += got == 0 ? 1 : got;
    }
    return true;
  }

 private:
  locale_t locale_;
  locale_t old_ = nullptr;
};

TEST(ListingFormat, FiveByteExampleIsByteExact) {
  const std::vector<uint8_t> bytes = {'H', 'i', '!', 13, 10};
  StringOutput out;
  WriteListingHeader(out, "C:\\Data\\hi.txt", 5, "5");
  WriteSegment(out, bytes.data(), 5, 1);
  const std::string expected =
      std::string(30, ' ') + "File Name : C:\\Data\\hi.txt Size : 5 of 5 Bytes\r\n" +
      std::string(30, ' ') + kListingNotice + "\r\n" +
      "                                1                             2                             3"
      "                             4                             5\r\n"
      "     1  2  3  4  5  6  7  8  9  0  1  2  3  4  5  6  7  8  9  0  1  2  3  4  5  6  7  8  9  0  "
      "1  2  3  4  5  6  7  8  9  0  1  2  3  4  5  6  7  8  9  0  \r\n" +
      std::string(155, '-') + "\r\n" +
      "RAW| H  i  !  CR LF \r\n"
      "ASC| 72 10533 13 10 \r\n"
      "HEX| 48 69 21 D  A  \r\n"
      "\r\n";
  EXPECT_EQ(out.Text(), expected);
}

TEST(ListingFormat, NoticeIsOneLineNamingTheMaker) {
  const std::string notice = kListingNotice;
  EXPECT_NE(notice.find("Tavrix"), std::string::npos);
  EXPECT_EQ(notice.find_first_of("\r\n"), std::string::npos);
}

TEST(ListingFormat, BodySizeFollowsTheSegmentFormula) {
  // Full segments take 942 bytes, a last one of r bytes 492 + 9r.
  EXPECT_EQ(Body(std::vector<uint8_t>(1, 'a')).size(), 501u);
  EXPECT_EQ(Body(std::vector<uint8_t>(50, 'a')).size(), 942u);
  EXPECT_EQ(Body(std::vector<uint8_t>(51, 'a')).size(), 1443u);
  for (std::size_t n : {2u, 49u, 99u, 100u, 101u, 1024u, 8192u, 10000u}) {
    const std::size_t r = n % 50;
    EXPECT_EQ(Body(std::vector<uint8_t>(n, 0)).size(), 942 * (n / 50) + (r ? 492 + 9 * r : 0)) << n;
  }
  // In UTF-8 a RAW cell takes one byte more for a 2-byte character (0xA0-0xFF
  // but 0xAD, and 0x83 f-hook ...) and two more for a 3-byte one (0x80 euro,
  // 0x85 ellipsis); the names take none. Windows-1252 keeps 942.
  struct Case { uint8_t v; std::size_t utf8; };
  const Case cases[] = {{0xE9, 992}, {0xA0, 992}, {0x83, 992}, {0x80, 1042}, {0x85, 1042},
                        {0x99, 1042}, {0xAD, 942}, {0x7F, 942}, {0x90, 942}};
  for (const Case& c : cases) {
    EXPECT_EQ(Body(std::vector<uint8_t>(50, c.v)).size(), c.utf8) << int{c.v};
    EXPECT_EQ(Body(std::vector<uint8_t>(50, c.v), ListingEncoding::Windows1252).size(), 942u) << int{c.v};
  }
}

TEST(ListingEncodings, AllByteValuesAreValidUtf8WithThreeColumnsPerCell) {
  Utf8Reader reader;
  ASSERT_TRUE(reader.Ready()) << "the C.UTF-8 locale is missing";
  const std::string listing = Listing("/home/u/all 256.bin", AllByteValues(), ListingEncoding::Utf8);
  std::vector<wchar_t> chars;
  std::size_t at = 0;
  ASSERT_TRUE(reader.Decode(listing, chars, at)) << "not UTF-8 at byte " << at;

  const std::vector<std::string> lines = Lines(listing);
  ASSERT_EQ(lines.size(), 2u + 6 * 7);
  for (std::size_t seg = 0; seg < 6; ++seg) {
    const std::size_t count = seg < 5 ? 50 : 6;
    const std::string& raw = lines[2 + 7 * seg + 3];
    ASSERT_EQ(raw.substr(0, 5), "RAW| ");
    ASSERT_TRUE(reader.Decode(raw.substr(5), chars, at)) << seg;
    // Every character takes at least one column (nothing invisible, no
    // control), and the cells end exactly every 3 columns.
    int column = 0;
    std::size_t cells = 0;
    for (wchar_t c : chars) {
      const int width = ::wcwidth(c);
      EXPECT_GE(width, 1) << "U+" << std::hex << static_cast<unsigned>(c) << " in segment " << seg + 1;
      column += width;
      if (column % 3 == 0) ++cells;
    }
    EXPECT_EQ(column, static_cast<int>(3 * count)) << "segment " << seg + 1;
    EXPECT_EQ(cells, count) << "segment " << seg + 1;
  }
  // Nothing outside the RAW rows changed: the ASC and HEX rows, the rulers
  // and the header are the Windows-1252 listing's.
  const std::vector<std::string> windows =
      Lines(Listing("/home/u/all 256.bin", AllByteValues(), ListingEncoding::Windows1252));
  ASSERT_EQ(windows.size(), lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i >= 2 && (i - 2) % 7 == 3) continue;
    EXPECT_EQ(lines[i], windows[i]) << "line " << i;
  }
}

// Bytes 0-126: DEL (127) is the one 7-bit byte that UTF-8 listings name.
TEST(ListingEncodings, SevenBitInputsAreListedIdenticallyInBoth) {
  std::vector<uint8_t> ascii(127 * 3);
  for (std::size_t i = 0; i < ascii.size(); ++i) ascii[i] = static_cast<uint8_t>(i % 127);
  const std::pair<std::string, std::vector<uint8_t>> inputs[] = {
      {"/tmp/seven bit.bin", ascii}, {"C:\\Data\\hi.txt", {'H', 'i', '!', 13, 10}}, {"empty", {}}};
  for (const auto& [name, bytes] : inputs) {
    EXPECT_EQ(Listing(name, bytes, ListingEncoding::Utf8), Listing(name, bytes, ListingEncoding::Windows1252))
        << name;
  }
}

TEST(ListingEncodings, NamesInTheHeader) {
  struct Case { const char* name; const char* utf8; };
  const Case cases[] = {
      {"/home/u/plain.bin", "/home/u/plain.bin"},
      // Valid UTF-8 stays as it is, whatever it holds.
      {"/home/u/caf\xC3\xA9 \xE6\x97\xA5\xF0\x9F\x98\x80\xC2\x81", "/home/u/caf\xC3\xA9 \xE6\x97\xA5\xF0\x9F\x98\x80\xC2\x81"},
      // A Latin-1 or Windows name: each stray byte as its Windows-1252 character.
      {"/home/u/caf\xE9.bin", "/home/u/caf\xC3\xA9.bin"},
      {"\x80\x99\xFF", "\xE2\x82\xAC\xE2\x84\xA2\xC3\xBF"},
      // No visible character there: the replacement character.
      {"a\x81" "b\xAD" "c\x9D", "a\xEF\xBF\xBD" "b\xEF\xBF\xBD" "c\xEF\xBF\xBD"},
      // Broken sequences: overlong, surrogate, cut short, beyond U+10FFFF.
      {"\xC0\xAF", "\xC3\x80\xC2\xAF"},
      {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xE2\x82\xAC"},
      {"x\xE2\x82", "x\xC3\xA2\xE2\x80\x9A"},
      {"\xF4\x90\x80\x80", "\xC3\xB4\xEF\xBF\xBD\xE2\x82\xAC\xE2\x82\xAC"},
      // Valid and stray side by side.
      {"\xC3\xA9\xE9", "\xC3\xA9\xC3\xA9"},
  };
  const std::string prefix = std::string(30, ' ') + "File Name : ";
  for (const Case& c : cases) {
    StringOutput utf8, windows;
    WriteListingHeader(utf8, c.name, 1, "1");
    WriteListingHeader(windows, c.name, 1, "1", ListingEncoding::Windows1252);
    EXPECT_EQ(Lines(utf8.Text())[0], prefix + c.utf8 + " Size : 1 of 1 Bytes") << c.name;
    EXPECT_EQ(Lines(windows.Text())[0], prefix + c.name + " Size : 1 of 1 Bytes") << c.name;
  }
}

TEST(ListingEncodings, Names) {
  const std::pair<const char*, std::optional<ListingEncoding>> cases[] = {
      {"utf-8", ListingEncoding::Utf8},
      {"UTF-8", ListingEncoding::Utf8},
      {"Windows-1252", ListingEncoding::Windows1252},
      {"WINDOWS-1252", ListingEncoding::Windows1252},
      {"windows-1252", ListingEncoding::Windows1252},
      {"utf8", std::nullopt},
      {"cp1252", std::nullopt},
      {"latin1", std::nullopt},
      {"", std::nullopt},
      {"utf-8 ", std::nullopt},
      {"windows-12520", std::nullopt},
      {"utf-", std::nullopt},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(ListingEncodingNamed(name), expected) << name;
}

TEST(ListingFormat, HeaderLineLengths) {
  StringOutput out;
  // Blanks and, in Windows-1252, an 8-bit byte pass unchanged.
  const std::string path = "/home/u/my file \xE9.bin";
  WriteListingHeader(out, path, 50, "700", ListingEncoding::Windows1252);
  auto lines = Lines(out.Text());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], std::string(30, ' ') + "File Name : " + path + " Size : 50 of 700 Bytes");
  EXPECT_EQ(lines[0].size(), 60 + path.size() + 2 + 3);
  EXPECT_EQ(lines[1].size(), 30 + std::string(kListingNotice).size());
}

// Where a listing starts, read back from header line 1: the file is outside
// input by then, so anything but a plain number from 1 up says nothing.
TEST(ListingFormat, FirstByteReadFromTheHeader) {
  const std::string head = std::string(30, ' ') + "File Name : f.bin Size : 9 of 1536 Bytes";
  const struct {
    std::string line;
    int64_t first;
  } cases[] = {
      {head + " from byte 37", 37},
      {head, 1},
      {head + " from byte 1", 1},
      {head + " from byte 00037", 37},
      {head + " from byte 9223372036854775807", 9223372036854775807},
      {head + " from byte 9223372036854775808", 1},
      {head + " from byte 99999999999999999999", 1},
      {head + " from byte 0", 1},
      {head + " from byte 12x", 1},
      {head + " from byte x12", 1},
      {head + " from byte ", 1},
      {head + " from byte -5", 1},
      {head + " from byte +5", 1},
      {head + " from byte  5", 1},
      {head + " from byte 5 ", 1},
      {head + " from byte 5\r", 1},
      {head + " from byte 3 7", 1},
      {head + " from byte 0x25", 1},
      {head + " from byte \xD9\xA3", 1},  // ARABIC-INDIC DIGIT THREE
      {head + " FROM BYTE 37", 1},
      {head + " from byte 37 of 1536", 1},
      // A name may hold the words; only the line's end counts.
      {std::string(30, ' ') + "File Name : a Bytes from byte 5 Size : 1 of 1 Bytes", 1},
      {std::string(30, ' ') + "File Name : a Bytes from byte 5 Size : 1 of 9 Bytes from byte 9", 9},
      {"Bytes from byte 37", 1},
      {"", 1},
  };
  for (const auto& c : cases) EXPECT_EQ(HeaderFirstByte(c.line), c.first) << c.line;
}

// What the header writer says, the reader reads: the two stay in step.
TEST(ListingFormat, FirstByteOfAWrittenHeader) {
  const std::pair<int64_t, int64_t> cases[] = {
      {0, 1}, {36, 37}, {1000001, 1000002}, {9223372036854775806, 9223372036854775807}};
  for (const auto& [skipped, first] : cases) {
    for (const ListingEncoding encoding : {ListingEncoding::Utf8, ListingEncoding::Windows1252}) {
      StringOutput out;
      WriteListingHeader(out, "dir/my \xE9 Bytes from byte 3.bin", 9, "1536", encoding, skipped);
      EXPECT_EQ(HeaderFirstByte(Lines(out.Text())[0]), first) << skipped;
    }
  }
}

TEST(ListingFormat, SegmentLinesAndColumns) {
  // 51 bytes: a full segment, then one byte under full-length rulers.
  std::vector<uint8_t> bytes(51);
  for (int i = 0; i < 51; ++i) bytes[i] = static_cast<uint8_t>(200 + i % 50);
  auto lines = Lines(Body(bytes));
  ASSERT_EQ(lines.size(), 14u);
  // Bytes 200-249 take two bytes each in the RAW row (U+00C8 to U+00F9).
  const std::size_t lengths[] = {153, 155, 155, 205, 155, 155, 0, 153, 155, 155, 9, 8, 8, 0};
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].size(), lengths[i]) << "line " << i;
  EXPECT_EQ(lines[7], lines[0]);
  EXPECT_EQ(lines[8], lines[1]);
  // Byte j's cell takes columns 3j+3..3j+5 (from 1); the units ruler puts j's
  // last digit over the first of them, the tens ruler t over byte 10t.
  for (int j = 1; j <= 50; ++j) {
    const std::size_t col = 3 * j + 2;  // 0-based
    EXPECT_EQ(lines[1][col], static_cast<char>('0' + j % 10)) << j;
    char hex[4];
    std::snprintf(hex, sizeof hex, "%-3X", 200 + (j - 1) % 50);
    EXPECT_EQ(lines[5].substr(col, 3), hex) << j;
    if (j % 10 == 0) {
      EXPECT_EQ(lines[0][col], static_cast<char>('0' + j / 10)) << j;
    }
  }
  EXPECT_EQ(lines[0].find_first_not_of(" 12345"), std::string::npos);
  EXPECT_EQ(lines[2], std::string(155, '-'));
  EXPECT_EQ(lines[10], "RAW| \xC3\x88  ");  // U+00C8
}

TEST(ListingFormat, CellsOfSingleBytes) {
  // raw: the UTF-8 RAW cell; raw1252: the byte as itself, in Windows-1252.
  struct Case { int v; const char* raw; const char* raw1252; const char* asc; const char* hex; };
  const Case cases[] = {
      {0, "NUL", "NUL", "0  ", "0  "},        {10, "LF ", "LF ", "10 ", "A  "},
      {13, "CR ", "CR ", "13 ", "D  "},       {27, "ESC", "ESC", "27 ", "1B "},
      {31, "US ", "US ", "31 ", "1F "},       {32, "   ", "   ", "32 ", "20 "},
      {126, "~  ", "~  ", "126", "7E "},
      // The seven without a visible one-column character, by their C0/C1 names.
      {0x7F, "DEL", "\x7F  ", "127", "7F "},  {0x81, "HOP", "\x81  ", "129", "81 "},
      {0x8D, "RI ", "\x8D  ", "141", "8D "},  {0x8F, "SS3", "\x8F  ", "143", "8F "},
      {0x90, "DCS", "\x90  ", "144", "90 "},  {0x9D, "OSC", "\x9D  ", "157", "9D "},
      {0xAD, "SHY", "\xAD  ", "173", "AD "},
      // Windows-1252's characters, in UTF-8.
      {0x80, "\xE2\x82\xAC  ", "\x80  ", "128", "80 "},  // euro sign
      {0x85, "\xE2\x80\xA6  ", "\x85  ", "133", "85 "},  // ellipsis
      {0x8A, "\xC5\xA0  ", "\x8A  ", "138", "8A "},       // S caron
      {0x96, "\xE2\x80\x93  ", "\x96  ", "150", "96 "},  // en dash
      {0x99, "\xE2\x84\xA2  ", "\x99  ", "153", "99 "},  // trade mark
      {0x9F, "\xC5\xB8  ", "\x9F  ", "159", "9F "},       // Y diaeresis
      {0xA0, "\xC2\xA0  ", "\xA0  ", "160", "A0 "},       // no-break space
      {0xAB, "\xC2\xAB  ", "\xAB  ", "171", "AB "},       // left guillemet
      {0xE9, "\xC3\xA9  ", "\xE9  ", "233", "E9 "},       // e acute
      {0xFF, "\xC3\xBF  ", "\xFF  ", "255", "FF "},       // y diaeresis
  };
  for (const Case& c : cases) {
    const auto v = static_cast<uint8_t>(c.v);
    EXPECT_EQ(RawCell(v), c.raw) << c.v;
    EXPECT_EQ(RawCell(v, ListingEncoding::Windows1252), c.raw1252) << c.v;
    EXPECT_EQ(AscCell(v), c.asc) << c.v;
    EXPECT_EQ(HexCell(v), c.hex) << c.v;
  }
  // In a row, as listed: the cells follow each other whatever their byte length.
  const std::vector<uint8_t> row = {'a', 0x80, 0x7F, 0xE9, 0xAD, 'z'};
  EXPECT_EQ(Lines(Body(row))[3], "RAW| a  \xE2\x82\xAC  DEL\xC3\xA9  SHYz  ");
  EXPECT_EQ(Lines(Body(row, ListingEncoding::Windows1252))[3], "RAW| a  \x80  \x7F  \xE9  \xAD  z  ");
  // Every control code under its name, as a listed row shows them.
  std::vector<uint8_t> controls(32);
  for (int v = 0; v < 32; ++v) controls[v] = static_cast<uint8_t>(v);
  EXPECT_EQ(Lines(Body(controls))[3],
            "RAW| NULSOHSTXETXEOTENQACKBELBS HT LF VT FF CR SO SI DLEDC1DC2DC3DC4NAKSYNETBCANEM SUBESCFS GS RS US ");
}

TEST(ListingFormat, ThreeDigitValuesTouch) {
  const std::vector<uint8_t> bytes = {126, 127, 128};
  auto lines = Lines(Body(bytes));
  EXPECT_EQ(lines[4], "ASC| 126127128");
  EXPECT_EQ(lines[5], "HEX| 7E 7F 80 ");
}

TEST(ListingFormat, RowsDecodeBackToTheBytes) {
  std::mt19937 rng(7);
  std::vector<uint8_t> bytes(1234);
  for (auto& b : bytes) b = static_cast<uint8_t>(rng());
  auto lines = Lines(Body(bytes));
  std::vector<uint8_t> fromHex, fromAsc;
  for (std::size_t i = 0; i + 7 <= lines.size(); i += 7) {
    const std::string& asc = lines[i + 4];
    const std::string& hex = lines[i + 5];
    for (std::size_t c = 5; c < hex.size(); c += 3) {
      fromHex.push_back(static_cast<uint8_t>(std::stoi(hex.substr(c, 3), nullptr, 16)));
      fromAsc.push_back(static_cast<uint8_t>(std::stoi(asc.substr(c, 3))));
    }
  }
  EXPECT_EQ(fromHex, bytes);
  EXPECT_EQ(fromAsc, bytes);
}

TEST(StringRoutines, Table) {
  EXPECT_EQ(Spaces(3), "   ");
  EXPECT_EQ(Spaces(0), "");
  EXPECT_EQ(Spaces(-2), "");
  EXPECT_EQ(ChooseStr(true, "a", "b"), "a");
  EXPECT_EQ(ChooseStr(false, "a", "b"), "b");
  EXPECT_EQ(RepeatStr("ab", 3), "ababab");
  EXPECT_EQ(RepeatStr("ab", 0), "");
  EXPECT_EQ(RepeatStr("ab", -1), "");
  EXPECT_EQ(LeftChars("abcdef", 3), "abc");
  EXPECT_EQ(LeftChars("ab", 3), "ab");
  EXPECT_EQ(LeftChars("ab", 0), "");
  EXPECT_EQ(LeftChars("ab", -4), "");
}

TEST(StringRoutines, SegmentCount) {
  const std::pair<int64_t, int64_t> cases[] = {{0, 0}, {1, 1}, {49, 1}, {50, 1}, {51, 2}, {100, 2},
                                                {101, 3}, {8192, 164}, {int64_t{5} << 30, 107374183}};
  for (auto [n, s] : cases) EXPECT_EQ(SegmentCount(n), s) << n;
}

}  // namespace
}  // namespace ov
