#pragma once

#include <cstdint>
#include <string>

namespace ov {

// Text to a signed 32-bit number, as the user types it: leading blanks, then
// decimal digits after at most one sign, or up to eight hexadecimal digits
// after "$", "x", "X", "0x" or "0X". Nothing may follow. Anything else raises
// EConvertError naming the text.
int32_t StrToInt(const std::string& text);

}  // namespace ov
