// The values panel's readings, on bytes written out by hand from the formats
// they come from.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "listing/byte_values.h"

namespace ov {
namespace {

// Runs ByteValuesAt over the bytes and keys each reading's text by its name, so a test looks
// readings up by name. A negative `available` counts the whole vector as listed; a smaller count
// cuts the listing short.
std::map<std::string, std::string> Values(const std::vector<uint8_t>& bytes, int available = -1) {
  std::map<std::string, std::string> byName;
  if (available < 0) available = static_cast<int>(bytes.size());
  for (const ByteValue& v : ByteValuesAt(bytes.data(), available)) byName[v.name] = v.text;
  return byName;
}

// Every reading shows this em dash when too few bytes are listed to make it.
const std::string kDash = "\u2014";

TEST(ByteValues, PngIhdrWidthAndHeightBigEndian) {
  // A PNG's IHDR data: width 640 (00 00 02 80), height 300 (00 00 01 2C).
  const std::vector<uint8_t> ihdr = {0x00, 0x00, 0x02, 0x80, 0x00, 0x00, 0x01, 0x2C};
  auto v = Values(ihdr);
  EXPECT_EQ(v["uint32 big-endian"], "640");
  EXPECT_EQ(v["int32 big-endian"], "640");
  EXPECT_EQ(v["uint32 little-endian"], "2147614720");  // 80 02 00 00
  // 00 00 02 80 00 00 01 2C read high byte first is 640 * 2^32 + 300 = 2748779069440 + 300.
  EXPECT_EQ(v["uint64 big-endian"], "2748779069740");  // 0x0000028000000 12C
  const std::vector<uint8_t> height(ihdr.begin() + 4, ihdr.end());
  v = Values(height);
  EXPECT_EQ(v["uint32 big-endian"], "300");
  // Readings start at the first byte, so the 16-bit ones see only 00 00 here, in either byte
  // order.
  EXPECT_EQ(v["uint16 little-endian"], "0");
  EXPECT_EQ(v["int64 big-endian"], kDash);  // only four bytes listed
  EXPECT_EQ(v["float64 little-endian"], kDash);
}

TEST(ByteValues, NegativeLittleEndianInt32AndTheByteItself) {
  auto v = Values({0xFE, 0xFF, 0xFF, 0xFF});
  EXPECT_EQ(v["int32 little-endian"], "-2");
  EXPECT_EQ(v["uint32 little-endian"], "4294967294");
  // 0xFEFFFFFF is 4278190079, and minus 2^32 that is -16777217.
  EXPECT_EQ(v["int32 big-endian"], "-16777217");  // FEFFFFFF
  EXPECT_EQ(v["int16 little-endian"], "-2");
  // FE FF read high byte first is 0xFEFF = 65279.
  EXPECT_EQ(v["uint16 big-endian"], "65279");
  // Decimal, Hex, Bits, int8 and uint8 read only the first byte, 0xFE. Bits shows its two nibbles
  // apart.
  EXPECT_EQ(v["Decimal"], "254");
  EXPECT_EQ(v["Hex"], "FE");
  EXPECT_EQ(v["Bits"], "1111 1110");
  EXPECT_EQ(v["int8"], "-2");
  EXPECT_EQ(v["uint8"], "254");
}

TEST(ByteValues, FloatsInBothByteOrders) {
  struct Case {
    std::vector<uint8_t> bytes;
    const char* name;
    const char* text;
  } cases[] = {
      {{0x3F, 0x80, 0x00, 0x00}, "float32 big-endian", "1"},
      {{0x00, 0x00, 0x80, 0x3F}, "float32 little-endian", "1"},
      {{0xC0, 0x49, 0x0F, 0xDB}, "float32 big-endian", "-3.1415927"},
      {{0x3D, 0xCC, 0xCC, 0xCD}, "float32 big-endian", "0.1"},
      {{0x7F, 0x80, 0x00, 0x00}, "float32 big-endian", "Infinity"},
      {{0x7F, 0xC0, 0x00, 0x00}, "float32 big-endian", "NaN"},
      {{0x3F, 0xF0, 0, 0, 0, 0, 0, 0}, "float64 big-endian", "1"},
      {{0, 0, 0, 0, 0, 0, 0xF0, 0x3F}, "float64 little-endian", "1"},
      {{0x40, 0x09, 0x21, 0xFB, 0x54, 0x44, 0x2D, 0x18}, "float64 big-endian", "3.141592653589793"},
      {{0xC0, 0x00, 0, 0, 0, 0, 0, 0}, "float64 big-endian", "-2"},
  };
  // Values is built afresh for each case. The streamed name and text tell which row failed.
  for (const Case& c : cases) EXPECT_EQ(Values(c.bytes)[c.name], c.text) << c.name << " " << c.text;
}

TEST(ByteValues, Utf8CharacterThatStartsHere) {
  struct Case {
    std::vector<uint8_t> bytes;
    const char* text;
  } cases[] = {
      {{0xC3, 0xA9}, "U+00E9 \u00e9"},
      {{0x41, 0xC3}, "U+0041 A"},
      {{0xE2, 0x82, 0xAC}, "U+20AC \u20ac"},
      {{0xF0, 0x9F, 0x98, 0x80}, "U+1F600 \U0001F600"},
      {{0x0A}, "U+000A"},         // a control character: no glyph
      {{0xA9}, "\u2014"},         // a continuation byte starts nothing
      {{0xFF, 0x41}, "\u2014"},   // never in UTF-8
      {{0xC0, 0x80}, "\u2014"},   // overlong NUL
      {{0xED, 0xA0, 0x80}, "\u2014"},  // a surrogate
      {{0xC3}, "\u2014"},         // cut short by the listing's end
      {{0xC3, 0x41}, "\u2014"},   // not followed by a continuation byte
  };
  // Only the character that starts at the first byte is read, so a valid lead ignores what follows
  // it ({0x41, 0xC3} gives A). A broken start or sequence gives the dash.
  for (const Case& c : cases) EXPECT_EQ(Values(c.bytes)["UTF-8"], c.text) << c.text;
}

TEST(ByteValues, NothingListedShowsDashesEverywhere) {
  const std::vector<uint8_t> none = {0x41};
  // The pointer is valid, but an available count of 0 lists none of its bytes, so even the
  // one-byte readings must be dashes.
  const auto all = ByteValuesAt(none.data(), 0);
  // This fixes how many readings there are. Adding or dropping one breaks this check.
  ASSERT_EQ(all.size(), 22u);
  for (const ByteValue& v : all) EXPECT_EQ(v.text, kDash) << v.name;
  // One byte: the byte's own values, dashes from 2 bytes on.
  auto one = Values({0x80});
  // 0x80 taken as a signed byte is -128, the lowest int8.
  EXPECT_EQ(one["int8"], "-128");
  EXPECT_EQ(one["int16 little-endian"], kDash);
}

}  // namespace
}  // namespace ov
