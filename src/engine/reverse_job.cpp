#include "engine/reverse_job.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "listing/reverse.h"
#include "platform/durable_replace.h"
#include "platform/errors.h"
#include "platform/fd.h"
#include "platform/fileio.h"
#include "platform/read_stream.h"

namespace ov {

namespace {

constexpr std::size_t kBlockBytes = std::size_t{1} << 20;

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
      if (got < 0) RaiseTemporaryFolderError(errno);
      if (static_cast<std::size_t>(got) < n) RaiseTemporaryFolderError(EIO);
      take(buffer_.data(), n, done);
      done += static_cast<int64_t>(n);
    }
  }

 private:
  void Flush() {
    if (buffer_.empty()) return;
    // A fault here names the temporary folder, and TMPDIR, which chose it.
    if (const int err = WriteAll(fd_.Get(), buffer_.data(), buffer_.size())) RaiseTemporaryFolderError(err);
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

// SIGINT, SIGTERM and SIGHUP wait while the bytes are written, so that a
// write stops between blocks and says what it has done rather than dying
// part-way; SIGXFSZ too, so that a write past the file-size limit fails
// (EFBIG) and is reported like a full disk.
class HeldSignals {
 public:
  HeldSignals() {
    sigemptyset(&held_);
    for (const int sig : {SIGINT, SIGTERM, SIGHUP, SIGXFSZ}) sigaddset(&held_, sig);
    pthread_sigmask(SIG_BLOCK, &held_, &before_);
  }
  ~HeldSignals() {
    // A SIGXFSZ met here was answered with EFBIG already.
    if (!sigismember(&before_, SIGXFSZ)) Take(SIGXFSZ);
    pthread_sigmask(SIG_SETMASK, &before_, nullptr);
  }
  HeldSignals(const HeldSignals&) = delete;
  HeldSignals& operator=(const HeldSignals&) = delete;

  // The signal that asks to stop, taken so that it is not delivered when
  // they are let through again; 0 when none came.
  int Stop() {
    sigset_t pending;
    if (sigpending(&pending) != 0) return 0;
    for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
      if (sigismember(&pending, sig) && !sigismember(&before_, sig) && Take(sig)) return sig;
    }
    return 0;
  }

 private:
  static bool Take(int sig) {
    sigset_t one;
    sigemptyset(&one);
    sigaddset(&one, sig);
    const timespec now = {0, 0};
    return sigtimedwait(&one, nullptr, &now) == sig;
  }
  sigset_t held_, before_;
};

std::string SignalText(int sig) {
  return std::string(sig == SIGINT ? "SIGINT" : sig == SIGTERM ? "SIGTERM" : "SIGHUP") + " (" + ::strsignal(sig) + ")";
}

// Which bytes of `path` (numbered from 1) a write that stopped made new.
std::string WhatWasWritten(const std::string& path, int64_t offset, int64_t done, int64_t count) {
  if (done == 0) return "nothing was written to " + path;
  std::string text = "bytes " + std::to_string(offset + 1) + " to " + std::to_string(offset + done) + " of " + path +
                     " are new";
  if (done < count) {
    text += ", bytes " + std::to_string(offset + done + 1) + " to " + std::to_string(offset + count) +
            " were not written";
  }
  return text;
}

// The bytes written at `offset` of the open `fd`, a block at a time, looking
// for a signal to stop between blocks. `written` counts the bytes written,
// also when one fails; returns 0, or the errno of the write that failed,
// or the signal (as -signal) that stopped it.
int WriteBlocks(ByteSpool& spool, int fd, int64_t offset, HeldSignals& signals, int64_t& written,
                ProgressSink& progress) {
  int result = 0;
  written = 0;
  try {
    spool.ReadBack([&](const uint8_t* bytes, std::size_t n, int64_t done) {
      if (const int sig = signals.Stop()) {
        result = -sig;
        throw result;
      }
      std::size_t put = 0;
      result = PwriteAll(fd, bytes, n, offset + done, &put);
      written += static_cast<int64_t>(put);
      if (result != 0) throw result;
      progress.SetPosition(done + static_cast<int64_t>(n));
    });
  } catch (int) {
    return result;
  }
  return 0;
}

// Writes the bytes into the existing file at `offset`, where it stands, so
// that it keeps its links, owner, mode, ACLs and extended attributes, and
// its length (it grows only where the bytes run past its end). The room is
// reserved first, so that a full disk fails before a byte changes.
void PatchFile(ByteSpool& spool, const std::string& path, int64_t offset, HeldSignals& signals,
               ProgressSink& progress) {
  bool created = false;
  UniqueFd fd = OpenToWriteInPlace(path, created, false);
  const int64_t count = spool.Count();
  if (count > 0 && ::fallocate(fd.Get(), FALLOC_FL_KEEP_SIZE, offset, count) != 0) {
    // A file system that cannot reserve room gets its bytes all the same.
    if (errno != EOPNOTSUPP && errno != ENOSYS) RaiseIoError(errno, path);
  }
  int64_t written = 0;
  const int stop = WriteBlocks(spool, fd.Get(), offset, signals, written, progress);
  int err = stop > 0 ? stop : 0;
  if (stop == 0 && ::fsync(fd.Get()) != 0) err = errno;
  if (const int closed = fd.Close(); err == 0 && stop == 0) err = closed;
  if (stop < 0) {
    throw WriteStopped("Stopped by " + SignalText(-stop) + ": " + WhatWasWritten(path, offset, written, count), -stop);
  }
  if (err != 0) {
    if (written == 0) RaiseIoError(err, path);
    std::string reason = std::strerror(err);
    if (written == count) {
      throw WriteStopped("Unable to finish writing " + path + ": " + reason + "; its bytes " +
                             std::to_string(offset + 1) + " to " + std::to_string(offset + count) +
                             " were written, but the disk may not hold all of them",
                         0);
    }
    throw WriteStopped("Unable to write " + path + ": " + reason + "; " + WhatWasWritten(path, offset, written, count),
                       0);
  }
}

