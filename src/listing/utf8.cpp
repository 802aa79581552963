/*
 * Decodes, encodes and checks UTF-8 that is limited to shortest forms, no surrogates and nothing
 * above U+10FFFF. LeadOf holds these limits for both checkers. DecodeUtf8 reads one character from
 * a buffer. Utf8Validator::Take checks a stream one byte at a time, keeping its unfinished
 * character between calls. IsValidUtf8 feeds a whole buffer through a validator.
 */
#include "listing/utf8.h"

namespace ov {

namespace {

// The sequence a lead byte starts: its length (0: none) and the range its
// second byte must fall in, which rules out overlong forms, surrogates and
// values above U+10FFFF.
struct Lead {
  int length;
  unsigned char lo;
  unsigned char hi;
};

Lead LeadOf(unsigned char b) {
  if (b < 0x80) return {1, 0, 0};
  if (b >= 0xC2 && b <= 0xDF) return {2, 0x80, 0xBF};
  if (b == 0xE0) return {3, 0xA0, 0xBF};
  if (b == 0xED) return {3, 0x80, 0x9F};
  if (b >= 0xE1 && b <= 0xEF) return {3, 0x80, 0xBF};
  if (b == 0xF0) return {4, 0x90, 0xBF};
  if (b >= 0xF1 && b <= 0xF3) return {4, 0x80, 0xBF};
  if (b == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

}  // namespace

Utf8Char DecodeUtf8(const unsigned char* bytes, std::size_t available) {
  Utf8Char c;
  if (available == 0) return c;
  const Lead lead = LeadOf(bytes[0]);
  if (lead.length == 0) return c;
  if (lead.length == 1) return {bytes[0], 1, false};
  // The mask keeps the lead byte's payload bits (0x1F, 0x0F or 0x07). For example, C3 A9 gives
  // (0x03 << 6) | 0x29 = U+00E9.
  char32_t code = bytes[0] & (0x7F >> lead.length);
  for (int k = 1; k < lead.length; ++k) {
    // A sequence that runs past `available` is marked incomplete rather than rejected.
    if (static_cast<std::size_t>(k) >= available) {
      c.incomplete = true;
      return c;
    }
    const unsigned char b = bytes[k];
    // Only the second byte gets LeadOf's narrowed range. Every later byte may be any continuation
    // byte from 0x80 to 0xBF.
    const unsigned char lo = k == 1 ? lead.lo : 0x80;
    const unsigned char hi = k == 1 ? lead.hi : 0xBF;
    if (b < lo || b > hi) return c;
    code = (code << 6) | (b & 0x3F);
  }
  return {code, lead.length, false};
}

void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    // For example, U+20AC is written as E2 82 AC.
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

bool Utf8Validator::Take(unsigned char b) {
  if (need_ > 0) {
    if (b >= lo_ && b <= hi_) {
      --need_;
      ++got_;
      if (need_ == 0) ++multibyte_;
      lo_ = 0x80;
      hi_ = 0xBF;
      return false;
    }
    // The character broke off: this byte is looked at afresh.
    valid_ = false;
    // For example, E2 82 followed by 'A' adds 2 to invalid_ and 1 to broken_. The 'A' is then read
    // as a character of its own.
    invalid_ += got_;
    broken_ += got_ - 1;
    need_ = 0;
    lo_ = 0x80;
    hi_ = 0xBF;
  }
  const Lead lead = LeadOf(b);
  if (lead.length == 0) {
    valid_ = false;
    ++invalid_;
  } else if (lead.length > 1) {
    need_ = lead.length - 1;
    got_ = 1;
    lo_ = lead.lo;
    hi_ = lead.hi;
  }
  return true;
}

bool IsValidUtf8(const char* bytes, std::size_t n) {
  Utf8Validator check;
  for (std::size_t i = 0; i < n; ++i) {
    check.Take(static_cast<unsigned char>(bytes[i]));
    if (!check.Valid()) return false;
  }
  // The text may end partway through a character even when each byte so far passed.
  return check.Complete();
}

}  // namespace ov
