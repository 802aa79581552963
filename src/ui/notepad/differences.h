// Compare With and the walk through its differences (F8, Shift+F8): where a
// listing open in the Notepad differs from another file, byte for byte, and
// which difference the window shows. Free of Qt; the window wires it to its
// menu and status bar.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "listing/reverse.h"
#include "platform/fd.h"
#include "ui/notepad/task_control.h"

namespace ov {

class InputFile;
class TextSource;

// Where a listing open in the Notepad differs from another file: a listing
// (told by its header, and read back to its bytes into a temporary file) or
// any other file, byte for byte. Byte numbers are matched: byte N of the
// listing against the other listing's byte N, or the other file's byte at
// offset N-1. Bytes the other lacks differ. Runs in steps, between which a
// job looks at its stop flag; memory is a few blocks plus the differing byte
// numbers kept, at most `limit` of them.
class DifferenceFinder {
 public:
  DifferenceFinder(const TextSource& text, const std::string& otherPath, std::size_t limit);
  ~DifferenceFinder();
  DifferenceFinder(const DifferenceFinder&) = delete;
  DifferenceFinder& operator=(const DifferenceFinder&) = delete;

  // Whether the other file is a listing (known once constructed).
  bool OtherIsListing() const { return otherIsListing_; }
  // Reads on for a while; true once done. Raises DamagedListing (of either
  // listing: OtherFailed() says which) and ov::Exception for a file that
  // cannot be read.
  bool Step();
  bool OtherFailed() const { return otherFailed_; }
  // Done so far, in thousandths.
  int Permille() const;

  // In increasing order; at most `limit`, with Differing() counting them all.
  const std::vector<int64_t>& Differences() const { return differences_; }
  int64_t Differing() const { return differing_; }
  // The listing's first byte and how many it holds, once done.
  int64_t FirstByte() const { return firstByte_; }
  int64_t Count() const { return count_; }
  // How many bytes the other holds past the listing's last.
  int64_t OtherBeyond() const;

 private:
  void Compare(int64_t byteNumber, const uint8_t* bytes, std::size_t n);
  void FeedOtherListing();
  void FeedDocument();

  const TextSource& text_;
  std::string otherPath_;
  std::size_t limit_;
  std::unique_ptr<InputFile> other_;
  bool otherIsListing_ = false;
  bool otherFailed_ = false;
  // The other listing's bytes, read back into an unnamed temporary file.
  UniqueFd otherBytes_;
  int64_t otherFirst_ = 1;   // the other's byte number at otherBytes_'s offset 0
  int64_t otherSize_ = 0;    // bytes of the other, from otherFirst_
  int64_t otherRead_ = 0;    // of the other listing's text
  int64_t otherTextSize_ = 0;
  std::unique_ptr<ListingReader> otherReader_;
  std::unique_ptr<ListingReader> reader_;
  int64_t documentRead_ = 0;
  bool done_ = false;
  std::vector<uint8_t> buffer_;
  std::vector<int64_t> differences_;
  int64_t differing_ = 0;
  int64_t firstByte_ = 1;
  int64_t count_ = 0;
};

// What a comparison found, as the status bar says it: "3 differences from
// b.bin, the first 2 marked; b.bin holds 5 bytes more past the listing's
// last". `otherName`: the other file's name as the window shows it.
std::string FoundText(const std::string& otherName, int64_t differing, std::size_t kept, int64_t otherBeyond);

// Compares the listing open as `document` with `otherPath` from start to
// end, as a job: raises TaskStopped once `control` is stopped, and as
// DifferenceFinder does, with `otherFailed` saying whose listing was out of
// shape.
struct Comparison {
  std::vector<int64_t> differences;
  int64_t differing = 0;
  int64_t otherBeyond = 0;
};
Comparison Compare(const TextSource& text, const std::string& otherPath, std::size_t limit,
                   TaskControl& control, bool& otherFailed);

// The differences of the last comparison and the one shown: F8 and
// Shift+F8 go from the byte under the cursor, or from the difference shown
// when the cursor is on no cell, round at either end.
class DifferenceWalk {
 public:
  // A new comparison, `found` saying what it found; none shown yet.
  void Set(std::vector<int64_t> differences, int64_t differing, std::string found);
  void Clear() { Set({}, 0, std::string()); }
  bool Empty() const { return differences_.empty(); }
  const std::vector<int64_t>& Bytes() const { return differences_; }
  int64_t Differing() const { return differing_; }

  // The index of the difference to go to, from the cursor's byte number
  // (none: off the cells); none when there are no differences.
  std::optional<std::size_t> Next(std::optional<int64_t> cursorByte) const;
  std::optional<std::size_t> Previous(std::optional<int64_t> cursorByte) const;
  // The window went to difference `index`: "k of n differences, byte N".
  void Shown(std::size_t index);
  // What the status bar says: the comparison's finding, or the last move.
  const std::string& Status() const { return status_; }
  // A message of its own in the same place (what Write Bytes wrote).
  void SetStatus(std::string status) { status_ = std::move(status); }

 private:
  std::vector<int64_t> differences_;
  int64_t differing_ = 0;
  std::size_t current_ = 0;
  bool onDifference_ = false;
  std::string status_;
};

}  // namespace ov
