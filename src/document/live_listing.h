// A file's listing made from its bytes as it is read, never written out: the
// text octaview-list would write for the whole file, line by line as the
// view asks for it, through the same printer (WriteListingHeader,
// WriteSegment). Where a line starts is arithmetic: every segment has the
// same lines but its RAW row, whose cells take 3 bytes in Windows-1252 and 3
// to 5 in UTF-8 (a byte from 0x80 is its Windows-1252 character there). So
// a Windows-1252 listing knows all its lines at once; a UTF-8 one counts
// those extra bytes per run of kIndexSegments segments on a thread of its
// own (holes of a sparse file skipped), keeping one number per run: 8 bytes
// per 200 KiB of file. Immutable once made; any thread may read it.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "document/text_source.h"
#include "listing/byte_search.h"
#include "platform/file_identity.h"

namespace ov {

class FileBlocks;

class LiveListing : public TextSource {
 public:
  // Segments counted as one run of the index.
  static constexpr int64_t kIndexSegments = 4096;

  // Opens `path` without blocking (FIFOs and devices refused with the
  // platform's errors, a name with a line break refused as octaview-list
  // refuses it); raises ov::Exception when it cannot. The listing holds the
  // bytes the file has now.
  LiveListing(const std::string& path, ListingEncoding encoding);
  ~LiveListing() override;
  LiveListing(const LiveListing&) = delete;
  LiveListing& operator=(const LiveListing&) = delete;

  const std::string& Path() const;
  // The listed bytes: all of the file as opened.
  int64_t ByteCount() const { return bytes_; }
  // Copies up to n listed bytes from index `from` (0 = the file's first);
  // returns how many there were.
  std::size_t ReadBytes(int64_t from, uint8_t* into, std::size_t n) const;
  // Whether the file was written to since it was opened.
  bool FileChanged() const;
  // The file as it was when opened.
  const FileIdentity& Opened() const;

  // Waits until the lines are all known, asking `stopped` (when set) every
  // few milliseconds whether to give up: true when they are. False too when
  // the file could not be read to its end.
  bool WaitForLines(const std::function<bool()>& stopped) const;

  // --- TextSource ---
  int64_t Size() const override;
  void ForEachChunk(Offset begin, Offset end,
                    const std::function<bool(const char*, std::size_t)>& chunk) const override;
  uint64_t Version() const override { return 0; }
  ListingEncoding Encoding() const override { return encoding_; }
  bool CrLf() const override { return true; }
  bool LinesComplete() const override;
  int64_t ScannedBytes() const override;
  int64_t LineCount() const override;
  Offset LineStart(LineNumber line) const override;
  Offset LineTextEnd(LineNumber line) const override;
  LineNumber LineOf(Offset offset) const override;
  int64_t WidestLine() const override { return widest_; }
  Column ColumnOf(Offset offset) const override;
  Offset OffsetOfColumn(LineNumber line, Column column) const override;
  Offset NextChar(Offset offset) const override;
  Offset PreviousChar(Offset offset) const override;
  std::u32string Characters(Offset offset, Offset end, std::size_t count) const override;
  int64_t CharsBefore(Offset offset) const override;
  Offset OffsetOfChar(int64_t k) const override;

 private:
  int64_t Segments() const { return segments_; }
  // Cells in segment s (50 but in a short last one).
  int CellsOf(int64_t s) const;
  // The RAW row's bytes beyond 3 per cell, before segment s (s at most the
  // known segments).
  int64_t ExtraBefore(int64_t s) const;
  // Where segment s starts in the text; Segments() gives the text's end.
  int64_t SegmentStart(int64_t s) const;
  // The segment whose text holds `offset` (from the header's end).
  int64_t SegmentAt(int64_t offset) const;
  // Segments whose start is known: all, once the index is complete.
  int64_t KnownSegments() const;
  // The text of segment s as WriteSegment writes it.
  std::string SegmentText(int64_t s) const;
  // The line's text with its CR LF.
  std::string LineWithEnd(int64_t line) const;
  void Count();

  std::unique_ptr<FileBlocks> file_;
  ListingEncoding encoding_;
  int64_t bytes_ = 0;
  int64_t segments_ = 0;
  std::string header_;
  int64_t widest_ = 0;
  // The extra bytes of each byte value's RAW cell.
  uint8_t extra_[256] = {};
  bool anyExtra_ = false;

  // runStart_[k]: the extra bytes before run k; runs_ of them are known.
  std::vector<int64_t> runStart_;
  std::atomic<int64_t> runs_{0};
  std::atomic<bool> failed_{false};
  std::atomic<bool> stop_{false};
  // A run's extra bytes before each of its segments, for the two runs last
  // asked for.
  struct Prefix {
    int64_t run = -1;
    std::vector<int32_t> sums;
  };
  mutable std::mutex mutex_;
  mutable Prefix cached_[2];
  std::thread counter_;
};

// The listed bytes of a live listing, read from its file rather than from
// its HEX rows: for Find Bytes and the Values panel.
class LiveListingBytes : public ByteSource {
 public:
  explicit LiveListingBytes(const LiveListing& listing) : listing_(listing) {}
  int64_t Size() const override { return listing_.ByteCount(); }
  void Read(int64_t index, int64_t count, std::vector<uint8_t>& out) const override;

 private:
  const LiveListing& listing_;
};

}  // namespace ov
