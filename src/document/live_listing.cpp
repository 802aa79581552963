/*
 * Presents a file as the text of its hex listing without ever writing that text out. The text is
 * the header, then for each segment of kSegmentBytes file bytes a fixed set of lines: three
 * rulers, the RAW, ASC and HEX rows, and a blank line. Every offset in it is worked out from
 * segment sizes; only RAW cells differ in length, by byte value (extra_). When any byte value has
 * extra bytes, a counter thread sums them run by run into runStart_ and publishes its progress in
 * runs_, so Size, LineCount and the searches see the text grow. Text is produced on demand by the
 * printer itself, one segment at a time.
 */
#include "document/live_listing.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>

#include "document/file_blocks.h"
#include "listing/listing.h"
#include "listing/utf8.h"
#include "listing/windows1252.h"
#include "platform/errors.h"
#include "platform/text.h"

namespace ov {

namespace {

// A ListingOutput into a string.
class StringListing final : public ListingOutput {
 public:
  explicit StringListing(std::string& out) : out_(out) {}
  char* Reserve(std::size_t n) override {
    // Grows the string to hold n more bytes; the returned pointer stays valid until the next
    // Reserve.
    out_.resize(used_ + n);
    return out_.data() + used_;
  }
  void Commit(std::size_t n) override {
    used_ += n;
    // Shrinks the string back to what was actually written.
    out_.resize(used_);
  }

 private:
  std::string& out_;
  std::size_t used_ = 0;
};

// The rulers' three lines, each with its CR LF, and a row's fixed parts:
// label and CR LF, and the blank line.
struct Shape {
  int64_t ruler[3] = {};
  int64_t rulers = 0;
  Shape() {
    // Each ruler line's length includes its line end, found from the LF after the previous line.
    const std::string& r = SegmentRulers();
    std::size_t from = 0;
    for (int64_t& line : ruler) {
      const std::size_t lf = r.find('\n', from);
      line = static_cast<int64_t>(lf + 1 - from);
      from = lf + 1;
    }
    rulers = static_cast<int64_t>(r.size());
  }
};
const Shape& TheShape() {
  static const Shape shape;
  return shape;
}
// A row's label and its CR LF.
constexpr int64_t kRowFixed = kRowLabelWidth + 2;
// A segment's bytes besides its cells: rulers, three rows' labels and line
// ends, the blank line.
int64_t SegmentFixed() { return TheShape().rulers + 3 * kRowFixed + 2; }
// A segment of c cells, e extra bytes in its RAW row.
int64_t SegmentBytes(int c, int64_t e) { return SegmentFixed() + 3 * int64_t{kCellWidth} * c + e; }

// Where line j of a segment of c cells and e extra RAW bytes starts, from the
// segment's start (e matters only past the RAW row).
int64_t LineInSegment(int j, int c, int64_t e) {
  const Shape& shape = TheShape();
  // A row's bytes without extra ones. Lines below RAW shift by e, so ASC starts at rulers + row +
  // e.
  const int64_t row = kRowFixed + int64_t{kCellWidth} * c;
  switch (j) {
    case kTensRulerLine: return 0;
    case kUnitsRulerLine: return shape.ruler[0];
    case kRuleLine: return shape.ruler[0] + shape.ruler[1];
    case kRawLine: return shape.rulers;
    case kAscLine: return shape.rulers + row + e;
    case kHexLine: return shape.rulers + 2 * row + e;
    // The blank line.
    default: return shape.rulers + 3 * row + e;
  }
}

// The extra bytes of n bytes' RAW cells; only bytes from 0x80 have any, so
// runs of eight below it are passed over a word at a time.
int64_t ExtraOf(const uint8_t (&extra)[256], const uint8_t* p, std::size_t n) {
  int64_t sum = 0;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t word;
    std::memcpy(&word, p + i, 8);
    // All eight bytes are below 0x80, so there are no extra bytes.
    if ((word & 0x8080808080808080ULL) == 0) continue;
    for (std::size_t k = i; k < i + 8; ++k) sum += extra[p[k]];
  }
  for (; i < n; ++i) sum += extra[p[i]];
  return sum;
}

int64_t Columns(std::string_view text, bool utf8) {
  // In UTF-8, each byte that is not a continuation byte counts as a column; otherwise every byte
  // is a column.
  if (!utf8) return static_cast<int64_t>(text.size());
  return std::count_if(text.begin(), text.end(),
                       [](char b) { return !IsUtf8Continuation(static_cast<unsigned char>(b)); });
}

}  // namespace

