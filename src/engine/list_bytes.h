// Writing a listing of bytes already in memory: the header, then every
// segment, with the writing progress. The Process command uses it after
// reading its input file; octaview-list uses it for standard input.
#pragma once

#include <cstdint>
#include <string>

#include "engine/interfaces.h"
#include "listing/listing.h"
#include "listing/listing_output.h"

namespace ov {

// Writes the listing of the first `n` bytes of `bytes` to `listing` in
// `encoding`, naming the input `inputName` and its size `totalText` in the
// header. The progress
// range becomes 0 to the segment count, its status "Writing S Segments...",
// and the position k while segment k is written. The listing is not closed.
void ListBytes(const uint8_t* bytes, int64_t n, const std::string& totalText,
               const std::string& inputName, ListingOutput& listing, ProgressSink& progress,
               ListingEncoding encoding = ListingEncoding::Utf8);

}  // namespace ov
