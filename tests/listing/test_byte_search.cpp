// Looking for bytes in a listing: what the pattern forms mean, the bytes read
// back from the HEX rows of a real listing, and matches that cross segments.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "listing/byte_search.h"
#include "listing/listing.h"
#include "support/string_output.h"

namespace ov {
namespace {

std::vector<uint8_t> Bytes(std::initializer_list<int> values) {
  std::vector<uint8_t> out;
  for (const int v : values) out.push_back(static_cast<uint8_t>(v));
  return out;
}

TEST(BytePattern, HexAndCharacterForms) {
  struct Case {
    const char* typed;
    std::vector<uint8_t> bytes;
  } cases[] = {
      {"89 50 4E 47", Bytes({0x89, 0x50, 0x4E, 0x47})},
      {"0d0a", Bytes({0x0D, 0x0A})},
      {"  0D  0a ", Bytes({0x0D, 0x0A})},
      {"$0D0A", Bytes({0x0D, 0x0A})},
      {"0x0D0A", Bytes({0x0D, 0x0A})},
      {"0XfF", Bytes({0xFF})},
      {"GLIBC", Bytes({'G', 'L', 'I', 'B', 'C'})},
      {"D A", Bytes({'D', ' ', 'A'})},      // single digits are not hex pairs
      {"0d0", Bytes({'0', 'd', '0'})},      // an odd count is text
      {"\"cafe\"", Bytes({'c', 'a', 'f', 'e'})},  // quotes make hex-looking text characters
      {"\"\"\"", Bytes({'"'})},
      {"caf\u00e9", Bytes({'c', 'a', 'f', 0xE9})},  // é is one Windows-1252 byte
      {"\u20ac", Bytes({0x80})},                     // so is the euro sign
      {"\u3042", Bytes({0xE3, 0x81, 0x82})},         // this one has no byte there: UTF-8
      {"\u00ff\u0100", Bytes({0xFF, 0xC4, 0x80})},
  };
  for (const Case& c : cases) {
    std::string why;
    const auto bytes = ParseBytePattern(c.typed, why);
    ASSERT_TRUE(bytes.has_value()) << c.typed << ": " << why;
    EXPECT_EQ(*bytes, c.bytes) << c.typed;
  }
}

TEST(BytePattern, RefusedWithAReason) {
  for (const char* typed : {"", "   ", "$", "$0D0", "0x0G", "0x0D 0A", "\"\"", "\xC3"}) {
    std::string why;
    EXPECT_FALSE(ParseBytePattern(typed, why).has_value()) << typed;
    EXPECT_FALSE(why.empty()) << typed;
  }
}

// Characters are read as strict UTF-8: a byte sequence that only looks like
// a character is refused, never searched for as one.
TEST(BytePattern, RefusesWhatIsNotStrictUtf8) {
  const char* cases[] = {
      "a\xE0\x80\x80",      // NUL in three bytes (overlong)
      "\xC0\xAF",           // '/' in two
      "\xF0\x80\x80\xAF",   // '/' in four
      "\xED\xA0\x80",       // a surrogate
      "\xF4\x90\x80\x80",   // above U+10FFFF
      "\xF5\x80\x80\x80",   // no character starts with F5
      "\"\xE0\x9F\xBF\"",   // U+07FF in three bytes, quoted
      "\x80",               // a continuation byte alone
      "\xE3\x81",           // a character cut short
  };
  for (const char* typed : cases) {
    std::string why;
    EXPECT_FALSE(ParseBytePattern(typed, why).has_value()) << ::testing::PrintToString(typed);
    EXPECT_EQ(why, "The text is not valid UTF-8.") << ::testing::PrintToString(typed);
  }
}

TEST(HexRow, CellsBackToBytesStoppingAtAnEdit) {
  EXPECT_EQ(HexRowBytes("HEX| 89 50 D  A  0  FF "), Bytes({0x89, 0x50, 0x0D, 0x0A, 0x00, 0xFF}));
  EXPECT_EQ(HexRowBytes("HEX| 89 50"), Bytes({0x89, 0x50}));  // trailing blanks lost
  EXPECT_EQ(HexRowBytes("HEX| 89 ZZ 50 "), Bytes({0x89}));
  EXPECT_EQ(HexRowBytes("HEX| 89 5050 "), Bytes({0x89}));
  EXPECT_TRUE(HexRowBytes("ASC| 65 ").empty());
}

// A listing of `bytes` as the program writes it, as lines without their ends.
std::vector<std::string> ListingLines(const std::vector<uint8_t>& bytes, ListingEncoding encoding, int64_t skipped) {
  test::StringOutput out;
  const auto n = static_cast<int64_t>(bytes.size());
  WriteListingHeader(out, "/data/input.bin", n, std::to_string(n + skipped), encoding, skipped);
  for (int64_t k = 1; k <= SegmentCount(n); ++k) WriteSegment(out, bytes.data(), n, k, encoding);
  std::vector<std::string> lines;
  const std::string text = out.Text();
  std::size_t at = 0;
  for (std::size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2) {
    lines.push_back(text.substr(at, end - at));
  }
  return lines;
}

HexRowsByteSource SourceOver(const std::vector<std::string>& lines) {
  return HexRowsByteSource(5, static_cast<int64_t>(lines.size()),
                           [&lines](int64_t line) { return lines[static_cast<std::size_t>(line)]; });
}

TEST(ByteSearch, MatchesAcrossSegmentsInBothEncodingsAfterASkip) {
  // 130 listed bytes (a file with 37 bytes skipped, so the listing starts at
  // byte 38): "GLIBC" from index 48 crosses the first segment's end, "é" and
  // "あ" cross the second's, "0d0a" is found as bytes, not as "D  A".
  std::vector<uint8_t> listed(130, 0x20);
  const std::string glibc = "GLIBC";
  std::copy(glibc.begin(), glibc.end(), listed.begin() + 48);
  listed[60] = 0x0D;
  listed[61] = 0x0A;
  listed[99] = 0xE9;
  listed[100] = 0xE9;
  listed[101] = 0xE3;
  listed[102] = 0x81;
  listed[103] = 0x82;
  listed[110] = 'G';  // a near miss: "G" then a blank
  for (const ListingEncoding encoding : {ListingEncoding::Utf8, ListingEncoding::Windows1252}) {
    const std::vector<std::string> lines = ListingLines(listed, encoding, 37);
    ASSERT_EQ(HeaderFirstByte(lines[0]), 38);
    const HexRowsByteSource source = SourceOver(lines);
    ASSERT_EQ(source.Size(), 130);
    std::vector<uint8_t> all;
    source.Read(0, 1000, all);
    ASSERT_EQ(all, listed);

    struct Case {
      const char* typed;
      int64_t at;
    } cases[] = {{"GLIBC", 48}, {"0d0a", 60}, {"$0D0A", 60}, {"\u00e9\u00e9\u3042", 99}, {"\u3042", 101}};
    for (const Case& c : cases) {
      std::string why;
      const auto pattern = ParseBytePattern(c.typed, why);
      ASSERT_TRUE(pattern) << why;
      EXPECT_EQ(FindBytesForward(source, *pattern, 0, source.Size()), c.at) << c.typed;
      EXPECT_EQ(FindBytesBackward(source, *pattern, 0, source.Size()), c.at) << c.typed;
      EXPECT_EQ(CountBytes(source, *pattern, 0, source.Size()), 1) << c.typed;
      // Only the start is bounded: a slice that ends inside the match finds it.
      EXPECT_EQ(FindBytesForward(source, *pattern, c.at, c.at + 1), c.at) << c.typed;
      EXPECT_EQ(FindBytesForward(source, *pattern, c.at + 1, source.Size()), -1) << c.typed;
      EXPECT_EQ(FindBytesBackward(source, *pattern, 0, c.at), -1) << c.typed;
    }
  }
}

TEST(ByteSearch, CountsOverlappingMatchesAndWalksSlices) {
  const MemoryByteSource source(std::vector<uint8_t>{'A', 'A', 'A', 'B', 'A', 'A'});
  const std::vector<uint8_t> aa = {'A', 'A'};
  EXPECT_EQ(CountBytes(source, aa, 0, 6), 3);
  EXPECT_EQ(CountBytes(source, aa, 0, 1) + CountBytes(source, aa, 1, 4) + CountBytes(source, aa, 4, 6), 3);
  EXPECT_EQ(FindBytesForward(source, aa, 2, 6), 4);
  EXPECT_EQ(FindBytesBackward(source, aa, 0, 4), 1);
  EXPECT_EQ(FindBytesForward(source, aa, 5, 6), -1);  // would run past the end
  EXPECT_EQ(FindBytesForward(source, {}, 0, 6), -1);
}

TEST(ByteSearch, AnEditedRowEndsTheBytesThatCanBeRead) {
  std::vector<std::string> lines = ListingLines(std::vector<uint8_t>(120, 'x'), ListingEncoding::Utf8, 0);
  lines[5 + 7 + 2] = "HEX| 78 78 ?? 78";  // segment 2's row, edited
  const HexRowsByteSource source = SourceOver(lines);
  std::vector<uint8_t> read;
  source.Read(40, 40, read);
  EXPECT_EQ(read.size(), 12u);  // 40..49, then two cells of segment 2
  EXPECT_EQ(CountBytes(source, {'x', 'x'}, 0, source.Size()), 51);
}

}  // namespace
}  // namespace ov
