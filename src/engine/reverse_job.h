// Turning a listing back into bytes (octaview-list --reverse, and the
// Notepad's writing of a listing's bytes): the listing is read whole first,
// its bytes kept in a temporary file, so that a damaged listing or a cell
// that disagrees writes nothing at all.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "engine/interfaces.h"

namespace ov {

// Where the bytes go in the output file.
enum class BytesPlacement {
  // Where the listing says they start: a listing made past the file's
  // start ("from byte K") patches them in at offset K-1, the rest of the
  // file kept; any other replaces the file's contents with them.
  kAsListed,
  // The file's contents become the bytes alone.
  kReplace,
  // At the listing's start, the rest of the file kept (offset 0 for a
  // listing from the file's first byte).
  kPatch,
};

// Hands out the listing's text: fills `into` with up to `n` bytes and says
// how many; 0 at its end. Raises when the text cannot be read.
using ListingText = std::function<std::size_t(char* into, std::size_t n)>;

struct BytesOutput {
  std::string path;  // created when missing; its contents, owner, mode, links and attributes kept
  bool toStandardOutput = false;  // the bytes alone, whatever the placement
  BytesPlacement placement = BytesPlacement::kAsListed;
};

struct WrittenBytes {
  int64_t firstByte = 1;  // the listing's first byte number, as its header says
  int64_t count = 0;      // bytes written
  int64_t offset = 0;     // where in the output they went
};

// Reads the listing through `text` (ListingReader: the HEX rows, checked
// against RAW and ASC unless `hexAsItIs`), then writes its bytes to `out`.
// Raises DamagedListing or DisagreeingCell with nothing written, and
// EInOutError when a file fails. `sameFileAsListing` (>= 0) is the listing's
// open descriptor: writing the bytes over it is refused with code 32.
// Progress: "Reading Listing" with the listing's bytes read (of
// `textBytes`, or unknown when < 0), then "Writing Bytes".
WrittenBytes WriteListingBytes(const ListingText& text, int64_t textBytes, const BytesOutput& out, bool hexAsItIs,
                               ProgressSink& progress, int sameFileAsListing = -1);

struct ReverseJob {
  // The listing: a file, or standard input read to its end.
  std::string listingPath;
  bool fromStandardInput = false;
  std::string shownListingName;  // for messages
  BytesOutput output;
  bool hexAsItIs = false;
};

// Opens the listing without blocking (a regular file only) and runs
// WriteListingBytes on it.
WrittenBytes RunReverseJob(const ReverseJob& job, ProgressSink& progress);

}  // namespace ov
