/*
 * Reads a listing open in the Notepad back to its bytes, compares them with another file, and
 * hands the document's text to a writer in pieces. The DifferenceFinder constructor first probes
 * the other file's head with a ListingReader. If the other file reads as a listing, Step feeds all
 * of it through that reader, whose callback writes its bytes into an unlinked temporary file. Only
 * then does Step feed the document through a second reader, whose callback Compare reads the
 * other's bytes at the same byte numbers: from the temporary file, or straight from a plain other
 * file. The one buffer_ serves both the other's text and the compared bytes.
 */
#include "ui/notepad/listing_bytes.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/errors.h"
#include "platform/fileio.h"
#include "document/text_document.h"

namespace ov {

namespace {

// Read between two looks at the keys, and the probe for a listing's header.
constexpr int64_t kStepBytes = int64_t{1} << 20;
// 64 KiB; an other file shorter than this is probed whole.
constexpr std::size_t kProbeBytes = std::size_t{64} << 10;

// Throws when the document reports that its file changed on disk, so that no piece is handed on
// from bytes that no longer match the text shown.
void CheckUnchanged(const TextDocument& document) {
  if (document.OriginalChanged()) {
    throw Exception(document.Path() + " was changed on disk by another program after it was opened, so the text "
                    "shown can no longer be read from it. Nothing was written.");
  }
}

// An unnamed file for the other listing's bytes: gone when closed.
int TemporaryFile() {
  // An empty TMPDIR counts as unset and falls back to /tmp.
  const char* folder = std::getenv("TMPDIR");
  std::string name = std::string(folder && *folder ? folder : "/tmp") + "/octaview-compare-XXXXXX";
  // mkostemp fills in the six X's of name in place, and O_CLOEXEC keeps the descriptor from being
  // inherited by child processes.
  const int fd = ::mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0) throw Exception("Unable to create a temporary file in " + name.substr(0, name.rfind('/')) + ": " +
                              std::strerror(errno));
  ::unlink(name.c_str());
  // Once unlinked, the file has no name left and its space is freed when fd closes; the caller
  // owns fd.
  return fd;
}

}  // namespace

// Each call copies up to n bytes into `into`, from where the last call stopped, and returns how
// many it copied; 0 marks the end. Every call checks the file first. The offset lives in the
// mutable capture, so each returned callable reads on its own. The document is held by reference
// and must outlive the callable.
ListingText DocumentListingText(const TextDocument& document) {
  return [&document, offset = int64_t{0}](char* into, std::size_t n) mutable -> std::size_t {
    CheckUnchanged(document);
    const std::string piece = document.Bytes(Offset(offset), static_cast<int64_t>(n));
    std::memcpy(into, piece.data(), piece.size());
    offset += static_cast<int64_t>(piece.size());
    return piece.size();
  };
}

std::string DisagreementText(const DisagreeingCell& cell) {
  std::string text = cell.Message();
  // "line N: byte K: ..." as the reader words it.
  const std::string line = "line " + std::to_string(cell.Line()) + ": ";
  if (text.compare(0, line.size(), line) == 0) text.erase(0, line.size());
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
  return text;
}

DifferenceFinder::DifferenceFinder(const TextDocument& document, const std::string& otherPath, std::size_t limit)
    : document_(document), otherPath_(otherPath), limit_(limit), buffer_(static_cast<std::size_t>(kStepBytes)) {
  other_ = std::make_unique<InputFile>(otherPath);
  // The other's size on disk: for a listing, the text size that progress counts; for a plain file,
  // it becomes otherSize_ below.
  otherTextSize_ = other_->Size();
  // A listing is told by its header line: read a little, and see whether
  // the reader takes it.
  otherBytesFd_ = TemporaryFile();
  // Writes each run of the other listing's bytes at its byte number less the first byte's number,
  // so offset 0 holds the other's first byte. A write that returns 0 is reported as ENOSPC, and
  // short writes loop.
  otherReader_ = std::make_unique<ListingReader>(
      [this](int64_t byteNumber, const uint8_t* bytes, std::size_t n) {
        // otherSize_ still 0 means nothing has been written yet, so the first byte's number is
        // taken before any offset is worked out. For example, a listing starting at byte 1001 puts
        // byte 1001 at offset 0.
        if (otherSize_ == 0) otherFirst_ = otherReader_->FirstByte();
        const int64_t at = byteNumber - otherFirst_;
        for (std::size_t done = 0; done < n;) {
          const ssize_t put = ::pwrite(otherBytesFd_, bytes + done, n - done, at + static_cast<int64_t>(done));
          if (put < 0 && errno == EINTR) continue;
          if (put <= 0) RaiseIoError(put < 0 ? errno : ENOSPC, "a temporary file");
          done += static_cast<std::size_t>(put);
        }
        // max, so that a run written below the end never shrinks the measured size.
        otherSize_ = std::max(otherSize_, at + static_cast<int64_t>(n));
      },
      true);
  // For example, a 10 KiB file is read whole, while a 5 MiB file gives only its first 64 KiB.
  const std::size_t probe = static_cast<std::size_t>(std::min<int64_t>(otherTextSize_, kProbeBytes));
  std::string head(probe, '\0');
  // One read from offset 0; it may return less than probe, and head is cut to what came.
  const ssize_t got = ::pread(other_->Fd(), head.data(), probe, 0);
  if (got < 0) RaiseIoError(errno, otherPath);
  head.resize(static_cast<std::size_t>(got));
  // Feeding the head may already write some of the other listing's bytes to the temporary file;
  // FeedOtherListing continues from otherRead_.
  try {
    otherReader_->Feed(head);
    otherIsListing_ = otherReader_->HeaderRead();
  } catch (const DamagedListing& e) {
    // Header line 1 refused: any other file. Past it: a listing out of shape.
    if (e.Line() > 1) {
      // Marks the other file as the damaged listing, and the exception leaves the constructor, so
      // no finder exists.
      otherFailed_ = true;
      throw;
    }
  }
  // How much of the other's text has been consumed; FeedOtherListing reads on from here.
  otherRead_ = static_cast<int64_t>(head.size());
  // For a plain file there is no reader and no temporary file. Compare reads byte N at offset N-1
  // (otherFirst_ 1). Both text counters go to 0, so progress counts the document alone.
  if (!otherIsListing_) {
    otherReader_.reset();
    ::close(otherBytesFd_);
    otherBytesFd_ = -1;
    otherFirst_ = 1;
    otherSize_ = otherTextSize_;
    otherRead_ = otherTextSize_ = 0;
  }
  // Fed only once otherReader_ is gone, so Compare always sees the other listing's final
  // otherSize_.
  reader_ = std::make_unique<ListingReader>(
      [this](int64_t byteNumber, const uint8_t* bytes, std::size_t n) { Compare(byteNumber, bytes, n); }, true);
}

