// The bytes a listing open in the Notepad shows, read back with the same
// reader as octaview-list --reverse: its text handed over in pieces (never
// gathered whole), and the byte numbers where it differs from another file.
// Free of Qt; the window drives both.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/reverse_job.h"
#include "listing/reverse.h"

namespace ov {

class InputFile;
class TextDocument;

// The document's text from its start, a piece at a time, for
// WriteListingBytes. Raises ov::Exception when the file under the document
// was changed in place since it was read: its bytes are no longer the ones
// shown.
ListingText DocumentListingText(const TextDocument& document);

// "Byte 20: its cells disagree: RAW ',', ASC '44', HEX '90'": the reader's
// message without the line it starts with, for a window that moves to it.
std::string DisagreementText(const DisagreeingCell& cell);

// Where a listing open in the Notepad differs from another file: a listing
// (told by its header, and read back to its bytes into a temporary file) or
// any other file, byte for byte. Byte numbers are matched: byte N of the
// listing against the other listing's byte N, or the other file's byte at
// offset N-1. Bytes the other lacks differ. Runs in steps, so that a window
// stays live; memory is a few blocks plus the differing byte numbers kept,
// at most `limit` of them.
class DifferenceFinder {
 public:
  DifferenceFinder(const TextDocument& document, const std::string& otherPath, std::size_t limit);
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

  const TextDocument& document_;
  std::string otherPath_;
  std::size_t limit_;
  std::unique_ptr<InputFile> other_;
  bool otherIsListing_ = false;
  bool otherFailed_ = false;
  // The other listing's bytes, read back into an unnamed temporary file.
  int otherBytesFd_ = -1;
  int64_t otherFirst_ = 1;   // the other's byte number at otherBytesFd_'s offset 0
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

}  // namespace ov
