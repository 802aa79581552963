// One listing, whoever asks for it: the window's Process command and
// octaview-list both describe what to list as a ListingJob and run it here.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/interfaces.h"
#include "listing/listing.h"

namespace ov {

struct ListingJob {
  // The input: a file (or block device), measured before it is read, or
  // standard input, read as far as the listing needs (see ReadStream).
  std::string inputPath;
  bool fromStandardInput = false;
  // The listing: a file, created or emptied, or standard output.
  std::string listingPath;
  bool toStandardOutput = false;
  // A listing path naming the null device writes there (octaview-list's
  // check that an input reads); otherwise it is refused as any device.
  bool nullDeviceTakesListing = false;
  // The listing starts after this many bytes of the input (none past its
  // end); standard input reads and drops them.
  int64_t skip = 0;
  // At most this many bytes are listed; none means the rest of the input.
  std::optional<int64_t> limit;
  // The input's size as the header states it; none means the size measured
  // (a file) or the count of bytes read (standard input), "at least" that
  // many when it had not ended.
  std::optional<std::string> totalText;
  // The input as the header names it.
  std::string shownName;
  // How bytes 0x80-0xFF and the name are written.
  ListingEncoding encoding = ListingEncoding::Utf8;
};

// Called once both files are open and before a byte is read; it may set
// the limit, or return false to stop the job with both files closed. The
// window reads its typed size at that point, after the listing was emptied.
using CheckOnceOpened = std::function<bool(std::optional<int64_t>& limit)>;

// Opens the input, then the listing (refusing the input as its own
// listing), reads the listed bytes and writes the listing block by block,
// and closes both, reporting each phase to `progress`: reading (the first
// block), then writing. False when `checkOnceOpened` stopped it. Failures
// raise ov::Exception subclasses with both files closed; when the input
// cannot be read to the end, a listing file is left empty, standard output
// holds the part sent before.
bool RunListingJob(const ListingJob& job, ProgressSink& progress, const CheckOnceOpened& checkOnceOpened = {});

}  // namespace ov
