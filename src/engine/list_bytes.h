// Writing a listing: the header, then every segment, with the writing
// progress. The bytes come in blocks, so that a listing of any length needs
// one block of memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/interfaces.h"
#include "listing/listing.h"
#include "listing/listing_output.h"

namespace ov {

// Bytes listed from one block: 1 MiB rounded down to whole segments, so that
// every block but the last holds whole segments.
constexpr std::size_t kListBlockBytes = ((std::size_t{1} << 20) / 50) * 50;

// What header line 1 says of the input.
struct ListingHead {
  std::string inputName;
  std::string totalText;  // the input's size
  int64_t skipped = 0;    // bytes before the first listed one
  bool skipAsked = false;  // a skip was asked for, even if none could be made
  ListingEncoding encoding = ListingEncoding::Utf8;
};

// Refills the block with the next `n` listed bytes; raises when they cannot
// be had.
using ReadBlock = std::function<void(std::size_t n)>;

// Writes the listing of `n` bytes to `listing` in `head.encoding`. `block` (of `blockBytes`, a
// whole number of segments) already holds the first min(n, blockBytes) of
// them; `readMore` refills it with the following ones as the listing goes.
// The progress range becomes 0 to the segment count, its status
// "Writing S Segments...", and the position k while segment k is written.
// The listing is not closed.
void ListBytes(const uint8_t* block, std::size_t blockBytes, const ReadBlock& readMore, int64_t n,
               const ListingHead& head, ListingOutput& listing, ProgressSink& progress);

}  // namespace ov
