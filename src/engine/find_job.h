// Looking for bytes in a file and listing where they are (octaview-list
// --find): the segments of INPUT that hold a match, in a listing of their
// own (listing/find_listing.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/interfaces.h"
#include "engine/segments_listing.h"
#include "listing/listing.h"

namespace ov {

struct FindJob : SegmentsJob {
  std::vector<uint8_t> pattern;  // not empty
};

struct Search {
  int64_t searched = 0;
  // Matches as grep -o reports them: from the start, each one found from
  // the end of the one before, so that they never overlap ("AAAA" holds
  // "AA" twice).
  int64_t matches = 0;
  int64_t firstMatch = 0;  // its first byte's number, from 1; 0 when none
};

// Opens the file, then the listing (refusing the file as it), reads the
// file twice, block by block: once to count the matches for the header,
// once to list the segments that hold them. Memory is a block and the
// pattern whatever the file's size. Progress: "Searching File" over the
// bytes, then "Writing S Segments...". Failures raise ov::Exception
// subclasses with every file closed and a listing file emptied; so does a
// file that changes between the two readings.
Search RunFindJob(const FindJob& job, ProgressSink& progress);

}  // namespace ov
