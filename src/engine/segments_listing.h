// What --compare and --find share: a listing of only the segments of a
// file's part that hold something (a difference, a match), written in two
// readings of the files, one to count for the header and one to list.
#pragma once

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

#include "engine/interfaces.h"
#include "listing/listing.h"
#include "listing/listing_output.h"
#include "platform/buffered_writer.h"
#include "platform/fileio.h"

namespace ov {

struct SegmentsJob {
  // Read from its start, or from `skip`; measured first.
  std::string inputPath;
  // The listing: a file, created or emptied, or standard output.
  std::string listingPath;
  bool toStandardOutput = false;
  int64_t skip = 0;
  // At most this many bytes are read; none: the rest of the file.
  std::optional<int64_t> limit;
  std::string shownName;  // the file as the header names it
  ListingEncoding encoding = ListingEncoding::Utf8;
};

// A file the job reads, and its name as messages give it.
struct ReadFile {
  const InputFile* file;
  const std::string* shownName;
};

// The job's listing, once the files it reads (`read`) are open: standard
// output (refused when it is appended to one of them, `>> INPUT`), the null
// device, or its file, created or emptied, which may be none of them.
std::unique_ptr<BufferedWriter> OpenSegmentsListing(const SegmentsJob& job, std::initializer_list<ReadFile> read);

// A file of /proc or sysfs states no true size, and the segments read each
// file twice: such a file is read once to its end, as cmp reads it, into a
// temporary copy (no further than the job's part).
void CopyUnsizedFiles(const SegmentsJob& job, std::initializer_list<InputFile*> files);

// What one reading of the files found: the segments that hold something,
// and how many things (differing bytes, matches).
struct SegmentsFound {
  int64_t segments = 0;
  int64_t count = 0;
  bool operator==(const SegmentsFound& o) const { return segments == o.segments && count == o.count; }
};

// Writes the listing: `read` reads the files a first time without a listing
// (the progress `reading` over `bytes`), `head` writes the header from what
// it found; when there are segments, `read` reads them again and writes
// them to the listing ("Writing S Segments..."), and must find the same
// again, or the files changed (`changed` is raised). Then closes the
// listing; a failure discards it.
void WriteSegmentsListing(BufferedWriter& listing, ProgressSink& progress, const char* reading, int64_t bytes,
                          const std::function<SegmentsFound(ListingOutput* text)>& read,
                          const std::function<void(ListingOutput& text)>& head, const char* changed);

}  // namespace ov
