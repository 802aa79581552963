// What the bytes at one place of a listing read as: the byte itself (decimal,
// hex, bits, int8, uint8), the 2-, 4- and 8-byte integers and the floats that
// start there in both byte orders, and the UTF-8 character that starts there.
// The values panel of the Notepad shows these texts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ov {

struct ByteValue {
  std::string name;  // "uint32 big-endian"
  std::string text;  // "640"; "—" when it needs bytes past the listed ones
};

// The dash a value shows when the listing ends before its last byte.
extern const char kNoValue[];

// The values of `bytes[0..available)` read from the first byte on; at most
// the first 8 bytes are looked at. With no byte available every value is
// kNoValue. Names come in a fixed order: Decimal, Hex, Bits, int8, uint8,
// then each integer and float little- then big-endian, then UTF-8.
std::vector<ByteValue> ByteValuesAt(const uint8_t* bytes, int available);

// The UTF-8 character that starts at bytes[0]: "U+00E9 é" for C3 A9; kNoValue
// when the bytes are not the start of a valid UTF-8 sequence (a continuation
// byte, an overlong or surrogate form, or one cut short by the listing's end).
std::string Utf8CharAt(const uint8_t* bytes, int available);

}  // namespace ov
