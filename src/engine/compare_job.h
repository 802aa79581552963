// Comparing two files and listing where they differ (octaview-list
// --compare): the segments of INPUT that differ from OTHER, in a listing
// of their own (listing/compare_listing.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/interfaces.h"
#include "engine/segments_listing.h"
#include "listing/listing.h"

namespace ov {

// INPUT's part, and OTHER's from the same `skip` and of the same `limit`
// (none: the rest of both).
struct CompareJob : SegmentsJob {
  std::string otherPath;
  std::string otherShownName;
};

struct Comparison {
  int64_t compared = 0;        // byte positions compared: the longer file's part
  int64_t differing = 0;       // those that differ, past either end included
  int64_t firstDiffering = 0;  // its byte number from 1; 0 when none differs
};

// Opens both files, then the listing (refusing either file as it), reads
// both twice, block by block: once to count the differences for the header,
// once to list the segments that hold them. Memory is a few blocks whatever
// the files' sizes. Progress: "Comparing Files" over the bytes, then
// "Writing S Segments...". Failures raise ov::Exception subclasses with
// every file closed and a listing file emptied; so does a file that changes
// between the two readings.
Comparison RunCompareJob(const CompareJob& job, ProgressSink& progress);

}  // namespace ov