// A file of its own for the bytes, at `offset` (what stands before it a hole
// of zeros): under a temporary name until complete.
void MakeFile(ByteSpool& spool, const std::string& path, int64_t offset, HeldSignals& signals,
              ProgressSink& progress) {
  WriteNewFile(path, [&](int fd) {
    int64_t written = 0;
    const int stop = WriteBlocks(spool, fd, offset, signals, written, progress);
    if (stop < 0) throw WriteStopped("Stopped by " + SignalText(-stop) + ": no file " + path + " was made", -stop);
    if (stop > 0) throw EReplaceFailed("Unable to write " + path + ": " + std::strerror(stop) + ". No file was made.",
                                       true, {});
  });
}

// The file's contents become the bytes, through the one replace routine.
void ReplaceFile(ByteSpool& spool, const std::string& path, HeldSignals& signals, ProgressSink& progress) {
  int stoppedBy = 0;
  try {
    ReplaceContents(path, static_cast<std::uint64_t>(spool.Count()), [&](const ContentSink& put) {
      spool.ReadBack([&](const uint8_t* bytes, std::size_t n, int64_t done) {
        if ((stoppedBy = signals.Stop()) != 0) throw Exception("stopped by " + SignalText(stoppedBy));
        put(reinterpret_cast<const char*>(bytes), n);
        progress.SetPosition(done + static_cast<int64_t>(n));
      });
    });
  } catch (const EReplaceFailed& e) {
    if (stoppedBy != 0) throw WriteStopped("Stopped by " + SignalText(stoppedBy) + ": " + path + " was left as it was",
                                           stoppedBy);
    throw;
  }
}

// A symbolic link to nothing is not written through: the file it names may
// be anywhere, another user's folder too.
void RefuseDanglingLink(const std::string& path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && ::stat(path.c_str(), &st) != 0 && errno == ENOENT) {
    throw Exception(path + " is a symbolic link to a file that does not exist; nothing is written through it");
  }
}

}  // namespace

WrittenBytes WriteListingBytes(const ListingText& text, int64_t textBytes, const BytesOutput& out, bool hexAsItIs,
                               ProgressSink& progress, int sameFileAsListing) {
  if (!out.toStandardOutput && sameFileAsListing >= 0 && NamesSameFile(sameFileAsListing, out.path)) {
    throw EInOutError(32, 0, out.path);
  }
  if (!out.toStandardOutput) RefuseDanglingLink(out.path);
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
  written.replaced = out.placement == BytesPlacement::kReplace || reader.Whole();
  written.offset = written.replaced || out.toStandardOutput ? 0 : written.firstByte - 1;

  progress.SetPosition(0);
  progress.SetMax(std::max<int64_t>(written.count, 1));
  progress.SetStatus("Writing Bytes");
  progress.Repaint();
  if (out.toStandardOutput) {
    WriteToStandardOutput(spool, progress);
  } else {
    RefuseDanglingLink(out.path);
    HeldSignals signals;
    struct stat st;
    if (::stat(out.path.c_str(), &st) != 0 && errno == ENOENT) {
      RefuseAsListing(out.path);
      MakeFile(spool, out.path, written.offset, signals, progress);
    } else if (written.replaced) {
      ReplaceFile(spool, out.path, signals, progress);
    } else {
      PatchFile(spool, out.path, written.offset, signals, progress);
    }
  }
  progress.SetStatus("Complete");
  return written;
}

WrittenBytes RunReverseJob(const ReverseJob& job, ProgressSink& progress) {
  if (job.fromStandardInput) {
    if (job.output.toStandardOutput) RefuseStandardOutputAsInput(STDIN_FILENO, job.shownListingName);
    return WriteListingBytes(
        [&](char* into, std::size_t n) {
          return ReadSome(STDIN_FILENO, reinterpret_cast<uint8_t*>(into), n, job.shownListingName);
        },
        -1, job.output, job.hexAsItIs, progress, STDIN_FILENO);
  }
  InputFile listing(job.listingPath);
  if (job.output.toStandardOutput) RefuseStandardOutputAsInput(listing.Fd(), job.shownListingName);
  const WrittenBytes written = WriteListingBytes(
      [&](char* into, std::size_t n) {
        return ReadSome(listing.Fd(), reinterpret_cast<uint8_t*>(into), n, job.shownListingName);
      },
      listing.Size(), job.output, job.hexAsItIs, progress, listing.Fd());
  listing.Close();
  return written;
}

}  // namespace ov
