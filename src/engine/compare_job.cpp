#include "engine/compare_job.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/list_bytes.h"
#include "engine/writer_listing.h"
#include "listing/compare_listing.h"
#include "platform/errors.h"
#include "platform/fileio.h"
#include "platform/text.h"

namespace ov {

namespace {

// Both files' parts and how far they reach: the longer part is compared
// throughout, and the shorter one's missing bytes differ.
struct Parts {
  int64_t input = 0;
  int64_t other = 0;
  int64_t Longer() const { return std::max(input, other); }
};

// What one reading found, and the segments it wrote when it wrote them.
struct Tally {
  int64_t differing = 0;
  int64_t firstDiffering = -1;  // index from the first compared byte
  int64_t segments = 0;         // segments holding a difference
};

int64_t PartOf(int64_t size, const CompareJob& job) {
  const int64_t rest = std::max<int64_t>(size - std::max<int64_t>(job.skip, 0), 0);
  return job.limit ? std::min(rest, *job.limit) : rest;
}

class Comparer {
 public:
  Comparer(InputFile& input, InputFile& other, const Parts& parts, int64_t skip, ListingEncoding encoding)
      : input_(input), other_(other), parts_(parts), skip_(skip), encoding_(encoding), a_(kListBlockBytes),
        b_(kListBlockBytes) {}

  // Reads both parts from their start. With `listing`, writes every
  // segment that holds a difference.
  Tally Read(ProgressSink& progress, ListingOutput* listing) {
    Tally tally;
    // A file with nothing to read from the offset on stays where it is: the
    // offset may lie beyond what its file system can seek to.
    if (parts_.input > 0) input_.SkipTo(skip_);
    if (parts_.other > 0) other_.SkipTo(skip_);
    const int64_t total = parts_.Longer();
    for (int64_t start = 0; start < total; start += static_cast<int64_t>(kListBlockBytes)) {
      const int64_t span = std::min<int64_t>(total - start, static_cast<int64_t>(kListBlockBytes));
      const int inA = static_cast<int>(std::clamp<int64_t>(parts_.input - start, 0, span));
      const int inB = static_cast<int>(std::clamp<int64_t>(parts_.other - start, 0, span));
      // Past the shorter part the bytes differ whatever they are: they are
      // read only to be listed.
      if (listing != nullptr || std::min(inA, inB) > 0) {
        input_.ReadExact(a_.data(), static_cast<std::size_t>(listing != nullptr ? inA : std::min(inA, inB)));
        other_.ReadExact(b_.data(), static_cast<std::size_t>(listing != nullptr ? inB : std::min(inA, inB)));
      }
      for (int at = 0; at < span; at += kSegmentBytes) {
        const int cells = static_cast<int>(std::min<int64_t>(span - at, kSegmentBytes));
        const int countA = std::clamp(inA - at, 0, cells);
        const int countB = std::clamp(inB - at, 0, cells);
        const int both = std::min(countA, countB);
        if (countA == cells && countB == cells && std::memcmp(a_.data() + at, b_.data() + at, static_cast<std::size_t>(cells)) == 0) {
          continue;
        }
        const int differing = static_cast<int>(CountDiffering(a_.data() + at, b_.data() + at, static_cast<std::size_t>(both))) +
                              (cells - both);
        if (tally.firstDiffering < 0) {
          int first = 0;
          while (first < both && a_[static_cast<std::size_t>(at + first)] == b_[static_cast<std::size_t>(at + first)]) ++first;
          tally.firstDiffering = start + at + first;
        }
        tally.differing += differing;
        ++tally.segments;
        if (listing != nullptr) {
          progress.SetPosition(tally.segments);
          const int64_t index = start + at;
          WriteComparedSegment(*listing, index / kSegmentBytes + 1, skip_ + index + 1, cells, a_.data() + at, countA,
                               b_.data() + at, countB, differing, encoding_);
        }
      }
      if (listing == nullptr) progress.SetPosition(start + span);
    }
    return tally;
  }

 private:
  InputFile& input_;
  InputFile& other_;
  Parts parts_;
  int64_t skip_;
  ListingEncoding encoding_;
  std::vector<uint8_t> a_, b_;
};

}  // namespace

Comparison RunCompareJob(const CompareJob& job, ProgressSink& progress) {
  for (const std::string* name : {&job.shownName, &job.otherShownName}) {
    if (HoldsLineBreak(*name)) throw Exception(LineBreakInNameText(*name));
  }
  InputFile input(job.inputPath);
  InputFile other(job.otherPath);
  std::unique_ptr<BufferedWriter> listing;
  if (job.toStandardOutput) {
    listing = StandardOutputFile();
  } else {
    // Neither file may be emptied as the listing.
    if (NamesSameFile(input.Fd(), job.listingPath)) throw EInOutError(32, 0, job.listingPath);
    if (NamesSameFile(other.Fd(), job.listingPath)) throw EInOutError(32, 0, job.listingPath);
    listing = CreateOutputFile(job.listingPath);
  }
  try {
    const int64_t inputSize = input.Size();
    const int64_t otherSize = other.Size();
    const Parts parts{PartOf(inputSize, job), PartOf(otherSize, job)};
    const int64_t skip = std::max<int64_t>(job.skip, 0);

    progress.SetMin(0);
    progress.SetMax(std::max<int64_t>(parts.Longer(), 1));
    progress.SetStatus("Comparing Files");
    progress.Repaint();
    Comparer comparer(input, other, parts, skip, job.encoding);
    const Tally counted = comparer.Read(progress, nullptr);

    Comparison result;
    result.compared = parts.Longer();
    result.differing = counted.differing;
    result.firstDiffering = counted.firstDiffering < 0 ? 0 : skip + counted.firstDiffering + 1;

    WriterListing text(*listing);
    ComparisonHead head;
    head.input = {job.shownName, parts.input, inputSize};
    head.other = {job.otherShownName, parts.other, otherSize};
    // Byte numbers count from the files' start, past the end of INPUT too.
    head.skipped = skip;
    head.differing = result.differing;
    head.firstDiffering = result.firstDiffering;
    head.encoding = job.encoding;
    WriteComparisonHeader(text, head);

    if (counted.segments > 0) {
      progress.SetPosition(0);
      progress.SetMax(counted.segments);
      progress.SetStatus("Writing " + std::to_string(counted.segments) + " Segments...");
      progress.Repaint();
      const Tally listed = comparer.Read(progress, &text);
      if (listed.differing != counted.differing || listed.segments != counted.segments) {
        throw Exception("the files changed while they were compared");
      }
    }
    input.Close();
    other.Close();
    listing->Close();
    progress.SetStatus("Complete");
    return result;
  } catch (...) {
    listing->Discard();
    throw;
  }
}

}  // namespace ov
