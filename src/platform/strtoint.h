#pragma once

#include <cstdint>
#include <string>

namespace ov {

// Text to a signed 32-bit number, as the user types it: leading blanks, then
// decimal digits after at most one sign, or up to eight hexadecimal digits
// after "$", "x", "X", "0x" or "0X". Nothing may follow. Anything else raises
// EConvertError naming the text.
int32_t StrToInt(const std::string& text);

// The value of one hexadecimal digit (either case); -1 for anything else.
int HexDigit(char c);

// A count of bytes in the same words as StrToInt, optionally followed by a
// unit: k or K (1024), m or M (1024^2), g or G (1024^3). Hexadecimal counts
// are unsigned here ($FFFFFFFF is 4294967295). The result may be zero or
// negative; the caller says which counts it takes.
struct SizeText {
  enum class Reading { Count, NotANumber, TooLarge };
  Reading reading = Reading::NotANumber;
  int64_t count = 0;  // for Count: the number times its unit
};
SizeText ReadSizeText(const std::string& text);

}  // namespace ov
