/*
 * Turns the up to 8 bytes at one place into the texts of the values panel. ByteValuesAt reads the
 * first byte as decimal, hex, bits and 8-bit integers, builds the wider integers and floats with
 * Unsigned in each byte order, and ends with Utf8CharAt. Format renders each number through a
 * small stack buffer, FloatText finds the fewest digits that read back to the same float, and
 * SignedText sign-extends an n-byte pattern. A value whose bytes run past `available` gets
 * kNoValue instead, so every call returns the same 22 entries in the same order.
 */
#include "listing/byte_values.h"

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

#include "listing/utf8.h"

namespace ov {

const char kNoValue[] = "\u2014";

namespace {

// The n bytes from bytes[0] as one unsigned number, in either byte order.
uint64_t Unsigned(const uint8_t* bytes, int n, bool bigEndian) {
  // Bytes are shifted in most significant first: for 02 80 with n = 2, big-endian gives 0x0280 =
  // 640, and little-endian takes bytes[1] first, giving 0x8002 = 32770.
  uint64_t v = 0;
  for (int i = 0; i < n; ++i) {
    const uint8_t b = bigEndian ? bytes[i] : bytes[n - 1 - i];
    v = v << 8 | b;
  }
  return v;
}

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...) {
  char text[64];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

// Shortest text that reads back as the same value, so that 1 shows as "1"
// and 0.1f as "0.1", not as its 17-digit double.
template <typename Float>
std::string FloatText(Float value) {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
  // 9 significant digits are enough to read back any float, and 17 any double.
  const int most = sizeof(Float) == 4 ? 9 : 17;
  for (int digits = 1; digits <= most; ++digits) {
    const std::string text = Format("%.*g", digits, static_cast<double>(value));
    // The cast back to Float makes a float compare after rounding, so 0.1f stops at one digit,
    // "0.1", although the double read from "0.1" differs from it.
    if (static_cast<Float>(std::strtod(text.c_str(), nullptr)) == value) return text;
  }
  return Format("%.*g", most, static_cast<double>(value));
}

std::string SignedText(uint64_t v, int n) {
  // For n = 1 and v = 0xFF the shift is 56: 0xFF moves to the top byte, reads as a negative
  // int64_t, and shifting back gives -1.
  const int shift = 64 - 8 * n;
  // Sign-extend the n-byte pattern; shifts on the unsigned value avoid
  // undefined behaviour.
  const int64_t s = static_cast<int64_t>(v << shift) >> shift;
  return Format("%" PRId64, s);
}

}  // namespace

std::string Utf8CharAt(const uint8_t* bytes, int available) {
  // With no bytes there is nothing to decode, so DecodeUtf8 is never called with a length of zero.
  if (available < 1) return kNoValue;
  const Utf8Char u = DecodeUtf8(bytes, static_cast<std::size_t>(available));
  if (u.length == 0) return kNoValue;
  const char32_t c = u.code;
  std::string text = Format("U+%04" PRIX32, static_cast<uint32_t>(c));
  // Control characters have no glyph: the code point says it all.
  if (c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0)) {
    text += ' ';
    // The glyph is the input's own bytes, u.length of them, copied unchanged.
    text.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(u.length));
  }
  return text;
}

std::vector<ByteValue> ByteValuesAt(const uint8_t* bytes, int available) {
  // The widest value reads 8 bytes, so more are never looked at; a negative count acts as none.
  if (available > 8) available = 8;
  if (available < 0) available = 0;
  std::vector<ByteValue> values;
  const bool has = available >= 1;
  const uint8_t b = has ? bytes[0] : 0;
  std::string bits;
  // Most significant bit first, then a space after the fourth: 0xA5 gives "1010 0101".
  for (int i = 7; i >= 0; --i) bits += (b >> i & 1) ? '1' : '0';
  bits.insert(4, " ");
  values.push_back({"Decimal", has ? Format("%u", b) : kNoValue});
  values.push_back({"Hex", has ? Format("%02X", b) : kNoValue});
  values.push_back({"Bits", has ? bits : kNoValue});
  values.push_back({"int8", has ? SignedText(b, 1) : kNoValue});
  values.push_back({"uint8", has ? Format("%u", b) : kNoValue});
  for (const int n : {2, 4, 8}) {
    for (const bool big : {false, true}) {
      const char* order = big ? "big-endian" : "little-endian";
      const bool fits = available >= n;
      // Unsigned is called only when all n bytes are there, so nothing past `available` is read.
      const uint64_t v = fits ? Unsigned(bytes, n, big) : 0;
      values.push_back({Format("int%d %s", 8 * n, order), fits ? SignedText(v, n) : kNoValue});
      values.push_back({Format("uint%d %s", 8 * n, order), fits ? Format("%" PRIu64, v) : kNoValue});
    }
  }
  for (const int n : {4, 8}) {
    for (const bool big : {false, true}) {
      const bool fits = available >= n;
      std::string text = kNoValue;
      if (fits && n == 4) {
        const uint32_t v = static_cast<uint32_t>(Unsigned(bytes, 4, big));
        float f;
        // memcpy gives the float the assembled number's bit pattern without breaking aliasing
        // rules.
        std::memcpy(&f, &v, 4);
        text = FloatText(f);
      } else if (fits) {
        const uint64_t v = Unsigned(bytes, 8, big);
        double d;
        std::memcpy(&d, &v, 8);
        text = FloatText(d);
      }
      values.push_back({Format("float%d %s", 8 * n, big ? "big-endian" : "little-endian"), text});
    }
  }
  // Up to 8 bytes are passed, more than the longest UTF-8 sequence needs.
  values.push_back({"UTF-8", Utf8CharAt(bytes, available)});
  return values;
}

}  // namespace ov
