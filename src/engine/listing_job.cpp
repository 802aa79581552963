#include "engine/listing_job.h"

#include <algorithm>
#include <cerrno>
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
// which must not be the input (Linux has no sharing lock to stop the input
// being emptied as its own listing, so it is refused as Windows does, with
// its sharing violation).
std::unique_ptr<BufferedWriter> OpenListing(const ListingJob& job, int inputFd) {
  if (job.toStandardOutput) return StandardOutputFile();
  if (NamesSameFile(inputFd, job.listingPath)) throw EInOutError(32, 0, job.listingPath);
  return CreateOutputFile(job.listingPath);
}

// The header names the input on one line: a line break in the name would
// forge lines of the listing. (The listing's own name is refused when it
// is created.)
void RefuseLineBreak(const std::string& shownName) {
  if (HoldsLineBreak(shownName)) throw Exception(LineBreakInNameText(shownName));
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
  const int64_t n = limit ? std::min(size, *limit) : size;

  // An empty input still gets its complete (header-only) listing.
  progress.SetMax(std::max<int64_t>(n - 1, 0));

  std::unique_ptr<uint8_t[]> bytes(new (std::nothrow) uint8_t[static_cast<std::size_t>(n)]);
  if (!bytes) throw EOutOfMemory();

  progress.SetStatus("Reading File");
  progress.Repaint();
  for (int64_t done = 0; done < n;) {
    const std::size_t block = static_cast<std::size_t>(std::min<int64_t>(n - done, kReadBlockBytes));
    input.ReadExact(bytes.get() + done, block);
    done += static_cast<int64_t>(block);
    progress.SetPosition(done);
  }
  progress.SetPosition(progress.GetMax());

  WriterListing text(*listing);
  ListBytes(bytes.get(), n, job.totalText ? *job.totalText : std::to_string(size), job.shownName, text, progress,
            job.encoding);

  input.Close();
  listing->Close();
  return true;
}

// Standard input cannot be measured first: it is read to its end, only the
// listed bytes kept, then listed from memory.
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
  if (limit) progress.SetMax(*limit);
  // A terminal as input is being typed on; a progress line would garble it.
  const bool showReading = ::isatty(STDIN_FILENO) != 1;
  if (showReading) progress.SetStatus("Reading File");
  StreamBytes in = ReadStream(STDIN_FILENO, limit ? *limit : -1, job.shownName, [&](int64_t total) {
    if (!showReading) return;
    if (limit) progress.SetPosition(total);
    else progress.ShowBytesRead(total);
  });
  WriterListing text(*listing);
  ListBytes(in.kept.data(), static_cast<int64_t>(in.kept.size()),
            job.totalText ? *job.totalText : std::to_string(in.total), job.shownName, text, progress,
            job.encoding);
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