LiveListing::LiveListing(const std::string& path, ListingEncoding encoding) : encoding_(encoding) {
  // Refused before the file is opened, since the path goes into the header.
  if (HoldsLineBreak(path)) throw Exception(LineBreakInNameText(path));
  file_ = std::make_unique<FileBlocks>(path);
  bytes_ = file_->Size();
  segments_ = SegmentCount(bytes_);
  StringListing header(header_);
  // The header is written once; its length is the base of every later offset.
  WriteListingHeader(header, path, bytes_, std::to_string(bytes_), encoding_);

  // Each byte value's RAW cell measured from the printer itself.
  for (int v = 0; v < 256; ++v) {
    char cell[16];
    const auto b = static_cast<uint8_t>(v);
    const auto n = PutCells(cell, ListingRow::Raw, &b, 1, encoding_) - cell;
    // PutCells returns the end of what it wrote; whatever goes beyond one cell's width is that
    // byte value's extra.
    extra_[v] = static_cast<uint8_t>(n - kCellWidth);
    anyExtra_ = anyExtra_ || extra_[v] != 0;
  }

  const bool utf8 = encoding_ == ListingEncoding::Utf8;
  const std::size_t lf = header_.find('\n');
  // The header is two lines, each ending in CR LF. The first is measured without its CR LF, and
  // the second from just after the first LF, less its own CR LF.
  widest_ = std::max(Columns(std::string_view(header_).substr(0, lf - 1), utf8),
                     Columns(std::string_view(header_).substr(lf + 1, header_.size() - lf - 3), utf8));
  if (segments_ > 0) widest_ = std::max<int64_t>(widest_, kRowWidth);

  // Runs of kIndexSegments segments, rounded up: 2 * kIndexSegments + 1 segments make 3 runs.
  const int64_t runs = (segments_ + kIndexSegments - 1) / kIndexSegments;
  if (!anyExtra_) {
    // With no extra bytes, every run counts as known at once and runStart_ stays empty, so no
    // counting thread is needed.
    runs_ = runs + 1;
    return;
  }
  // runStart_[r] holds the extra bytes before run r, with entry 0 being 0; runs_ is how many of
  // its entries are filled.
  runStart_.assign(static_cast<std::size_t>(runs + 1), 0);
  runs_ = 1;
  // Started last, once everything it reads has been set.
  counter_ = std::thread([this] { Count(); });
}

LiveListing::~LiveListing() {
  stop_ = true;
  // The counter thread exists only when some byte value has extra bytes.
  if (counter_.joinable()) counter_.join();
}

const std::string& LiveListing::Path() const { return file_->Path(); }

bool LiveListing::FileChanged() const { return file_->Written(); }

const FileIdentity& LiveListing::Opened() const { return file_->Opened(); }

void LiveListingBytes::Read(int64_t index, int64_t count, std::vector<uint8_t>& out) const {
  // Sized to what lies between index and Size(), never below 0, then cut down to what ReadBytes
  // returned.
  out.resize(static_cast<std::size_t>(std::clamp<int64_t>(std::min(count, Size() - index), 0, count)));
  out.resize(listing_.ReadBytes(index, out.data(), out.size()));
}

std::size_t LiveListing::ReadBytes(int64_t from, uint8_t* into, std::size_t n) const {
  // Returns n cut to the file's size as opened.
  if (from < 0 || from >= bytes_) return 0;
  n = static_cast<std::size_t>(std::min<int64_t>(static_cast<int64_t>(n), bytes_ - from));
  std::size_t done = 0;
  while (done < n) {
    const FileBlocks::Span span = file_->At(from + static_cast<int64_t>(done));
    if (span.length == 0) {
      // Past what the file holds now: read as NULs, as a cut reads.
      std::memset(into + done, 0, n - done);
      break;
    }
    const std::size_t k = std::min(span.length, n - done);
    std::memcpy(into + done, span.data, k);
    done += k;
  }
  return n;
}

