// How a file reads: UTF-8 when it is valid UTF-8, or when its valid
// multi-byte characters are at least as many as its invalid bytes (a UTF-8
// file with a stray byte; Windows-1252 text almost never holds a valid
// multi-byte sequence, which needs a letter such as Ã or Â followed by a
// symbol from 0x80-0xBF), else Windows-1252; and whether its lines end in
// CR LF. The first 64 KiB decide for the first screen; the background pass
// over the whole file decides in the end. The user may choose either
// encoding instead.
#pragma once

#include <cstddef>
#include <cstdint>

#include "document/line_scan.h"
#include "listing/encoding.h"

namespace ov {

struct HeadGuess {
  ListingEncoding encoding = ListingEncoding::Utf8;
  int crlf = -1;  // the first line end, when within the head: CR LF (1), LF (0)
  int64_t invalid = 0;  // bytes of the head that are no valid UTF-8
};

// The rule above, from the counts of a UTF-8 validator.
bool ReadsAsUtf8(int64_t multibyte, int64_t invalid);

HeadGuess GuessFromHead(const char* head, std::size_t n);

// What the head and the pass so far say.
ListingEncoding EncodingOf(const HeadGuess& head, const LineScan::State& scan);
bool CrLfOf(const HeadGuess& head, const LineScan::State& scan);

}  // namespace ov
