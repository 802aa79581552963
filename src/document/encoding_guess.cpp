#include "document/encoding_guess.h"

#include <cstring>

#include "listing/utf8.h"

namespace ov {

HeadGuess GuessFromHead(const char* head, std::size_t n) {
  HeadGuess guess;
  Utf8Validator check;
  for (std::size_t i = 0; i < n; ++i) check.Take(static_cast<unsigned char>(head[i]));
  // A character cut by the head's end may be finished after it.
  guess.invalid = check.Invalid();
  if (!ReadsAsUtf8(check.Multibyte(), check.Invalid())) guess.encoding = ListingEncoding::Windows1252;
  const void* lf = n > 0 ? std::memchr(head, '\n', n) : nullptr;
  if (lf) guess.crlf = lf != head && static_cast<const char*>(lf)[-1] == '\r' ? 1 : 0;
  return guess;
}

bool ReadsAsUtf8(int64_t multibyte, int64_t invalid) { return invalid == 0 || multibyte >= invalid; }

ListingEncoding EncodingOf(const HeadGuess& head, const LineScan::State& scan) {
  const ListingEncoding sofar =
      ReadsAsUtf8(scan.multibyte, scan.invalid) ? ListingEncoding::Utf8 : ListingEncoding::Windows1252;
  if (scan.ended) return sofar;
  // Until the pass is past the head, the head decides; then what it found.
  return scan.scanned < (64 << 10) ? head.encoding : sofar;
}

bool CrLfOf(const HeadGuess& head, const LineScan::State& scan) {
  if (head.crlf >= 0) return head.crlf == 1;
  return scan.crlf == 1;
}

}  // namespace ov
