// How a file reads: UTF-8 when all of it is valid UTF-8, else Windows-1252;
// and whether its lines end in CR LF. The first 64 KiB decide for the first
// screen; the background pass over the whole file decides in the end.
#pragma once

#include <cstddef>

#include "document/line_scan.h"
#include "listing/encoding.h"

namespace ov {

struct HeadGuess {
  ListingEncoding encoding = ListingEncoding::Utf8;
  int crlf = -1;  // the first line end, when within the head: CR LF (1), LF (0)
};

HeadGuess GuessFromHead(const char* head, std::size_t n);

// What the head and the pass so far say.
ListingEncoding EncodingOf(const HeadGuess& head, const LineScan::State& scan);
bool CrLfOf(const HeadGuess& head, const LineScan::State& scan);

}  // namespace ov
