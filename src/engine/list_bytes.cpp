#include "engine/list_bytes.h"

#include "listing/listing.h"

namespace ov {

void ListBytes(const uint8_t* bytes, int64_t n, const std::string& totalText,
               const std::string& inputName, ListingOutput& listing, ProgressSink& progress,
               ListingEncoding encoding) {
  const int64_t segments = SegmentCount(n);
  WriteListingHeader(listing, inputName, n, totalText, encoding);

  progress.SetPosition(0);
  progress.SetMax(segments);
  progress.SetStatus("Writing " + std::to_string(segments) + " Segments...");
  progress.Repaint();
  for (int64_t k = 1; k <= segments; ++k) {
    progress.SetPosition(k);
    WriteSegment(listing, bytes, n, k, encoding);
  }
}

}  // namespace ov
