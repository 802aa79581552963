// UTF-8 as the whole program reads it, strictly: no overlong forms, no
// surrogates, nothing above U+10FFFF. The listing's cells, reading a listing
// back, the values panel, byte search and the Notepad's text all decode here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ov {

inline bool IsUtf8Continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// The character at the front of `bytes`. `length` is 0 when the bytes do not
// start a valid sequence; then `incomplete` says whether the `available`
// bytes are a valid beginning that more bytes could finish.
struct Utf8Char {
  char32_t code = 0;
  int length = 0;
  bool incomplete = false;
};
Utf8Char DecodeUtf8(const unsigned char* bytes, std::size_t available);
inline Utf8Char DecodeUtf8(const char* bytes, std::size_t available) {
  return DecodeUtf8(reinterpret_cast<const unsigned char*>(bytes), available);
}

// Appends `c` (a scalar value) in UTF-8.
void AppendUtf8(std::string& out, char32_t c);

// Validity byte by byte, across any split of the input: for a text read in
// blocks.
class Utf8Validator {
 public:
  // True when `b` starts a character, or is one (a byte that can be no part
  // of a valid sequence counts as one).
  bool Take(unsigned char b);
  // Nothing invalid so far.
  bool Valid() const { return valid_; }
  // Valid so far and not inside a character: the text may end here.
  bool Complete() const { return valid_ && need_ == 0; }
  // Inside a character, waiting for continuation bytes.
  bool Inside() const { return need_ > 0; }
  // Bytes that are no part of a valid sequence so far (as DecodeUtf8 read
  // byte by byte sees them: a broken sequence is that many bad bytes), and
  // the valid sequences of two bytes or more. The bytes of a character cut
  // off by the end of the input count once the caller adds Pending().
  int64_t Invalid() const { return invalid_; }
  int64_t Multibyte() const { return multibyte_; }
  int Pending() const { return need_ > 0 ? got_ : 0; }
  // Bytes of broken sequences that Take did not count as characters: read
  // byte by byte, each is one.
  int64_t Broken() const { return broken_; }

 private:
  int need_ = 0;
  int got_ = 0;  // bytes of the character being read
  int64_t invalid_ = 0;
  int64_t multibyte_ = 0;
  int64_t broken_ = 0;
  unsigned char lo_ = 0x80;
  unsigned char hi_ = 0xBF;
  bool valid_ = true;
};

// Whether all of `bytes` is valid UTF-8.
bool IsValidUtf8(const char* bytes, std::size_t n);

}  // namespace ov