void LiveListing::Count() {
  // One run after another; a run in a hole is all NULs, which have no extra
  // bytes.
  constexpr int64_t kRunBytes = kIndexSegments * kSegmentBytes;
  std::vector<uint8_t> buffer(static_cast<std::size_t>(FileBlocks::kBlock));
  int64_t extra = 0;
  try {
    // Each run's total goes into the entry after it, and runs are counted in order.
    for (int64_t run = 0; run + 1 < static_cast<int64_t>(runStart_.size()); ++run) {
      const int64_t end = std::min(bytes_, (run + 1) * kRunBytes);
      int64_t at = run * kRunBytes;
      while (at < end) {
        if (stop_) return;
        // Skips past a hole, but never beyond this run's end.
        const int64_t data = std::min(file_->NextData(at), end);
        if (data > at) {
          at = data;
          continue;
        }
        const auto n = static_cast<std::size_t>(std::min<int64_t>(end - at, FileBlocks::kBlock));
        // Past the block cache: the pass would only push the screen's blocks out.
        const ssize_t got = file_->ReadFresh(at, reinterpret_cast<char*>(buffer.data()), n);
        // A failed read leaves runs_ where it stands; failed_ lets WaitForLines give up.
        if (got < 0) {
          failed_ = true;
          return;
        }
        // What a cut took away reads as NULs, which add nothing.
        extra += ExtraOf(extra_, buffer.data(), static_cast<std::size_t>(got));
        // Moves on by n even after a short read.
        at += static_cast<int64_t>(n);
      }
      runStart_[static_cast<std::size_t>(run + 1)] = extra;
      // Released after the entry is written, so a reader that acquires runs_ sees runStart_ filled
      // up to that run.
      runs_.store(run + 2, std::memory_order_release);
    }
  } catch (...) {
    failed_ = true;
  }
}

bool LiveListing::LinesComplete() const {
  // Complete when every entry of runStart_ has been filled.
  return !anyExtra_ || runs_.load(std::memory_order_acquire) == static_cast<int64_t>(runStart_.size());
}

