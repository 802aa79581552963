#include "platform/strtoint.h"

#include "platform/errors.h"

namespace ov {

namespace {
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

int32_t StrToInt(const std::string& text) {
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n && text[i] == ' ') ++i;

  std::size_t hexStart = std::string::npos;
  if (i < n && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
    hexStart = i + 1;
  } else if (i + 1 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    hexStart = i + 2;
  }

  if (hexStart != std::string::npos) {
    std::size_t digits = n - hexStart;
    if (digits == 0 || digits > 8) throw EConvertError(text);
    uint32_t value = 0;
    for (std::size_t j = hexStart; j < n; ++j) {
      int d = HexDigit(text[j]);
      if (d < 0) throw EConvertError(text);
      value = (value << 4) | static_cast<uint32_t>(d);
    }
    // Eight hex digits cover the whole 32-bit pattern: $FFFFFFFF is -1.
    return static_cast<int32_t>(value);
  }

  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  if (i == n) throw EConvertError(text);
  int64_t value = 0;
  for (; i < n; ++i) {
    char c = text[i];
    if (c < '0' || c > '9') throw EConvertError(text);
    value = value * 10 + (c - '0');
    if (value > int64_t{2147483648}) throw EConvertError(text);
  }
  if (negative) value = -value;
  if (value > INT32_MAX) throw EConvertError(text);
  return static_cast<int32_t>(value);
}

}  // namespace ov
