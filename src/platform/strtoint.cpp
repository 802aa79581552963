#include "platform/strtoint.h"

#include "platform/errors.h"

namespace ov {

namespace {

// The one grammar of typed numbers. `value` is a decimal number within
// -2147483648..2147483648, or a hexadecimal one within 0..FFFFFFFF.
enum class Scan { Number, NotANumber, TooLarge };
Scan ScanInt(const std::string& text, int64_t& value, bool& hex) {
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n && text[i] == ' ') ++i;

  std::size_t hexStart = std::string::npos;
  if (i < n && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
    hexStart = i + 1;
  } else if (i + 1 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    hexStart = i + 2;
  }

  value = 0;
  hex = hexStart != std::string::npos;
  if (hex) {
    if (hexStart == n) return Scan::NotANumber;
    for (std::size_t j = hexStart; j < n; ++j) {
      const int d = HexDigit(text[j]);
      if (d < 0) return Scan::NotANumber;
      value = (value << 4 | d) & 0xFFFFFFFF;
    }
    // Eight hex digits cover the whole 32-bit pattern.
    return n - hexStart > 8 ? Scan::TooLarge : Scan::Number;
  }

  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) {
    negative = text[i] == '-';
    ++i;
  }
  if (i == n) return Scan::NotANumber;
  bool tooLarge = false;
  for (; i < n; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return Scan::NotANumber;
    value = value * 10 + (c - '0');
    if (value > int64_t{2147483648}) {
      tooLarge = true;
      value = int64_t{2147483648};
    }
  }
  if (negative) value = -value;
  return tooLarge ? Scan::TooLarge : Scan::Number;
}

}  // namespace

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

int32_t StrToInt(const std::string& text) {
  int64_t value = 0;
  bool hex = false;
  if (ScanInt(text, value, hex) != Scan::Number) throw EConvertError(text);
  // $FFFFFFFF is -1.
  if (hex) return static_cast<int32_t>(static_cast<uint32_t>(value));
  if (value > INT32_MAX) throw EConvertError(text);
  return static_cast<int32_t>(value);
}

SizeText ReadSizeText(const std::string& text) {
  std::string number = text;
  int64_t unit = 1;
  if (!number.empty()) {
    switch (number.back()) {
      case 'k': case 'K': unit = int64_t{1} << 10; break;
      case 'm': case 'M': unit = int64_t{1} << 20; break;
      case 'g': case 'G': unit = int64_t{1} << 30; break;
      default: break;
    }
    if (unit != 1) number.pop_back();
  }
  SizeText r;
  int64_t value = 0;
  bool hex = false;
  switch (ScanInt(number, value, hex)) {
    case Scan::NotANumber: r.reading = SizeText::Reading::NotANumber; break;
    case Scan::TooLarge: r.reading = SizeText::Reading::TooLarge; break;
    case Scan::Number:
      // At most 2^32 times 2^30: no overflow.
      r.reading = SizeText::Reading::Count;
      r.count = value * unit;
      break;
  }
  return r;
}

}  // namespace ov