// Closing the descriptor frees the unlinked temporary file's space.
DifferenceFinder::~DifferenceFinder() {
  if (otherBytesFd_ >= 0) ::close(otherBytesFd_);
}

// Text consumed over text to read, across both inputs. For example, a 3000000-byte other listing
// and a 1000000-byte document, with 2000000 bytes of the other read, give 2000000*1000/4000000 =
// 500. The total is at least 1, so empty inputs never divide by zero.
int DifferenceFinder::Permille() const {
  const int64_t total = std::max<int64_t>(1, otherTextSize_ + document_.Size());
  return static_cast<int>((otherRead_ + documentRead_) * 1000 / total);
}

// Meaningful only once done, when firstByte_ and count_ are set. For example, a listing of bytes
// 1..100 (one past: 101) against a plain 150-byte file (one past: 151) gives 50. A shorter other
// gives 0.
int64_t DifferenceFinder::OtherBeyond() const {
  const int64_t otherLast = otherFirst_ + otherSize_;  // one past
  return std::max<int64_t>(0, otherLast - (firstByte_ + count_));
}

// Each call reads at most one buffer: the other listing's text, a chunk per call, until its reader
// is finished and reset; then the document.
bool DifferenceFinder::Step() {
  if (done_) return true;
  if (otherReader_) {
    FeedOtherListing();
  } else {
    FeedDocument();
  }
  return done_;
}

void DifferenceFinder::FeedOtherListing() {
  try {
    const ssize_t got = ::pread(other_->Fd(), buffer_.data(), buffer_.size(), otherRead_);
    if (got < 0) RaiseIoError(errno, otherPath_);
    // At end of file, Finish may hand the reader's last bytes to the callback. Resetting the
    // reader turns Step to the document.
    if (got == 0) {
      otherReader_->Finish();
      otherReader_.reset();
      return;
    }
    otherReader_->Feed(std::string_view(reinterpret_cast<const char*>(buffer_.data()), static_cast<std::size_t>(got)));
    otherRead_ += got;
  } catch (const DamagedListing&) {
    // Lets the caller tell this DamagedListing from one raised by the document's own reader.
    otherFailed_ = true;
    throw;
  }
}

// An empty piece is the end: Finish flushes the reader, and its first byte and count become those
// reported by FirstByte, Count and OtherBeyond.
void DifferenceFinder::FeedDocument() {
  const std::string piece = document_.Bytes(Offset(documentRead_), kStepBytes);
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

// Runs for each run of the document listing's bytes, starting at byteNumber. For example, with
// otherFirst_ 1, otherSize_ 150 and a run of 100 from byte 101: at is 100, from is 0, and to is
// clamp(50, 0, 100) = 50, so bytes 151..200 all differ.
void DifferenceFinder::Compare(int64_t byteNumber, const uint8_t* bytes, std::size_t n) {
  // The other's bytes at the same numbers, chunk indices [from, to); those
  // it lacks differ.
  const int64_t at = byteNumber - otherFirst_;
  const int64_t chunk = static_cast<int64_t>(n);
  // A run that starts before the other's first byte skips its head; with otherFirst_ 11 and a run
  // from byte 1, at is -10 and from is 10.
  const int64_t from = std::clamp<int64_t>(-at, 0, chunk);
  int64_t to = std::clamp<int64_t>(otherSize_ - at, from, chunk);
  // The temporary file for another listing, else the other file itself.
  const int fd = otherBytesFd_ >= 0 ? otherBytesFd_ : other_->Fd();
  for (int64_t done = from; done < to;) {
    const ssize_t got = ::pread(fd, buffer_.data() + done, static_cast<std::size_t>(to - done), at + done);
    // An interrupted read retries the same range.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) RaiseIoError(errno, otherPath_);
    // Cut short since it was measured: the rest differs.
    if (got == 0) to = done;
    done += got;
  }
  // differing_ counts every mismatch; only the first limit_ byte numbers are kept.
  for (int64_t i = 0; i < chunk; ++i) {
    if (i >= from && i < to && buffer_[static_cast<std::size_t>(i)] == bytes[i]) continue;
    ++differing_;
    if (differences_.size() < limit_) differences_.push_back(byteNumber + i);
  }
}

}  // namespace ov
