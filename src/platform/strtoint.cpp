/*
 * Reads typed numbers in one grammar. Scan skips leading spaces, takes a hex prefix or a sign,
 * then digits of that base, and notes the magnitude, the digit count and any pass beyond 2^64 - 1.
 * StrToInt narrows that reading to 32 bits, or throws. ReadCount first strips one unit letter and
 * reports a 64-bit count, or why there is none.
 */
#include "platform/strtoint.h"

#include <limits>

#include "platform/errors.h"

namespace ov {

namespace {

// A typed number as written: its magnitude, sign and base. `overflow` says
// the digits went past 2^64 - 1; `magnitude` is then meaningless.
struct Scanned {
  bool number = false;
  bool hex = false;
  bool negative = false;
  bool overflow = false;
  std::size_t digits = 0;
  uint64_t magnitude = 0;
};

// The one grammar of typed numbers.
Scanned Scan(const std::string& text) {
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n && text[i] == ' ') ++i;

  Scanned s;
  uint64_t base = 10;
  // A hex prefix and a sign exclude each other, so "-$10" and "$-1" both stop at a non-digit and
  // are no number.
  if (i < n && (text[i] == '$' || text[i] == 'x' || text[i] == 'X')) {
    i += 1;
    s.hex = true;
  } else if (i + 1 < n && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    i += 2;
    s.hex = true;
  } else if (i < n && (text[i] == '+' || text[i] == '-')) {
    s.negative = text[i] == '-';
    ++i;
  }
  if (s.hex) base = 16;
  // Only blanks, or a bare prefix or sign, leaves `number` false.
  if (i == n) return s;
  for (; i < n; ++i) {
    const int d = HexDigit(text[i]);
    // Trailing blanks also reject the text: "12 " is no number.
    if (d < 0 || static_cast<uint64_t>(d) >= base) return s;
    const auto digit = static_cast<uint64_t>(d);
    // Checked before multiplying: a magnitude of 1844674407370955161 takes a final 5 (giving 2^64
    // - 1), while a final 6 sets overflow.
    if (s.magnitude > (std::numeric_limits<uint64_t>::max() - digit) / base) s.overflow = true;
    s.magnitude = s.magnitude * base + digit;
    ++s.digits;
  }
  s.number = true;
  return s;
}

}  // namespace

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

int32_t StrToInt(const std::string& text) {
  const Scanned s = Scan(text);
  if (!s.number || s.overflow) throw EConvertError(text);
  if (s.hex) {
    // Eight digits cover the whole 32-bit pattern; $FFFFFFFF is -1.
    if (s.digits > 8) throw EConvertError(text);
    // Leading zeros count as digits, so "$000000001" fails.
    return static_cast<int32_t>(static_cast<uint32_t>(s.magnitude));
  }
  // A negative decimal may reach 2^31, so "-2147483648" fits; negating through int64_t keeps that
  // in range.
  const uint64_t most = s.negative ? uint64_t{1} << 31 : uint64_t{INT32_MAX};
  if (s.magnitude > most) throw EConvertError(text);
  return s.negative ? static_cast<int32_t>(-static_cast<int64_t>(s.magnitude)) : static_cast<int32_t>(s.magnitude);
}

CountText ReadCount(const std::string& text) {
  std::string number = text;
  uint64_t unit = 1;
  if (!number.empty()) {
    switch (number.back()) {
      case 'k': case 'K': unit = uint64_t{1} << 10; break;
      case 'm': case 'M': unit = uint64_t{1} << 20; break;
      case 'g': case 'G': unit = uint64_t{1} << 30; break;
      default: break;
    }
    // Only one unit letter is stripped: "10kk" leaves "10k", which Scan rejects.
    if (unit != 1) number.pop_back();
  }
  const Scanned s = Scan(number);
  CountText r;
  if (!s.number) return r;
  // "-0" is a count of zero; any other minus sign reads as Negative, even on a number too large.
  if (s.negative && (s.overflow || s.magnitude != 0)) {
    r.reading = CountText::Reading::Negative;
    return r;
  }
  constexpr auto kMost = static_cast<uint64_t>(std::numeric_limits<int64_t>::max());
  // Dividing the limit by the unit keeps the product from wrapping: with g the largest count is
  // 8589934591g.
  if (s.overflow || s.magnitude > kMost / unit) {
    r.reading = CountText::Reading::TooLarge;
    return r;
  }
  r.reading = CountText::Reading::Count;
  r.count = static_cast<int64_t>(s.magnitude * unit);
  return r;
}

}  // namespace ov
