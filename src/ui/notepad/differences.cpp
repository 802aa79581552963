/*
 * Compares the bytes a listing in the document stands for with another file. The other file may be
 * a listing, whose bytes are decoded into an unlinked temporary file, or any other file, which is
 * read as it is. DifferenceFinder works in steps: the other listing is decoded first, then the
 * document is fed to a ListingReader whose callback Compare checks each chunk against the other's
 * bytes at the same byte numbers. It counts every difference but keeps only the first `limit`
 * numbers. The free Compare drives the steps under a TaskControl; DifferenceWalk then moves among
 * the kept numbers.
 */
#include "ui/notepad/differences.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/errors.h"
#include "platform/fileio.h"
#include "document/text_snapshot.h"

namespace ov {

namespace {

// Read between two looks at the keys, and the probe for a listing's header.
constexpr int64_t kStepBytes = int64_t{1} << 20;
constexpr std::size_t kProbeBytes = std::size_t{64} << 10;

// An unnamed file for the other listing's bytes: gone when closed.
UniqueFd TemporaryFile() {
  // TMPDIR when it is set and not empty, else /tmp.
  const char* folder = std::getenv("TMPDIR");
  std::string name = std::string(folder && *folder ? folder : "/tmp") + "/octaview-compare-XXXXXX";
  // mkostemp fills in the XXXXXX and opens the file; O_CLOEXEC keeps the descriptor out of
  // programs started later.
  UniqueFd fd(::mkostemp(name.data(), O_CLOEXEC));
  if (!fd) throw Exception("Unable to create a temporary file in " + name.substr(0, name.rfind('/')) + ": " +
                           std::strerror(errno));
  ::unlink(name.c_str());
  return fd;
}

}  // namespace

DifferenceFinder::DifferenceFinder(const TextSource& text, const std::string& otherPath, std::size_t limit)
    : text_(text), otherPath_(otherPath), limit_(limit), buffer_(static_cast<std::size_t>(kStepBytes)) {
  other_ = std::make_unique<InputFile>(otherPath);
  otherTextSize_ = other_->Size();
  // A listing is told by its header line: read a little, and see whether
  // the reader takes it.
  otherBytes_ = TemporaryFile();
  otherReader_ = std::make_unique<ListingReader>(
      [this](int64_t byteNumber, const uint8_t* bytes, std::size_t n) {
        // The first chunk fixes otherFirst_, so the bytes sit at byteNumber - otherFirst_: a
        // listing from byte 1001 puts byte 1001 at offset 0.
        if (otherSize_ == 0) otherFirst_ = otherReader_->FirstByte();
        const int64_t at = byteNumber - otherFirst_;
        if (const int error = PwriteAll(otherBytes_.Get(), bytes, n, at)) RaiseIoError(error, "a temporary file");
        // otherSize_ is the farthest end written so far.
        otherSize_ = std::max(otherSize_, at + static_cast<int64_t>(n));
      },
      true);
  // At most 64 KiB, less for a smaller file.
  const std::size_t probe = static_cast<std::size_t>(std::min<int64_t>(otherTextSize_, kProbeBytes));
  std::string head(probe, '\0');
  const ssize_t got = PreadAll(other_->Fd(), head.data(), probe, 0);
  if (got < 0) RaiseIoError(errno, otherPath);
  head.resize(static_cast<std::size_t>(got));
  try {
    otherReader_->Feed(head);
    // It is a listing only when the probe carries the reader past the header.
    otherIsListing_ = otherReader_->HeaderRead();
  } catch (const DamagedListing& e) {
    // Header line 1 refused: any other file. Past it: a listing out of shape.
    if (e.Line() > 1) {
      // Marks the failure as the other file's, not the document's.
      otherFailed_ = true;
      throw;
    }
  }
  // The probe's bytes are already fed, so the next read continues after them.
  otherRead_ = static_cast<int64_t>(head.size());
  if (!otherIsListing_) {
    otherReader_.reset();
    otherBytes_.Reset();
    // Compared in place: file offset 0 is byte 1, and otherTextSize_ 0 leaves only the document in
    // Permille.
    otherFirst_ = 1;
    otherSize_ = otherTextSize_;
    otherRead_ = otherTextSize_ = 0;
  }
  reader_ = std::make_unique<ListingReader>(
      [this](int64_t byteNumber, const uint8_t* bytes, std::size_t n) { Compare(byteNumber, bytes, n); }, true);
}

DifferenceFinder::~DifferenceFinder() = default;

int DifferenceFinder::Permille() const {
  // At least 1, so an empty pair of inputs divides safely; with 2 MiB on each side and 3 MiB read,
  // this gives 750.
  const int64_t total = std::max<int64_t>(1, otherTextSize_ + text_.Size());
  return static_cast<int>((otherRead_ + documentRead_) * 1000 / total);
}

int64_t DifferenceFinder::OtherBeyond() const {
  // For example, another file holding bytes 1 to 1000 against a listing of bytes 1 to 800 gives
  // 1001 - 801 = 200.
  const int64_t otherLast = otherFirst_ + otherSize_;  // one past
  return std::max<int64_t>(0, otherLast - (firstByte_ + count_));
}

bool DifferenceFinder::Step() {
  if (done_) return true;
  // The other listing is decoded to the end before any of the document is fed, so every byte
  // Compare reads is already in the temporary file.
  if (otherReader_) {
    FeedOtherListing();
  } else {
    FeedDocument();
  }
  return done_;
}

void DifferenceFinder::FeedOtherListing() {
  try {
    const ssize_t got = PreadAll(other_->Fd(), buffer_.data(), buffer_.size(), otherRead_);
    if (got < 0) RaiseIoError(errno, otherPath_);
    if (got == 0) {
      // At the end of the file the reader is finished and dropped, so the next Step turns to the
      // document.
      otherReader_->Finish();
      otherReader_.reset();
      return;
    }
    otherReader_->Feed(std::string_view(reinterpret_cast<const char*>(buffer_.data()), static_cast<std::size_t>(got)));
    otherRead_ += got;
  } catch (const DamagedListing&) {
    otherFailed_ = true;
    throw;
  }
}

void DifferenceFinder::FeedDocument() {
  const std::string piece = text_.Bytes(Offset(documentRead_), kStepBytes);
  // An empty piece is the document's end; the first byte and count are kept for OtherBeyond.
  if (piece.empty()) {
    reader_->Finish();
    firstByte_ = reader_->FirstByte();
    count_ = reader_->Count();
    done_ = true;
    return;
  }
  reader_->Feed(piece);
  documentRead_ += static_cast<int64_t>(piece.size());
}

void DifferenceFinder::Compare(int64_t byteNumber, const uint8_t* bytes, std::size_t n) {
  // The other's bytes at the same numbers, chunk indices [from, to); those
  // it lacks differ.
  const int64_t at = byteNumber - otherFirst_;
  const int64_t chunk = static_cast<int64_t>(n);
  // For example, otherFirst_ 1, otherSize_ 100 and a 10-byte chunk from byte 95: at 94, from 0, to
  // 6, so bytes 95 to 100 are compared and 101 to 104 differ.
  const int64_t from = std::clamp<int64_t>(-at, 0, chunk);
  int64_t to = std::clamp<int64_t>(otherSize_ - at, from, chunk);
  // The temporary file for another listing, the file itself otherwise.
  const int fd = otherBytes_ ? otherBytes_.Get() : other_->Fd();
  if (to > from) {
    const ssize_t got = PreadAll(fd, buffer_.data() + from, static_cast<std::size_t>(to - from), at + from);
    if (got < 0) RaiseIoError(errno, otherPath_);
    // Cut short since it was measured: the rest differs.
    to = from + got;
  }
  for (int64_t i = 0; i < chunk; ++i) {
    if (i >= from && i < to && buffer_[static_cast<std::size_t>(i)] == bytes[i]) continue;
    ++differing_;
    // Every difference is counted, but only the first `limit` numbers are kept.
    if (differences_.size() < limit_) differences_.push_back(byteNumber + i);
  }
}

std::string FoundText(const std::string& otherName, int64_t differing, std::size_t kept, int64_t otherBeyond) {
  std::string found = differing == 0   ? "No differences from " + otherName
                      : differing == 1 ? "1 difference from " + otherName
                                       : std::to_string(differing) + " differences from " + otherName;
  // Says how many are marked when the count passes the numbers kept.
  if (static_cast<uint64_t>(differing) > kept) found += ", the first " + std::to_string(kept) + " marked";
  if (otherBeyond > 0) {
    found += "; " + otherName + " holds " + std::to_string(otherBeyond) + " bytes more past the listing's last";
  }
  return found;
}

Comparison Compare(const TextSource& text, const std::string& otherPath, std::size_t limit,
                   TaskControl& control, bool& otherFailed) {
  otherFailed = false;
  std::unique_ptr<DifferenceFinder> finder;
  try {
    finder = std::make_unique<DifferenceFinder>(text, otherPath, limit);
    while (!finder->Step()) {
      // Stops are checked between steps, each reading at most one MiB.
      control.ThrowIfStopped();
      control.SetProgress(finder->Permille(), 1000);
    }
  } catch (const DamagedListing&) {
    // The constructor reads only the other file.
    otherFailed = !finder || finder->OtherFailed();
    throw;
  }
  return {finder->Differences(), finder->Differing(), finder->OtherBeyond()};
}

void DifferenceWalk::Set(std::vector<int64_t> differences, int64_t differing, std::string found) {
  differences_ = std::move(differences);
  differing_ = differing;
  current_ = 0;
  onDifference_ = false;
  status_ = std::move(found);
}

// With differences {10, 20, 30}: cursor at 20 picks index 2 (30); cursor at 35 runs past the end
// and wraps to index 0; with no cursor, the one after the difference shown, else the first.
std::optional<std::size_t> DifferenceWalk::Next(std::optional<int64_t> cursorByte) const {
  if (differences_.empty()) return std::nullopt;
  std::size_t next = 0;
  if (cursorByte) {
    next = static_cast<std::size_t>(std::upper_bound(differences_.begin(), differences_.end(), *cursorByte) -
                                    differences_.begin());
  } else if (onDifference_) {
    next = current_ + 1;
  }
  return next < differences_.size() ? next : 0;
}

std::optional<std::size_t> DifferenceWalk::Previous(std::optional<int64_t> cursorByte) const {
  if (differences_.empty()) return std::nullopt;
  std::size_t before = 0;  // differences before the cursor's byte
  if (cursorByte) {
    before = static_cast<std::size_t>(std::lower_bound(differences_.begin(), differences_.end(), *cursorByte) -
                                      differences_.begin());
  } else if (onDifference_) {
    before = current_;
  }
  // With {10, 20, 30}: cursor at 20 leaves 1 before it, so index 0; cursor at 5 leaves none, so it
  // wraps to the last.
  return before > 0 ? before - 1 : differences_.size() - 1;
}

void DifferenceWalk::Shown(std::size_t index) {
  current_ = index;
  onDifference_ = true;
  // Counts against differing_, all the differences, not only those kept: index 0 of 12 at byte 10
  // reads "1 of 12 differences, byte 10".
  status_ = std::to_string(index + 1) + " of " + std::to_string(differing_) + " differences, byte " +
            std::to_string(differences_[index]);
}

}  // namespace ov
