#include "engine/reverse_job.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

#include "listing/reverse.h"
#include "platform/errors.h"
#include "platform/fd.h"
#include "platform/fileio.h"
#include "platform/read_stream.h"

namespace ov {

namespace {

constexpr std::size_t kBlockBytes = std::size_t{1} << 20;
const char kTemporaryName[] = "(temporary file)";

// The decoded bytes, in a temporary file until the whole listing has been
// read, so that memory stays the same for a listing of any length.
class ByteSpool {
 public:
  ByteSpool() : fd_(TemporaryFile()) { buffer_.reserve(kBlockBytes); }

  void Put(const uint8_t* bytes, std::size_t n) {
    buffer_.insert(buffer_.end(), bytes, bytes + n);
    count_ += static_cast<int64_t>(n);
    if (buffer_.size() >= kBlockBytes) Flush();
  }
  int64_t Count() const { return count_; }

  // Every byte in turn, a block at a time, from the first.
  template <typename Take>
  void ReadBack(Take take) {
    Flush();
    buffer_.resize(kBlockBytes);
    for (int64_t done = 0; done < count_;) {
      const auto n = static_cast<std::size_t>(std::min<int64_t>(count_ - done, static_cast<int64_t>(kBlockBytes)));
      const ssize_t got = PreadAll(fd_.Get(), buffer_.data(), n, done);
      if (got < 0) RaiseIoError(errno, kTemporaryName);
      if (static_cast<std::size_t>(got) < n) throw EInOutError(100, 0, kTemporaryName);
      take(buffer_.data(), n, done);
      done += static_cast<int64_t>(n);
    }
  }

 private:
  void Flush() {
    if (buffer_.empty()) return;
    if (const int err = WriteAll(fd_.Get(), buffer_.data(), buffer_.size())) RaiseIoError(err, kTemporaryName);
    buffer_.clear();
  }

  UniqueFd fd_;
  std::vector<uint8_t> buffer_;
  int64_t count_ = 0;
};

void WriteToStandardOutput(ByteSpool& spool, ProgressSink& progress) {
  spool.ReadBack([&](const uint8_t* bytes, std::size_t n, int64_t done) {
    if (const int err = WriteAll(STDOUT_FILENO, bytes, n)) RaiseIoError(err, "-");
    progress.SetPosition(done + static_cast<int64_t>(n));
  });
}

// Writes the bytes into the file at `offset`, replacing its contents when
// `replace`. The file is written where it stands, never renamed over, so it
// keeps its links, owner, mode, ACLs and extended attributes. The room is
// reserved first, so that a full disk fails before a byte changes; a file
// created here and not finished is removed again.
void WriteToFile(ByteSpool& spool, const std::string& path, int64_t offset, bool replace, ProgressSink& progress) {
  bool created = false;
  UniqueFd fd = OpenToWriteInPlace(path, created);
  try {
    const int64_t count = spool.Count();
    if (count > 0 && ::fallocate(fd.Get(), FALLOC_FL_KEEP_SIZE, offset, count) != 0) {
      // A file system that cannot reserve room gets its bytes all the same.
      if (errno != EOPNOTSUPP && errno != ENOSYS) RaiseIoError(errno, path);
    }
    spool.ReadBack([&](const uint8_t* bytes, std::size_t n, int64_t done) {
      if (const int err = PwriteAll(fd.Get(), bytes, n, offset + done)) RaiseIoError(err, path);
      progress.SetPosition(done + static_cast<int64_t>(n));
    });
    if (replace && ::ftruncate(fd.Get(), count) != 0) RaiseIoError(errno, path);
    if (const int err = fd.Close()) RaiseIoError(err, path);
  } catch (...) {
    if (created) ::unlink(path.c_str());
    throw;
  }
}

}  // namespace

WrittenBytes WriteListingBytes(const ListingText& text, int64_t textBytes, const BytesOutput& out, bool hexAsItIs,
                               ProgressSink& progress, int sameFileAsListing) {
  if (!out.toStandardOutput && sameFileAsListing >= 0 && NamesSameFile(sameFileAsListing, out.path)) {
    throw EInOutError(32, 0, out.path);
  }
  ByteSpool spool;
  ListingReader reader([&](int64_t, const uint8_t* bytes, std::size_t n) { spool.Put(bytes, n); }, hexAsItIs);

  progress.SetMin(0);
  progress.SetMax(std::max<int64_t>(textBytes, 1));
  progress.SetStatus("Reading Listing");
  progress.Repaint();
  std::vector<char> block(kBlockBytes);
  int64_t read = 0;
  while (const std::size_t got = text(block.data(), block.size())) {
    reader.Feed(std::string_view(block.data(), got));
    read += static_cast<int64_t>(got);
    if (textBytes >= 0) progress.SetPosition(std::min(read, textBytes));
    else progress.ShowBytesRead(read);
  }
  reader.Finish();

  WrittenBytes written;
  written.firstByte = reader.FirstByte();
  written.count = spool.Count();
  const bool patch = out.placement == BytesPlacement::kPatch ||
                     (out.placement == BytesPlacement::kAsListed && written.firstByte > 1);
  written.offset = patch && !out.toStandardOutput ? written.firstByte - 1 : 0;

  progress.SetPosition(0);
  progress.SetMax(std::max<int64_t>(written.count, 1));
  progress.SetStatus("Writing Bytes");
  progress.Repaint();
  if (out.toStandardOutput) {
    WriteToStandardOutput(spool, progress);
  } else {
    WriteToFile(spool, out.path, written.offset, !patch, progress);
  }
  progress.SetStatus("Complete");
  return written;
}

WrittenBytes RunReverseJob(const ReverseJob& job, ProgressSink& progress) {
  if (job.fromStandardInput) {
    return WriteListingBytes(
        [&](char* into, std::size_t n) {
          return ReadSome(STDIN_FILENO, reinterpret_cast<uint8_t*>(into), n, job.shownListingName);
        },
        -1, job.output, job.hexAsItIs, progress, STDIN_FILENO);
  }
  InputFile listing(job.listingPath);
  const WrittenBytes written = WriteListingBytes(
      [&](char* into, std::size_t n) {
        return ReadSome(listing.Fd(), reinterpret_cast<uint8_t*>(into), n, job.shownListingName);
      },
      listing.Size(), job.output, job.hexAsItIs, progress, listing.Fd());
  listing.Close();
  return written;
}

}  // namespace ov
