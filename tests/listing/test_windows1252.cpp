// The Windows-1252 code page both the listing and the Notepad read bytes by.
#include <gtest/gtest.h>

#include <cstdint>

#include "listing/windows1252.h"

namespace ov {
namespace {

// Written out from the code page, not taken from the table under test.
TEST(Windows1252, CharactersOfBytes) {
  const struct {
    int byte;
    char32_t c;  // 0: undefined
  } cases[] = {
      {0x00, 0},      {0x41, U'A'},   {0x7F, 0x7F},   {0x80, 0x20AC}, {0x81, 0},      {0x82, 0x201A},
      {0x8A, 0x0160}, {0x8C, 0x0152}, {0x8D, 0},      {0x8E, 0x017D}, {0x8F, 0},      {0x90, 0},
      {0x91, 0x2018}, {0x96, 0x2013}, {0x99, 0x2122}, {0x9C, 0x0153}, {0x9D, 0},      {0x9E, 0x017E},
      {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xAD, 0x00AD}, {0xE9, 0x00E9}, {0xFF, 0x00FF},
  };
  for (const auto& c : cases) EXPECT_EQ(Windows1252Char(static_cast<uint8_t>(c.byte)), c.c) << c.byte;
}

TEST(Windows1252, BytesOfCharacters) {
  const struct {
    char32_t c;
    int byte;  // -1: none
  } cases[] = {
      {0, 0x00},       {U'A', 0x41},     {0x7F, 0x7F},   {0x20AC, 0x80}, {0x0178, 0x9F}, {0x2122, 0x99},
      {0x00A0, 0xA0},  {0x00E9, 0xE9},   {0x00FF, 0xFF},
      // C1 controls, the undefined bytes' numbers included, have no byte;
      // nor have characters past Latin-1 outside the table.
      {0x0080, -1},    {0x0081, -1},     {0x009D, -1},   {0x009F, -1},   {0x0100, -1},   {0x03A9, -1},
      {0xFFFD, -1},    {0x1F600, -1},    {0x120AC, -1},
  };
  for (const auto& c : cases) EXPECT_EQ(Windows1252Byte(c.c), c.byte) << std::hex << uint32_t{c.c};
}

// Every byte with a character comes back from it, so no two bytes share one;
// the bytes without are exactly the five undefined ones.
TEST(Windows1252, EveryByteRoundTrips) {
  int undefined = 0;
  for (int v = 0; v < 256; ++v) {
    const char32_t c = Windows1252Char(static_cast<uint8_t>(v));
    if (c == 0 && v != 0) {
      ++undefined;
      EXPECT_TRUE(v == 0x81 || v == 0x8D || v == 0x8F || v == 0x90 || v == 0x9D) << v;
      continue;
    }
    EXPECT_EQ(Windows1252Byte(c), v) << v;
  }
  EXPECT_EQ(undefined, 5);
}

}  // namespace
}  // namespace ov