bool LiveListing::WaitForLines(const std::function<bool()>& stopped) const {
  while (!LinesComplete()) {
    if (failed_ || (stopped && stopped())) return false;
    // Polls every 5 ms; a failed count ends the wait with false.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

int64_t LiveListing::KnownSegments() const {
  if (LinesComplete()) return segments_;
  // runs_ - 1 runs have been counted: with runs_ at 3, that is twice kIndexSegments segments,
  // capped at the total.
  return std::min(segments_, (runs_.load(std::memory_order_acquire) - 1) * kIndexSegments);
}

int LiveListing::CellsOf(int64_t s) const {
  // The last segment may hold fewer bytes.
  return static_cast<int>(std::min<int64_t>(kSegmentBytes, bytes_ - s * kSegmentBytes));
}

int64_t LiveListing::ExtraBefore(int64_t s) const {
  if (!anyExtra_) return 0;
  // The text's end (asked for its size, over and over) needs no run read.
  if (s >= segments_ && LinesComplete()) return runStart_.back();
  // The run's total comes from runStart_; the segments before s within the run are summed from
  // bytes read here.
  const int64_t run = s / kIndexSegments;
  const int64_t within = s % kIndexSegments;
  const int64_t base = runStart_[static_cast<std::size_t>(run)];
  if (within == 0) return base;
  std::lock_guard<std::mutex> lock(mutex_);
  // Two runs kept: a screen may stand across the boundary of two.
  if (cached_[0].run != run) std::swap(cached_[0], cached_[1]);
  Prefix& prefix = cached_[0];
  if (prefix.run != run) {
    const int64_t first = run * kIndexSegments;
    const int64_t count = std::min(kIndexSegments, segments_ - first);
    std::vector<uint8_t> bytes(static_cast<std::size_t>(count * kSegmentBytes));
    bytes.resize(ReadBytes(first * kSegmentBytes, bytes.data(), bytes.size()));
    // sums[k] holds the extra bytes of the run's first k segments.
    prefix.sums.assign(static_cast<std::size_t>(count + 1), 0);
    int32_t sum = 0;
    for (int64_t k = 0; k < count; ++k) {
      const auto from = static_cast<std::size_t>(k * kSegmentBytes);
      sum += static_cast<int32_t>(
          ExtraOf(extra_, bytes.data() + from, std::min<std::size_t>(kSegmentBytes, bytes.size() - from)));
      prefix.sums[static_cast<std::size_t>(k + 1)] = sum;
    }
    prefix.run = run;
  }
  return base + prefix.sums[static_cast<std::size_t>(within)];
}

int64_t LiveListing::SegmentStart(int64_t s) const {
  const int64_t whole = bytes_ / kSegmentBytes;
  // Counts whole segments first, then a short last one: with 2.5 segments of bytes, segment 3
  // starts after the header, 2 full segments and one segment of half the cells, plus the extras.
  int64_t at = static_cast<int64_t>(header_.size()) + std::min(s, whole) * SegmentBytes(kSegmentBytes, 0);
  if (s > whole) at += SegmentBytes(static_cast<int>(bytes_ % kSegmentBytes), 0);
  return at + ExtraBefore(s);
}

// The start of the first segment not yet known, which is the end of the text once all segments are
// counted.
int64_t LiveListing::Size() const { return SegmentStart(KnownSegments()); }

int64_t LiveListing::ScannedBytes() const { return Size(); }

int64_t LiveListing::SegmentAt(int64_t offset) const {
  const int64_t known = KnownSegments();
  if (!anyExtra_) {
    // A short last segment ends sooner than a whole one.
    const int64_t s = std::min(known, (offset - static_cast<int64_t>(header_.size())) / SegmentBytes(kSegmentBytes, 0));
    return s < known && SegmentStart(s + 1) <= offset ? s + 1 : s;
  }
  // The run first (its start needs no reading), then the segment in it.
  int64_t lo = 0, hi = (known + kIndexSegments - 1) / kIndexSegments;
  // lo moves only to runs that start at or before offset.
  while (hi - lo > 1) {
    const int64_t mid = (lo + hi) / 2;
    (SegmentStart(mid * kIndexSegments) <= offset ? lo : hi) = mid;
  }
  int64_t first = lo * kIndexSegments, last = std::min(known, first + kIndexSegments);
  while (last - first > 1) {
    const int64_t mid = (first + last) / 2;
    (SegmentStart(mid) <= offset ? first : last) = mid;
  }
  // The bound last is never tried by the search, so it wins here when it starts at or before
  // offset.
  return SegmentStart(last) <= offset ? last : first;
}

// The header's lines, each segment's lines, and one last line at the end of the text.
int64_t LiveListing::LineCount() const { return kHeaderLines + kSegmentLines * KnownSegments() + 1; }

Offset LiveListing::LineStart(LineNumber lineNumber) const {
  const int64_t line = std::clamp<int64_t>(lineNumber.Get(), 0, LineCount() - 1);
  if (line == 0) return Offset(0);
  if (line == 1) return Offset(static_cast<int64_t>(header_.find('\n') + 1));
  const int64_t s = (line - kHeaderLines) / kSegmentLines;
  const int j = static_cast<int>((line - kHeaderLines) % kSegmentLines);
  const int64_t start = SegmentStart(s);
  // The last line, at the end of the text.
  if (s >= segments_) return Offset(start);
  // The RAW row's extra bytes count only for the lines below it.
  const int64_t e = j > kRawLine ? ExtraBefore(s + 1) - ExtraBefore(s) : 0;
  return Offset(start + LineInSegment(j, CellsOf(s), e));
}

Offset LiveListing::LineTextEnd(LineNumber line) const {
  // Otherwise, the next line's start less its CR LF.
  if (line.Get() + 1 >= kHeaderLines + kSegmentLines * segments_ + 1) return End();
  return LineStart(line + 1) - 2;
}

LineNumber LiveListing::LineOf(Offset offsetAt) const {
  const int64_t offset = std::clamp<int64_t>(offsetAt.Get(), 0, Size());
  const auto header = static_cast<int64_t>(header_.size());
  if (offset < header) return LineNumber(offset <= static_cast<int64_t>(header_.find('\n')) ? 0 : 1);
  const int64_t s = SegmentAt(offset);
  const int64_t first = kHeaderLines + kSegmentLines * s;
  if (s >= segments_) return LineNumber(first);
  int j = kBlankLine;
  while (j > 0 && LineStart(LineNumber(first + j)).Get() > offset) --j;
  return LineNumber(first + j);
}

std::string LiveListing::SegmentText(int64_t s) const {
  uint8_t cells[kSegmentBytes];
  const int count = CellsOf(s);
  ReadBytes(s * kSegmentBytes, cells, static_cast<std::size_t>(count));
  std::string text;
  StringListing out(text);
  WriteSegment(out, cells, count, 1, encoding_);
  return text;
}

std::string LiveListing::LineWithEnd(int64_t line) const {
  const int64_t start = LineStart(LineNumber(line)).Get();
  // Reads up to the next line's start, so the line end is included; the last line runs to Size.
  const int64_t end = line + 1 < LineCount() ? LineStart(LineNumber(line + 1)).Get() : Size();
  return Bytes(Offset(start), end - start);
}

void LiveListing::ForEachChunk(Offset beginAt, Offset endAt,
                               const std::function<bool(const char*, std::size_t)>& chunk) const {
  const int64_t size = Size();
  int64_t begin = std::clamp<int64_t>(beginAt.Get(), 0, size);
  const int64_t end = std::clamp<int64_t>(endAt.Get(), begin, size);
  const auto header = static_cast<int64_t>(header_.size());
  if (begin < header) {
    const int64_t n = std::min(end, header) - begin;
    // The header's part is served straight from header_.
    if (n > 0 && !chunk(header_.data() + begin, static_cast<std::size_t>(n))) return;
    begin += n;
  }
  if (begin >= end) return;
  // Whole segments as the printer writes them, a run of them per call.
  int64_t s = SegmentAt(begin);
  int64_t at = SegmentStart(s);
  std::string text;
  while (at < end && s < segments_) {
    text.clear();
    // Up to 256 segments per call, fewer once the text reaches end.
    for (int k = 0; k < 256 && s < segments_ && at + static_cast<int64_t>(text.size()) < end; ++k, ++s) {
      text += SegmentText(s);
    }
    const int64_t from = std::max<int64_t>(begin - at, 0);
    const int64_t to = std::min<int64_t>(static_cast<int64_t>(text.size()), end - at);
    // A callback that returns false ends the walk.
    if (to > from && !chunk(text.data() + from, static_cast<std::size_t>(to - from))) return;
    at += static_cast<int64_t>(text.size());
  }
}

Column LiveListing::ColumnOf(Offset offset) const {
  const LineNumber line = LineOf(offset);
  const Offset start = LineStart(line);
  // Characters from the line's start; for Windows-1252 these are bytes.
  return Column(Columns(Bytes(start, offset - start), encoding_ == ListingEncoding::Utf8));
}

Offset LiveListing::OffsetOfColumn(LineNumber line, Column column) const {
  const Offset start = LineStart(line);
  const std::string text = Bytes(start, LineTextEnd(line) - start);
  if (encoding_ != ListingEncoding::Windows1252) {
    int64_t counted = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (IsUtf8Continuation(static_cast<unsigned char>(text[i]))) continue;
      // Returns the byte that starts the character numbered column; a column past the line's text
      // gives the end of the text.
      if (counted++ >= column.Get()) return start + static_cast<int64_t>(i);
    }
    return start + static_cast<int64_t>(text.size());
  }
  // One byte per column, kept within the line's text.
  return start + std::clamp<int64_t>(column.Get(), 0, static_cast<int64_t>(text.size()));
}

Offset LiveListing::NextChar(Offset offset) const {
  if (offset.Get() >= Size()) return End();
  const std::string ahead = Bytes(offset, 4);
  // CR LF is a single step.
  if (ahead[0] == '\r' && ahead.size() > 1 && ahead[1] == '\n') return offset + 2;
  if (encoding_ == ListingEncoding::Windows1252) return offset + 1;
  // As any text reads: a byte that starts no valid sequence (the middle of
  // a character) is a character of its own.
  const Utf8Char c = DecodeUtf8(ahead.data(), ahead.size());
  return offset + (c.length > 0 ? c.length : 1);
}

Offset LiveListing::PreviousChar(Offset offset) const {
  if (offset.Get() <= 0) return Offset(0);
  const Offset from(std::max<int64_t>(0, offset.Get() - 4));
  const std::string behind = Bytes(from, offset - from);
  std::size_t i = behind.size() - 1;
  // CR LF is a single step back.
  if (behind[i] == '\n' && i > 0 && behind[i - 1] == '\r') return offset - 2;
  if (encoding_ == ListingEncoding::Windows1252) return offset - 1;
  // The longest valid sequence that ends here; else the byte alone.
  for (std::size_t k = std::min<std::size_t>(4, behind.size()); k > 1; --k) {
    const std::size_t start = behind.size() - k;
    if (DecodeUtf8(behind.data() + start, k).length == static_cast<int>(k)) return from + static_cast<int64_t>(start);
  }
  return offset - 1;
}

std::u32string LiveListing::Characters(Offset offset, Offset end, std::size_t count) const {
  std::u32string out;
  // At most four bytes per character, with count held to 1 Mi characters.
  const int64_t most = static_cast<int64_t>(std::min<std::size_t>(count, std::size_t{1} << 20) * 4);
  const std::string bytes = Bytes(offset, std::min(end - offset, most));
  const bool utf8 = encoding_ == ListingEncoding::Utf8;
  for (std::size_t i = 0; i < bytes.size() && out.size() < count;) {
    const Utf8Char c = utf8 ? DecodeUtf8(bytes.data() + i, bytes.size() - i) : Utf8Char{};
    // A byte that decodes to no UTF-8 character is read as a Windows-1252 character.
    if (c.length > 0) {
      out.push_back(c.code);
      i += static_cast<std::size_t>(c.length);
    } else {
      out.push_back(Windows1252TextChar(static_cast<uint8_t>(bytes[i++])));
    }
  }
  return out;
}

int64_t LiveListing::CharsBefore(Offset offsetAt) const {
  const int64_t offset = std::clamp<int64_t>(offsetAt.Get(), 0, Size());
  // One byte, one character.
  if (encoding_ == ListingEncoding::Windows1252) return offset;
  const auto header = static_cast<int64_t>(header_.size());
  // Within the header: the header's characters up to offset.
  if (offset <= header) return Columns(std::string_view(header_).substr(0, static_cast<std::size_t>(offset)), true);
  // Every cell is three characters whatever its bytes: a whole segment's
  // characters are its bytes less the RAW row's extra ones.
  const int64_t s = SegmentAt(offset);
  const int64_t start = SegmentStart(s);
  const int64_t before = Columns(header_, true) + (start - header - ExtraBefore(s));
  return before + Columns(Bytes(Offset(start), offset - start), true);
}

Offset LiveListing::OffsetOfChar(int64_t k) const {
  if (k <= 0) return Offset(0);
  if (encoding_ == ListingEncoding::Windows1252) return Offset(std::min(k, Size()));
  // Gives the offset in text of the character numbered chars; exactly at the end it gives the end,
  // and beyond the end nothing.
  const auto walk = [](std::string_view text, int64_t chars) -> std::optional<int64_t> {
    int64_t counted = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (IsUtf8Continuation(static_cast<unsigned char>(text[i]))) continue;
      if (counted++ == chars) return static_cast<int64_t>(i);
    }
    return counted == chars ? std::optional<int64_t>(static_cast<int64_t>(text.size())) : std::nullopt;
  };
  const int64_t headerChars = Columns(header_, true);
  if (k <= headerChars) return Offset(*walk(header_, k));
  // A full segment's length in characters, which is its size with no extra bytes.
  const int64_t full = SegmentBytes(kSegmentBytes, 0);
  const int64_t s = (k - headerChars) / full;
  // Past the known segments: the end.
  if (s >= KnownSegments()) return End();
  const auto at = walk(SegmentText(s), (k - headerChars) - s * full);
  // Beyond this segment's text: the end.
  return at ? Offset(SegmentStart(s) + *at) : End();
}

}  // namespace ov
