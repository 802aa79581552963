#include "engine/find_job.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/list_bytes.h"
#include "engine/writer_listing.h"
#include "listing/find_listing.h"
#include "platform/errors.h"
#include "platform/fileio.h"
#include "platform/text.h"

namespace ov {

namespace {

// What one reading found.
struct Tally {
  int64_t matches = 0;
  int64_t first = -1;     // the first match's index from the first searched byte
  int64_t segments = 0;   // segments holding a matched byte
};

class Searcher {
 public:
  Searcher(InputFile& input, int64_t skip, int64_t part, const std::vector<uint8_t>& pattern,
           ListingEncoding encoding)
      : input_(input), skip_(skip), part_(part), pattern_(pattern), encoding_(encoding),
        buffer_(kListBlockBytes + pattern.size() - 1), marked_(kListBlockBytes) {}

  // Reads the part from its start, a block at a time with the pattern's
  // length less one byte beyond it, so that a match may cross blocks. With
  // `listing`, writes every segment that holds a matched byte.
  Tally Read(ProgressSink& progress, ListingOutput* listing) {
    Tally tally;
    input_.SkipTo(skip_);
    const int64_t m = static_cast<int64_t>(pattern_.size());
    int64_t have = 0;     // bytes in the buffer, from the block's start on
    int64_t nextFree = 0; // where the last match ended: the next may start there
    std::vector<int64_t> starting(kListBlockBytes / kSegmentBytes);
    for (int64_t start = 0; start < part_; start += static_cast<int64_t>(kListBlockBytes)) {
      const int64_t span = std::min<int64_t>(part_ - start, static_cast<int64_t>(kListBlockBytes));
      const int64_t want = std::min<int64_t>(span + m - 1, part_ - start);
      input_.ReadExact(buffer_.data() + have, static_cast<std::size_t>(want - have));
      have = want;
      std::fill(marked_.begin(), marked_.begin() + span, 0);
      std::fill(starting.begin(), starting.end(), 0);
      // The end of a match that started in an earlier block.
      if (nextFree > start) std::fill(marked_.begin(), marked_.begin() + std::min(nextFree - start, span), 1);
      for (int64_t from = std::max(nextFree, start) - start; from + m <= have;) {
        const void* found = ::memmem(buffer_.data() + from, static_cast<std::size_t>(have - from), pattern_.data(),
                                     pattern_.size());
        if (found == nullptr) break;
        const int64_t at = static_cast<const uint8_t*>(found) - buffer_.data();
        if (at >= span) break;
        if (tally.first < 0) tally.first = start + at;
        ++tally.matches;
        ++starting[static_cast<std::size_t>(at / kSegmentBytes)];
        std::fill(marked_.begin() + at, marked_.begin() + std::min(at + m, span), 1);
        nextFree = start + at + m;
        from = at + m;
      }
      for (int64_t at = 0; at < span; at += kSegmentBytes) {
        const int cells = static_cast<int>(std::min<int64_t>(span - at, kSegmentBytes));
        const char* marks = marked_.data() + at;
        if (std::find(marks, marks + cells, 1) == marks + cells) continue;
        ++tally.segments;
        if (listing != nullptr) {
          progress.SetPosition(tally.segments);
          const int64_t index = start + at;
          WriteFoundSegment(*listing, index / kSegmentBytes + 1, skip_ + index + 1, cells, buffer_.data() + at, marks,
                            starting[static_cast<std::size_t>(at / kSegmentBytes)], encoding_);
        }
      }
      if (listing == nullptr) progress.SetPosition(start + span);
      // The bytes read beyond the block start the next one.
      std::memmove(buffer_.data(), buffer_.data() + span, static_cast<std::size_t>(have - span));
      have -= span;
    }
    return tally;
  }

 private:
  InputFile& input_;
  int64_t skip_;
  int64_t part_;
  const std::vector<uint8_t>& pattern_;
  ListingEncoding encoding_;
  std::vector<uint8_t> buffer_;
  std::vector<char> marked_;
};

}  // namespace

Search RunFindJob(const FindJob& job, ProgressSink& progress) {
  if (HoldsLineBreak(job.shownName)) throw Exception(LineBreakInNameText(job.shownName));
  InputFile input(job.inputPath);
  CopyUnsizedFiles(job, {&input});
  std::unique_ptr<BufferedWriter> listing = OpenSegmentsListing(job, {{&input, &job.shownName}});
  const int64_t size = input.Size();
  const int64_t skip = std::min(std::max<int64_t>(job.skip, 0), size);
  const int64_t part = job.limit ? std::min(size - skip, *job.limit) : size - skip;
  Searcher searcher(input, skip, part, job.pattern, job.encoding);
  Search result;
  WriteSegmentsListing(
      *listing, progress, "Searching File", part,
      [&](ListingOutput* text) {
        const Tally tally = searcher.Read(progress, text);
        result.searched = part;
        result.matches = tally.matches;
        result.firstMatch = tally.first < 0 ? 0 : skip + tally.first + 1;
        return SegmentsFound{tally.segments, tally.matches};
      },
      [&](ListingOutput& text) {
        WriteSearchHeader(text, {job.shownName, part, size, skip, job.pattern, result.matches, result.firstMatch,
                                 job.encoding});
      },
      "the file changed while it was searched");
  input.Close();
  return result;
}

}  // namespace ov
