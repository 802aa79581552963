/*
 * ListBytes writes the header, then each segment in turn, keeping progress on the segment number
 * and refilling the one block through readMore whenever a segment falls past it.
 */
#include "engine/list_bytes.h"

#include <algorithm>

#include "listing/listing.h"

namespace ov {

void ListBytes(const uint8_t* block, std::size_t blockBytes, const ReadBlock& readMore, int64_t n,
               const ListingHead& head, ListingOutput& listing, ProgressSink& progress) {
  const int64_t segments = SegmentCount(n);
  WriteListingHeader(listing, head.inputName, n, head.totalText, head.encoding, head.skipped, head.skipAsked);

  progress.SetPosition(0);
  progress.SetMax(segments);
  progress.SetStatus("Writing " + std::to_string(segments) + " Segments...");
  progress.Repaint();
  const int64_t blockSegments = static_cast<int64_t>(blockBytes) / kSegmentBytes;
  int64_t blockStart = 0;  // the listed byte that block[0] holds
  for (int64_t k = 1; k <= segments; ++k) {
    progress.SetPosition(k);
    // Segment k's index within its block: segment blockSegments + 1 lands at index 0 and triggers
    // the first refill.
    const int64_t inBlock = (k - 1) % blockSegments;
    if (inBlock == 0 && k > 1) {
      blockStart += static_cast<int64_t>(blockBytes);
      readMore(static_cast<std::size_t>(std::min<int64_t>(n - blockStart, static_cast<int64_t>(blockBytes))));
    }
    // The length passed is what the current block holds, shorter only for the last block.
    WriteSegment(listing, block, std::min<int64_t>(n - blockStart, static_cast<int64_t>(blockBytes)), inBlock + 1,
                 head.encoding);
  }
}

}  // namespace ov
