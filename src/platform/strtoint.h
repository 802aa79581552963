#pragma once

#include <cstdint>
#include <string>

namespace ov {

// The one reader of typed numbers. Both readings below take the same words:
// leading blanks, then decimal digits after at most one sign, or hexadecimal
// digits after "$", "x", "X", "0x" or "0X". Nothing may follow.

// A signed 32-bit number, as the window's size field takes it: a decimal
// within -2147483648..2147483647, or up to eight hexadecimal digits, which
// are the 32-bit pattern ($FFFFFFFF is -1). Anything else raises
// EConvertError naming the text.
int32_t StrToInt(const std::string& text);

// The value of one hexadecimal digit (either case); -1 for anything else.
int HexDigit(char c);

// An offset or a count of bytes, 64 bits wide: a number in the words above
// (hexadecimal up to 16 digits, never negative), optionally followed by a
// unit: k or K (1024), m or M (1024^2), g or G (1024^3). A count whose value
// or whose product with its unit is beyond 2^63 - 1 is TooLarge, never
// wrapped; one written with a minus sign, other than -0, is Negative.
struct CountText {
  enum class Reading { Count, NotANumber, Negative, TooLarge };
  Reading reading = Reading::NotANumber;
  int64_t count = 0;  // for Count: the number times its unit, from 0
};
CountText ReadCount(const std::string& text);

}  // namespace ov
