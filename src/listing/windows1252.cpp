#include "listing/windows1252.h"

namespace ov {

namespace {

// The characters of 0x80-0x9F, 0 where there is none; 0x00-0x7F are ASCII
// and 0xA0-0xFF are U+00A0-U+00FF.
const char32_t kWindows1252High[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

}  // namespace

char32_t Windows1252Char(uint8_t v) { return v >= 0x80 && v < 0xA0 ? kWindows1252High[v - 0x80] : v; }

char32_t Windows1252TextChar(uint8_t v) {
  const char32_t c = Windows1252Char(v);
  return c == 0 ? char32_t{v} : c;
}

int Windows1252Byte(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return static_cast<int>(c);
  // 0 marks an undefined byte, never a character: the ASCII test above
  // has already answered for U+0000.
  for (int i = 0; i < 32; ++i) {
    if (kWindows1252High[i] == c) return 0x80 + i;
  }
  return -1;
}

}  // namespace ov
