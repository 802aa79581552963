/*
 * Serves the two-reading segment listings. The listing is opened only after the files it reads, so
 * it can be checked against each of them. Unsized files are copied so they can be read twice.
 * WriteSegmentsListing runs a counting reading, then the header, then a listing reading that must
 * agree with the first.
 */
#include "engine/segments_listing.h"

#include <algorithm>
#include <limits>

#include "engine/writer_listing.h"
#include "platform/errors.h"

namespace ov {

std::unique_ptr<BufferedWriter> OpenSegmentsListing(const SegmentsJob& job, std::initializer_list<ReadFile> read) {
  if (job.toStandardOutput) {
    for (const ReadFile& r : read) RefuseStandardOutputAsInput(r.file->Fd(), *r.shownName);
    return StandardOutputFile();
  }
  if (std::unique_ptr<BufferedWriter> nothing = NullDeviceOutput(job.listingPath)) return nothing;
  // No file read may be emptied as the listing.
  for (const ReadFile& r : read) {
    // Code 32 is the same code WriteListingBytes raises for output that names its own input.
    if (NamesSameFile(r.file->Fd(), job.listingPath)) throw EInOutError(32, 0, job.listingPath);
  }
  return CreateOutputFile(job.listingPath);
}

void CopyUnsizedFiles(const SegmentsJob& job, std::initializer_list<InputFile*> files) {
  // A negative skip counts as 0: skip 100 with limit 50 copies up to offset 150.
  const int64_t skip = std::max<int64_t>(job.skip, 0);
  // The part ends at skip + limit, or nowhere when that sum passes the largest offset.
  const int64_t upTo =
      job.limit && *job.limit <= std::numeric_limits<int64_t>::max() - skip ? skip + *job.limit : int64_t{-1};
  for (InputFile* file : files) {
    if (file->SizeIsUnknown()) file->CopyToTemporaryFile(upTo);
  }
}

void WriteSegmentsListing(BufferedWriter& listing, ProgressSink& progress, const char* reading, int64_t bytes,
                          const std::function<SegmentsFound(ListingOutput* text)>& read,
                          const std::function<void(ListingOutput& text)>& head, const char* changed) {
  try {
    progress.SetMin(0);
    progress.SetMax(std::max<int64_t>(bytes, 1));
    progress.SetStatus(reading);
    progress.Repaint();
    const SegmentsFound counted = read(nullptr);
    WriterListing text(listing);
    head(text);
    if (counted.segments > 0) {
      progress.SetPosition(0);
      progress.SetMax(counted.segments);
      progress.SetStatus("Writing " + std::to_string(counted.segments) + " Segments...");
      progress.Repaint();
      // Different segments or counts on the second reading mean the files changed between the two
      // readings.
      if (!(read(&text) == counted)) throw Exception(changed);
    }
    listing.Close();
    progress.SetStatus("Complete");
  } catch (...) {
    // Every failure, the changed-files one included, discards the part-written listing.
    listing.Discard();
    throw;
  }
}

}  // namespace ov
