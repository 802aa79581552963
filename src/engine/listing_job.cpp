#include "engine/listing_job.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/list_bytes.h"
#include "engine/writer_listing.h"
#include "platform/errors.h"
#include "platform/fileio.h"
#include "platform/read_stream.h"
#include "platform/text.h"

namespace ov {

namespace {

// The listing, once the input is open: standard output, or the named file,
// which must not be the input: emptying it to write its own listing would
// lose it, and Linux has no sharing lock to stop that, so the same file is
// refused with error 32, the sharing violation.
std::unique_ptr<BufferedWriter> OpenListing(const ListingJob& job, int inputFd) {
  if (job.toStandardOutput) return StandardOutputFile();
  // Checked before the same-file refusal: the null device read as the
  // input loses nothing by being written.
  if (job.nullDeviceTakesListing) {
    if (std::unique_ptr<BufferedWriter> sink = NullDeviceOutput(job.listingPath)) return sink;
  }
  if (NamesSameFile(inputFd, job.listingPath)) throw EInOutError(32, 0, job.listingPath);
  return CreateOutputFile(job.listingPath);
}

// The header names the input on one line: a line break in the name would
// forge lines of the listing. (The listing's own name is refused when it
// is created.)
void RefuseLineBreak(const std::string& shownName) {
  if (HoldsLineBreak(shownName)) throw Exception(LineBreakInNameText(shownName));
}

// Refills of the listing's block that leave a listing file empty when they
// fail: a listing cut short must not pass for a whole one.
ReadBlock DiscardingOnFailure(BufferedWriter& listing, std::function<void(std::size_t)> read) {
  return [&listing, read = std::move(read)](std::size_t n) {
    try {
      read(n);
    } catch (...) {
      listing.Discard();
      throw;
    }
  };
}

bool ListFile(const ListingJob& job, ProgressSink& progress, const CheckOnceOpened& check) {
  InputFile input(job.inputPath);
  RefuseLineBreak(job.shownName);
  std::unique_ptr<BufferedWriter> listing = OpenListing(job, input.Fd());

  const int64_t size = input.Size();
  progress.SetMin(0);

  std::optional<int64_t> limit = job.limit;
  if (check && !check(limit)) {
    input.Close();
    listing->Close();
    return false;
  }
  const int64_t skipped = std::min(std::max<int64_t>(job.skip, 0), size);
  const int64_t n = limit ? std::min(size - skipped, *limit) : size - skipped;

  // An empty input still gets its complete (header-only) listing.
  progress.SetMax(std::max<int64_t>(n - 1, 0));

  const std::size_t first = static_cast<std::size_t>(std::min<int64_t>(n, kListBlockBytes));
  std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[std::max<std::size_t>(first, 1)]);
  if (!block) throw EOutOfMemory();

  progress.SetStatus("Reading File");
  progress.Repaint();
  if (skipped > 0) input.SkipTo(skipped);
  // The first block is one read: less than a MiB.
  input.ReadExact(block.get(), first);
  progress.SetPosition(static_cast<int64_t>(first));
  progress.SetPosition(progress.GetMax());

  WriterListing text(*listing);
  ListBytes(block.get(), kListBlockBytes,
            DiscardingOnFailure(*listing, [&](std::size_t count) { input.ReadExact(block.get(), count); }), n,
            ListingHead{job.shownName, job.totalText ? *job.totalText : std::to_string(size), skipped, job.encoding}, text,
            progress);

  input.Close();
  listing->Close();
  return true;
}

// Standard input cannot be measured first: it is read only as far as the
// listing needs (to its end for all of it), the listed bytes kept (beyond
// the first block in a temporary file), then listed. A stream that had not
// ended by then may go on for ever: its total is given as the bytes read,
// "at least" that many.
bool ListStandardInput(const ListingJob& job, ProgressSink& progress, const CheckOnceOpened& check) {
  struct stat st;
  if (::fstat(STDIN_FILENO, &st) != 0) throw EInOutError(IoCodeForErrno(errno, ""), errno, job.shownName);
  std::unique_ptr<BufferedWriter> listing = OpenListing(job, STDIN_FILENO);

  progress.SetMin(0);
  std::optional<int64_t> limit = job.limit;
  if (check && !check(limit)) {
    listing->Close();
    return false;
  }
  const int64_t skip = std::max<int64_t>(job.skip, 0);
  // Both may be near 2^63: the sum must not wrap.
  if (limit) progress.SetMax(*limit > INT64_MAX - skip ? INT64_MAX : skip + *limit);
  // A terminal as input is being typed on; a progress line would garble it.
  const bool showReading = ::isatty(STDIN_FILENO) != 1;
  if (showReading) progress.SetStatus("Reading File");
  StreamBytes in = ReadStream(STDIN_FILENO, skip, limit ? *limit : -1, kListBlockBytes, job.shownName,
                              [&](int64_t total) {
                                if (!showReading) return;
                                if (limit) progress.SetPosition(total);
                                else progress.ShowBytesRead(total);
                              });
  if (in.spool) in.head.resize(kListBlockBytes);
  WriterListing text(*listing);
  ListBytes(in.head.data(), kListBlockBytes,
            DiscardingOnFailure(*listing, [&](std::size_t count) { in.ReadKept(in.head.data(), count); }), in.kept,
            ListingHead{job.shownName,
                        job.totalText ? *job.totalText
                                      : (in.ended ? "" : "at least ") + std::to_string(in.total),
                        std::min(skip, in.total), job.encoding},
            text, progress);
  listing->Close();
  return true;
}

}  // namespace

bool RunListingJob(const ListingJob& job, ProgressSink& progress, const CheckOnceOpened& checkOnceOpened) {
  const bool listed = job.fromStandardInput ? ListStandardInput(job, progress, checkOnceOpened)
                                            : ListFile(job, progress, checkOnceOpened);
  if (listed) progress.SetStatus("Complete");
  return listed;
}

}  // namespace ov
