#include "document/encoding_guess.h"

#include <cstring>

#include "listing/utf8.h"

namespace ov {

HeadGuess GuessFromHead(const char* head, std::size_t n) {
  HeadGuess guess;
  Utf8Validator check;
  for (std::size_t i = 0; i < n; ++i) check.Take(static_cast<unsigned char>(head[i]));
  // A character cut by the head's end may be finished after it.
  if (!check.Valid()) guess.encoding = ListingEncoding::Windows1252;
  const void* lf = n > 0 ? std::memchr(head, '\n', n) : nullptr;
  if (lf) guess.crlf = lf != head && static_cast<const char*>(lf)[-1] == '\r' ? 1 : 0;
  return guess;
}

ListingEncoding EncodingOf(const HeadGuess& head, const LineScan::State& scan) {
  if (!scan.utf8) return ListingEncoding::Windows1252;
  return scan.ended ? ListingEncoding::Utf8 : head.encoding;
}

bool CrLfOf(const HeadGuess& head, const LineScan::State& scan) {
  if (head.crlf >= 0) return head.crlf == 1;
  return scan.crlf == 1;
}

}  // namespace ov
