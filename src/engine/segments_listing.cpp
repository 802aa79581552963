#include "engine/segments_listing.h"

#include <algorithm>

#include "engine/writer_listing.h"
#include "platform/errors.h"

namespace ov {

std::unique_ptr<BufferedWriter> OpenSegmentsListing(const SegmentsJob& job,
                                                    std::initializer_list<const InputFile*> read) {
  if (job.toStandardOutput) return StandardOutputFile();
  // No file read may be emptied as the listing.
  for (const InputFile* file : read) {
    if (NamesSameFile(file->Fd(), job.listingPath)) throw EInOutError(32, 0, job.listingPath);
  }
  return CreateOutputFile(job.listingPath);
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
      if (!(read(&text) == counted)) throw Exception(changed);
    }
    listing.Close();
    progress.SetStatus("Complete");
  } catch (...) {
    listing.Discard();
    throw;
  }
}

}  // namespace ov
