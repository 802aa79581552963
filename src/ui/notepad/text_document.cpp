/*
 * A piece table over a file opened for reading plus an append-only buffer of added bytes, with
 * undo and redo of edits kept as lists of pieces. A background thread scans the original once for
 * line checkpoints, UTF-8 validity, the first line end and the widest line. Line and column
 * lookups count LFs from the nearest checkpoint, reading through a 32-slot block cache. Open comes
 * before any read of the original; Insert and Erase first wait for the scan to end. Each Replace
 * and Open bumps version_, which drops cached line ends and column marks at their next use.
 */
#include "ui/notepad/text_document.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "listing/windows1252.h"
#include "platform/errors.h"
#include "platform/fileio.h"

namespace ov {

namespace {

// The original is read through 64 KiB blocks; this is also the least distance between two column
// marks on a long line.
constexpr int64_t kBlock = 64 << 10;
constexpr std::size_t kCacheBlocks = 32;  // 2 MiB
// The scan and a save read the file 1 MiB at a time.
constexpr int64_t kScanRead = 1 << 20;
// A checkpoint every 64 lines or every 1 MiB, whichever comes first, bounds how far a line lookup
// has to count.
constexpr int64_t kCheckpointLines = 64;
constexpr int64_t kCheckpointBytes = 1 << 20;

int64_t Ns(const timespec& t) { return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec; }

FileIdentity IdentityOf(const struct stat& st) {
  FileIdentity id;
  id.device = st.st_dev;
  id.inode = st.st_ino;
  id.size = st.st_size;
  id.mtimeNs = Ns(st.st_mtim);
  id.ctimeNs = Ns(st.st_ctim);
  return id;
}

// pread, again after EINTR, until n bytes or the end; the bytes read, or -1.
ssize_t ReadAt(int fd, char* into, std::size_t n, int64_t offset) {
  std::size_t done = 0;
  while (done < n) {
    const ssize_t r = ::pread(fd, into + done, n - done, static_cast<off_t>(offset + static_cast<int64_t>(done)));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return -1;
    // End of file: fewer than n bytes come back, which callers check.
    if (r == 0) break;
    done += static_cast<std::size_t>(r);
  }
  return static_cast<ssize_t>(done);
}

// Continuation bytes are 10xxxxxx; every other byte starts a character.
bool IsContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

// UTF-8 validity, byte by byte, across any split of the input.
struct Utf8Check {
  // need is how many continuation bytes are still due, and lo..hi is the range the next one must
  // fall in. The range narrows only after E0, ED, F0 and F4, which rules out overlong forms,
  // surrogates and code points past U+10FFFF.
  int need = 0;
  unsigned char lo = 0x80, hi = 0xBF;
  bool valid = true;

  // True when b starts a character (or is one): a column.
  bool Take(unsigned char b) {
    if (need > 0) {
      if (b >= lo && b <= hi) {
        --need;
        lo = 0x80;
        hi = 0xBF;
        return false;
      }
      // A byte that breaks a sequence marks the input invalid and is then taken afresh as a start,
      // so it still counts as a column.
      valid = false;
      need = 0;
      lo = 0x80;
      hi = 0xBF;
    }
    if (b < 0x80) return true;
    if (b >= 0xC2 && b <= 0xDF) {
      need = 1;
    } else if (b >= 0xE0 && b <= 0xEF) {
      need = 2;
      if (b == 0xE0) lo = 0xA0;
      if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      need = 3;
      if (b == 0xF0) lo = 0x90;
      if (b == 0xF4) hi = 0x8F;
    } else {
      // C0, C1, F5 to FF and a continuation byte with no lead byte are never valid; each still
      // counts as a column.
      valid = false;
    }
    return true;
  }
};

}  // namespace

// The background pass: the file's lines, whether it is UTF-8, its first line
// end and its widest line. Written by its thread, read under the mutex.
struct TextDocument::Scan {
  mutable std::mutex mutex;
  mutable std::condition_variable ended;
  std::vector<Checkpoint> checkpoints{{0, 0}};
  int64_t scanned = 0;
  int64_t newlines = 0;
  bool done = false;
  bool utf8 = true;
  int crlf = -1;  // unknown until the first LF
  int64_t widestUtf8 = 0;
  int64_t widestBytes = 0;
  // Set by StopScan from another thread; the scan looks at it once per 1 MiB read.
  std::atomic<bool> stop{false};
  std::thread thread;
};

TextDocument::TextDocument() {
  pieces_.clear();
  Reindex();
  cache_.resize(kCacheBlocks);
}

TextDocument::~TextDocument() { StopScan(); }

// Joins the thread before Scan goes, because the thread writes into it through a raw pointer.
void TextDocument::StopScan() {
  if (!scan_) return;
  scan_->stop = true;
  if (scan_->thread.joinable()) scan_->thread.join();
  scan_.reset();
}

// The new file is opened and looked at before anything is reset, so an Open that throws leaves the
// current document as it was.
void TextDocument::Open(const std::string& path) {
  auto file = std::make_unique<InputFile>(path);
  struct stat st;
  if (::fstat(file->Fd(), &st) != 0) throw Exception("Unable to read " + path + ": " + std::strerror(errno));
  const int64_t size = file->Size();

  StopScan();
  file_ = std::move(file);
  path_ = path;
  opened_ = IdentityOf(st);
  originalSize_ = size;
  added_.clear();
  addedNewlines_.clear();
  pieces_.clear();
  // An empty file has no pieces at all.
  if (size > 0) pieces_.push_back(Piece{false, 0, size, 0});
  undo_.clear();
  redo_.clear();
  // savedState_ is the undo entry at which the text matches its file; 0 is the text as opened,
  // before any edit.
  savedState_ = 0;
  ++version_;
  // Cached blocks hold bytes of the previous file.
  for (Block& b : cache_) b.index = -1;

  // The first 64 KiB decide how the first screen reads; the whole file
  // decides in the end.
  firstGuess_ = ListingEncoding::Utf8;
  headCrLf_ = -1;
  {
    std::size_t n = 0;
    // OriginalSpan gives the first block only: 64 KiB, or the whole file when it is smaller.
    const char* head = size > 0 ? OriginalSpan(0, n) : nullptr;
    Utf8Check check;
    for (std::size_t i = 0; i < n; ++i) check.Take(static_cast<unsigned char>(head[i]));
    if (!check.valid) firstGuess_ = ListingEncoding::Windows1252;
    const void* lf = n > 0 ? std::memchr(head, '\n', n) : nullptr;
    // 1 when the first LF follows a CR, 0 when it does not, and -1 when the first block has no LF;
    // CrLf prefers this over the scan.
    headCrLf_ = lf ? (lf != head && static_cast<const char*>(lf)[-1] == '\r' ? 1 : 0) : -1;
  }
  // Sets size_ from the single piece before the scan starts.
  Reindex();
  StartScan();
}

void TextDocument::StartScan() {
  // The thread gets the Scan by pointer and the descriptor by value; StopScan joins it before
  // either goes.
  scan_ = std::make_unique<Scan>();
  Scan* scan = scan_.get();
  const int fd = file_ ? file_->Fd() : -1;
  const int64_t total = originalSize_;
  scan->thread = std::thread([scan, fd, total] {
    std::unique_ptr<char[]> buffer(new char[kScanRead]);
    Utf8Check check;
    std::vector<Checkpoint> found;
    // line counts the LFs so far, lineStart is where the current line begins, lineColumns its
    // characters so far, and last the offset of the latest checkpoint.
    int64_t line = 0, lineStart = 0, lineColumns = 0, last = 0;
    int64_t widestUtf8 = 0, widestBytes = 0;
    int crlf = -1;
    char previous = 0;
    for (int64_t at = 0; at < total && !scan->stop;) {
      const std::size_t want = static_cast<std::size_t>(std::min(kScanRead, total - at));
      const ssize_t got = ReadAt(fd, buffer.get(), want, at);
      if (got <= 0) break;  // a file cut short: lines as far as it goes
      const auto* p = reinterpret_cast<const unsigned char*>(buffer.get());
      const std::size_t n = static_cast<std::size_t>(got);
      for (std::size_t i = 0; i < n;) {
        // Eight ASCII bytes with no LF at once: most of a listing.
        if (check.need == 0 && i + 8 <= n) {
          uint64_t w;
          std::memcpy(&w, p + i, 8);
          // lf has a zero byte exactly where w holds an LF, and the test beside it is nonzero only
          // when some byte of lf is zero. So the whole test holds when all eight bytes are ASCII
          // and none is an LF.
          const uint64_t lf = w ^ 0x0A0A0A0A0A0A0A0AULL;
          if ((w & 0x8080808080808080ULL) == 0 && ((lf - 0x0101010101010101ULL) & ~lf & 0x8080808080808080ULL) == 0) {
            lineColumns += 8;
            i += 8;
            continue;
          }
        }
        const unsigned char b = p[i];
        // A column per character start, the LF included, which is why 1 comes off at the line's
        // end.
        if (check.Take(b)) ++lineColumns;
        if (b == '\n') {
          // A CR that ended the previous 1 MiB read still makes a CR LF pair.
          const bool cr = (i > 0 ? p[i - 1] : static_cast<unsigned char>(previous)) == '\r';
          if (crlf < 0) crlf = cr ? 1 : 0;
          const int64_t end = at + static_cast<int64_t>(i);
          // The line's text, without its end.
          widestBytes = std::max(widestBytes, end - lineStart - cr);
          widestUtf8 = std::max(widestUtf8, lineColumns - 1 - cr);
          lineColumns = 0;
          ++line;
          lineStart = end + 1;
          // For example, the 64th LF sets a checkpoint at the next line's start however few bytes
          // came before, and a line end 1 MiB past the last checkpoint sets one too.
          if (line % kCheckpointLines == 0 || lineStart - last >= kCheckpointBytes) {
            found.push_back({lineStart, line});
            last = lineStart;
          }
        }
        ++i;
      }
      // got is above 0 here, so p[n - 1] exists; it lets a CR at the end of one read pair with an
      // LF at the start of the next.
      previous = static_cast<char>(p[n - 1]);
      at += got;
      // A long line gets checkpoints inside it, so that no count runs far.
      if (at - last >= kCheckpointBytes && at < total) {
        found.push_back({at, line});
        last = at;
      }
      // Published under the mutex once per read, so that readers see checkpoints, counts and
      // widths of the same point.
      std::lock_guard<std::mutex> lock(scan->mutex);
      scan->checkpoints.insert(scan->checkpoints.end(), found.begin(), found.end());
      found.clear();
      scan->scanned = at;
      scan->newlines = line;
      scan->utf8 = check.valid;
      scan->crlf = crlf;
      // The line still open counts as far as it has come.
      scan->widestUtf8 = std::max(widestUtf8, lineColumns);
      scan->widestBytes = std::max(widestBytes, at - lineStart);
    }
    std::lock_guard<std::mutex> lock(scan->mutex);
    // A sequence cut off by the end of the file makes the file not UTF-8.
    if (check.need > 0) scan->utf8 = false;
    scan->done = true;
    scan->ended.notify_all();
  });
}

bool TextDocument::LinesComplete() const {
  if (!scan_) return true;
  std::lock_guard<std::mutex> lock(scan_->mutex);
  return scan_->done;
}

int64_t TextDocument::ScannedBytes() const {
  // Without a scan, the whole original counts as scanned.
  if (!scan_) return originalSize_;
  std::lock_guard<std::mutex> lock(scan_->mutex);
  return scan_->scanned;
}

void TextDocument::WaitForLines() const {
  if (!scan_) return;
  std::unique_lock<std::mutex> lock(scan_->mutex);
  scan_->ended.wait(lock, [&] { return scan_->done; });
}

// Windows-1252 as soon as the scan meets one invalid byte. UTF-8 only once the whole file has
// passed; until then, the guess from the first 64 KiB.
ListingEncoding TextDocument::Encoding() const {
  if (!scan_) return firstGuess_;
  std::lock_guard<std::mutex> lock(scan_->mutex);
  if (!scan_->utf8) return ListingEncoding::Windows1252;
  return scan_->done ? ListingEncoding::Utf8 : firstGuess_;
}

bool TextDocument::CrLf() const {
  // The first block's answer when it held an LF; otherwise the scan's, which is false until it
  // finds one.
  if (headCrLf_ >= 0) return headCrLf_ == 1;
  if (!scan_) return false;
  std::lock_guard<std::mutex> lock(scan_->mutex);
  return scan_->crlf == 1;
}

int64_t TextDocument::WidestLine() const {
  int64_t widest = 0;
  if (scan_) {
    std::lock_guard<std::mutex> lock(scan_->mutex);
    // In characters for a UTF-8 file, in bytes otherwise.
    widest = scan_->utf8 ? scan_->widestUtf8 : scan_->widestBytes;
  }
  // Added text may make a line wider; its own length bounds that.
  return widest + static_cast<int64_t>(added_.size());
}

bool TextDocument::ReadsOriginal() const {
  // False for a text made only of added bytes, or with no pieces; then a change to the file cannot
  // reach it.
  return std::any_of(pieces_.begin(), pieces_.end(), [](const Piece& p) { return !p.added; });
}

bool TextDocument::OriginalChanged() const {
  if (!file_) return false;
  struct stat st;
  // A file that can no longer be looked at counts as changed.
  if (::fstat(file_->Fd(), &st) != 0) return true;
  // Size and modification time: what a write changes. Not the change time,
  // which a rename over the file moves too (its link count drops).
  const FileIdentity now = IdentityOf(st);
  return now.size != opened_.size || now.mtimeNs != opened_.mtimeNs;
}

// --- Reading ---

const char* TextDocument::OriginalSpan(int64_t offset, std::size_t& length) const {
  // Returns a pointer into the cached block holding offset, and puts in length the bytes from
  // there to the end of the block or of the file. The pointer holds until another block is read
  // into that slot.
  const int64_t index = offset / kBlock;
  Block* hit = nullptr;
  Block* oldest = &cache_[0];
  for (Block& b : cache_) {
    if (b.index == index) {
      hit = &b;
      break;
    }
    // When the block is not cached, the slot with the smallest use stamp gets it.
    if (b.used < oldest->used) oldest = &b;
  }
  if (!hit) {
    hit = oldest;
    if (!hit->bytes) hit->bytes.reset(new char[kBlock]);
    const int64_t start = index * kBlock;
    // The last block is shorter: a 100000-byte file has blocks of 65536 and 34464 bytes.
    const std::size_t want = static_cast<std::size_t>(std::min(kBlock, originalSize_ - start));
    const ssize_t got = ReadAt(file_->Fd(), hit->bytes.get(), want, start);
    // A file truncated since it was opened: what is gone reads as NUL bytes
    // rather than moving every later byte.
    const std::size_t have = got < 0 ? 0 : static_cast<std::size_t>(got);
    std::memset(hit->bytes.get() + have, 0, want - have);
    hit->index = index;
  }
  hit->used = ++clock_;
  const int64_t in = offset - index * kBlock;
  // For example, offset 70000 lies 4464 bytes into block 1; in a 100000-byte file that leaves
  // 34464 - 4464 = 30000 bytes.
  length = static_cast<std::size_t>(std::min(kBlock, originalSize_ - index * kBlock) - in);
  return hit->bytes.get() + in;
}

// Calls chunk with consecutive spans of [begin, end), clipped to the text: piece by piece and, in
// original pieces, block by block. A false return stops the walk.
void TextDocument::ForEachChunk(int64_t begin, int64_t end,
                                const std::function<bool(const char*, std::size_t)>& chunk) const {
  begin = std::max<int64_t>(begin, 0);
  end = std::min(end, size_);
  if (begin >= end) return;
  // The piece holding begin: the last one that starts at or before it.
  std::size_t i = static_cast<std::size_t>(std::upper_bound(pieceStart_.begin(), pieceStart_.end(), begin) - pieceStart_.begin()) - 1;
  for (int64_t at = begin; at < end && i < pieces_.size(); ++i) {
    const Piece& p = pieces_[i];
    int64_t in = at - pieceStart_[i];
    // stop is where the range ends inside this piece, in the piece's own offsets.
    const int64_t stop = std::min(end - pieceStart_[i], p.length);
    while (in < stop) {
      std::size_t n = 0;
      const char* bytes;
      if (p.added) {
        bytes = added_.data() + p.start + in;
        n = static_cast<std::size_t>(stop - in);
      } else {
        bytes = OriginalSpan(p.start + in, n);
        n = std::min<std::size_t>(n, static_cast<std::size_t>(stop - in));
      }
      if (!chunk(bytes, n)) return;
      in += static_cast<int64_t>(n);
    }
    // Every later piece is read from its own start.
    at = pieceStart_[i] + stop;
  }
}

std::string TextDocument::Bytes(int64_t offset, int64_t n) const {
  std::string out;
  ForEachChunk(offset, offset + n, [&](const char* p, std::size_t k) {
    out.append(p, k);
    return true;
  });
  return out;
}

void TextDocument::WriteContents(const std::function<void(const char*, std::size_t)>& sink, bool evenIfChanged) const {
  // The refusal comes before the first byte reaches the sink.
  if (!evenIfChanged && ReadsOriginal() && OriginalChanged()) {
    throw Exception(path_ + " was changed on disk by another program after it was opened, so the text shown "
                    "can no longer be read from it. Nothing was saved.");
  }
  std::unique_ptr<char[]> buffer;
  for (const Piece& p : pieces_) {
    if (p.added) {
      sink(added_.data() + p.start, static_cast<std::size_t>(p.length));
      continue;
    }
    // Original bytes are read from the file itself rather than through the block cache, so a file
    // now shorter stops the save instead of writing NUL bytes.
    if (!buffer) buffer.reset(new char[kScanRead]);
    for (int64_t in = 0; in < p.length;) {
      const std::size_t want = static_cast<std::size_t>(std::min(kScanRead, p.length - in));
      const ssize_t got = ReadAt(file_->Fd(), buffer.get(), want, p.start + in);
      if (got != static_cast<ssize_t>(want)) {
        throw Exception("Unable to read " + path_ + (got < 0 ? std::string(": ") + std::strerror(errno) : ": it is shorter than when it was opened") +
                        ". Nothing was saved.");
      }
      sink(buffer.get(), want);
      in += static_cast<int64_t>(want);
    }
  }
}

// --- Lines ---

int64_t TextDocument::OriginalNewlinesBefore(int64_t offset) const {
  // LFs in the original before offset. The last checkpoint at or before offset gives a count, and
  // memchr counts the rest; without a scan, counting starts from the file's start.
  Checkpoint from{0, 0};
  if (scan_) {
    std::lock_guard<std::mutex> lock(scan_->mutex);
    const auto& cps = scan_->checkpoints;
    auto it = std::upper_bound(cps.begin(), cps.end(), offset, [](int64_t o, const Checkpoint& c) { return o < c.offset; });
    from = *(it - 1);
  }
  int64_t count = from.line;
  for (int64_t at = from.offset; at < offset;) {
    std::size_t n = 0;
    const char* p = OriginalSpan(at, n);
    n = std::min<std::size_t>(n, static_cast<std::size_t>(offset - at));
    // Each memchr searches what is left of the n bytes after the last LF found.
    for (const char* q = p; (q = static_cast<const char*>(std::memchr(q, '\n', n - static_cast<std::size_t>(q - p)))); ++q) ++count;
    at += static_cast<int64_t>(n);
  }
  return count;
}

// The offset just past the k-th LF of the original, or the file's size when it has fewer. k must
// be at least 1, so that checkpoint 0 stays below it.
int64_t TextDocument::OriginalAfterNewline(int64_t k) const {
  Checkpoint from{0, 0};
  if (scan_) {
    std::lock_guard<std::mutex> lock(scan_->mutex);
    const auto& cps = scan_->checkpoints;
    // The last checkpoint with fewer than k LFs before it.
    auto it = std::lower_bound(cps.begin(), cps.end(), k, [](const Checkpoint& c, int64_t want) { return c.line < want; });
    from = *(it - 1);
  }
  // For example, k = 70 with a checkpoint at 64 LFs leaves 6 LFs to find past its offset.
  int64_t left = k - from.line;
  for (int64_t at = from.offset; at < originalSize_;) {
    std::size_t n = 0;
    const char* p = OriginalSpan(at, n);
    for (const char* q = p; (q = static_cast<const char*>(std::memchr(q, '\n', n - static_cast<std::size_t>(q - p)))); ++q) {
      if (--left == 0) return at + (q - p) + 1;
    }
    at += static_cast<int64_t>(n);
  }
  return originalSize_;
}

int64_t TextDocument::AddedNewlinesIn(int64_t begin, int64_t end) const {
  // addedNewlines_ holds the offset in added_ of each added LF, rising since added_ only grows;
  // the count in [begin, end) is the distance between two bounds.
  return std::lower_bound(addedNewlines_.begin(), addedNewlines_.end(), end) -
         std::lower_bound(addedNewlines_.begin(), addedNewlines_.end(), begin);
}

int64_t TextDocument::PieceNewlinesBefore(const Piece& p, int64_t inPiece) const {
  if (p.added) return AddedNewlinesIn(p.start, p.start + inPiece);
  // For the original: the difference of two counts from the file's start.
  return OriginalNewlinesBefore(p.start + inPiece) - OriginalNewlinesBefore(p.start);
}

// Prefix sums over the pieces, giving each piece's start in the text and the LFs before it, plus
// size_ and newlines_. It must run after every change to pieces_.
void TextDocument::Reindex() {
  pieceStart_.resize(pieces_.size());
  pieceLinesBefore_.resize(pieces_.size());
  int64_t at = 0, lines = 0;
  for (std::size_t i = 0; i < pieces_.size(); ++i) {
    pieceStart_[i] = at;
    pieceLinesBefore_[i] = lines;
    at += pieces_[i].length;
    lines += pieces_[i].newlines;
  }
  size_ = at;
  newlines_ = lines;
}

int64_t TextDocument::NewlinesBefore(int64_t offset) const {
  offset = std::clamp<int64_t>(offset, 0, size_);
  if (pieces_.empty()) return 0;
  // With Single(), the piece's own LF count may still be 0 (see SettleOriginal), so the original
  // is counted directly.
  if (Single()) return OriginalNewlinesBefore(offset);
  std::size_t i = static_cast<std::size_t>(std::upper_bound(pieceStart_.begin(), pieceStart_.end(), offset) - pieceStart_.begin()) - 1;
  // At the end of the text the total is already known.
  if (offset == size_) return newlines_;
  return pieceLinesBefore_[i] + PieceNewlinesBefore(pieces_[i], offset - pieceStart_[i]);
}

// The offset where line k starts (k LFs before it), or size_ when the text has fewer.
int64_t TextDocument::AfterNewline(int64_t k) const {
  if (k <= 0) return 0;
  if (Single()) return OriginalAfterNewline(k);
  // The first piece whose LFs reach the k-th.
  std::size_t lo = 0, hi = pieces_.size();
  while (lo < hi) {
    const std::size_t mid = (lo + hi) / 2;
    // For example, with pieces holding 2, 0 and 3 LFs, k = 3 stops at the third piece (2 + 0 < 3),
    // where j = 1.
    if (pieceLinesBefore_[mid] + pieces_[mid].newlines < k) lo = mid + 1; else hi = mid;
  }
  if (lo == pieces_.size()) return size_;
  const Piece& p = pieces_[lo];
  const int64_t j = k - pieceLinesBefore_[lo];
  if (p.added) {
    const auto first = std::lower_bound(addedNewlines_.begin(), addedNewlines_.end(), p.start);
    // The j-th added LF of this piece, counting from the first one at or past its start in added_.
    return pieceStart_[lo] + (*(first + (j - 1)) - p.start) + 1;
  }
  // For original bytes, the j-th LF after the piece's start, looked up by its number in the whole
  // file.
  return pieceStart_[lo] + (OriginalAfterNewline(OriginalNewlinesBefore(p.start) + j) - p.start);
}

int64_t TextDocument::LineCount() const {
  // With Single(), the scan's running count, which grows until the scan ends; otherwise the total
  // over the pieces.
  if (Single() && scan_) {
    std::lock_guard<std::mutex> lock(scan_->mutex);
    return scan_->newlines + 1;
  }
  return newlines_ + 1;
}

int64_t TextDocument::LineStart(int64_t line) const { return line <= 0 ? 0 : AfterNewline(line); }

int64_t TextDocument::LineTextEnd(int64_t line) const {
  // The last line may end at size_ without a search only once the count is final; while the scan
  // runs, a line past its count may still have an LF.
  const bool known = !Single() || LinesComplete();
  if (known && line + 1 >= LineCount()) return size_;
  // Clears the caches when the text changed or they grew large.
  ForgetDerived();
  if (const auto found = textEnds_.find(line); found != textEnds_.end()) return found->second;
  const int64_t end = FindTextEnd(line);
  textEnds_[line] = end;
  return end;
}

int64_t TextDocument::FindTextEnd(int64_t line) const {
  // While the lines are still being found, the next LF is looked for in the
  // file itself.
  const int64_t next = AfterNewline(line + 1);
  const int64_t start = LineStart(line);
  // When no LF comes before the next line's start (the end of the text), the line runs to there.
  if (next <= start || Bytes(next - 1, 1) != "\n") return next;
  int64_t end = next - 1;
  // A CR before the LF belongs to the line end, not to its text.
  if (end > start && Bytes(end - 1, 1) == "\r") --end;
  return end;
}

int64_t TextDocument::LineOf(int64_t offset) const { return NewlinesBefore(offset); }

// --- Columns ---

void TextDocument::ForgetDerived() const {
  // The caches are kept while the version stands and they stay small: marks for 64 lines, 4096
  // line ends.
  if (derivedVersion_ == version_ && columns_.size() < 64 && textEnds_.size() < 4096) return;
  derivedVersion_ = version_;
  columns_.clear();
  textEnds_.clear();
}

// Returns the nearest known (offset, column) at or before target, where target is read as an
// offset or as a column. When there is none, it returns the line's start at column 0.
std::pair<int64_t, int64_t> TextDocument::ColumnMark(int64_t lineStart, int64_t target, bool byOffset) const {
  ForgetDerived();
  const auto found = columns_.find(lineStart);
  if (found == columns_.end()) return {lineStart, 0};
  const auto& marks = found->second.marks;
  const auto after = std::upper_bound(marks.begin(), marks.end(), target, [&](int64_t t, const std::pair<int64_t, int64_t>& m) {
    return t < (byOffset ? m.first : m.second);
  });
  return after == marks.begin() ? std::pair<int64_t, int64_t>{lineStart, 0} : *(after - 1);
}

void TextDocument::NoteColumn(int64_t lineStart, int64_t offset, int64_t column) const {
  auto& marks = columns_[lineStart].marks;
  if (marks.empty()) marks.push_back({lineStart, 0});
  // Marks stay at least a block apart and in rising order of both offset and column, so
  // upper_bound can search them; one nearer the last mark is not kept.
  if (offset >= marks.back().first + kBlock) marks.push_back({offset, column});
}

// The column in characters from the line's start: bytes under Windows-1252, character starts under
// UTF-8, counted from the nearest mark.
int64_t TextDocument::ColumnOf(int64_t offset) const {
  const int64_t line = LineOf(offset);
  const int64_t start = LineStart(line);
  if (Encoding() == ListingEncoding::Windows1252) return offset - start;
  auto [at, column] = ColumnMark(start, offset, true);
  ForEachChunk(at, offset, [&](const char* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) column += !IsContinuation(static_cast<unsigned char>(p[i]));
    at += static_cast<int64_t>(n);
    // Marks go on a character's start, which a chunk's end is only by chance.
    if (at < offset && at - start >= kBlock && !IsContinuation(static_cast<unsigned char>(Bytes(at, 1)[0]))) {
      NoteColumn(start, at, column);
    }
    return true;
  });
  return column;
}

int64_t TextDocument::OffsetOfColumn(int64_t line, int64_t column) const {
  const int64_t start = LineStart(line);
  const int64_t end = LineTextEnd(line);
  // A column past the line's text gives its end.
  if (Encoding() == ListingEncoding::Windows1252) return std::min(start + std::max<int64_t>(column, 0), end);
  auto [at, counted] = ColumnMark(start, column, false);
  int64_t nextMark = at + kBlock;
  // Walks to the start of character `column`: past every byte before it.
  ForEachChunk(at, end, [&](const char* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
      if (!IsContinuation(static_cast<unsigned char>(p[i]))) {
        // Stops at the wanted character's start, so at is its first byte.
        if (counted == column) return false;
        // Leaves a mark at most once per block walked, for the next lookup on this line.
        if (at >= nextMark) {
          NoteColumn(start, at, counted);
          nextMark = at + kBlock;
        }
        ++counted;
      }
      ++at;
    }
    return true;
  });
  // The walk fell short: the line has fewer characters than column.
  return counted < column ? end : at;
}

int64_t TextDocument::NextChar(int64_t offset) const {
  if (offset >= size_) return size_;
  // Up to four bytes: the longest UTF-8 character, or a CR LF pair.
  const std::string ahead = Bytes(offset, 4);
  // A CR LF pair moves as one character, in both encodings.
  if (ahead[0] == '\r' && ahead.size() > 1 && ahead[1] == '\n') return offset + 2;
  if (Encoding() == ListingEncoding::Windows1252) return offset + 1;
  std::size_t n = 1;
  while (n < ahead.size() && IsContinuation(static_cast<unsigned char>(ahead[n]))) ++n;
  return offset + static_cast<int64_t>(n);
}

int64_t TextDocument::PreviousChar(int64_t offset) const {
  if (offset <= 0) return 0;
  const int64_t from = std::max<int64_t>(0, offset - 4);
  const std::string behind = Bytes(from, offset - from);
  std::size_t i = behind.size() - 1;
  if (behind[i] == '\n' && i > 0 && behind[i - 1] == '\r') return offset - 2;
  if (Encoding() == ListingEncoding::Windows1252) return offset - 1;
  while (i > 0 && IsContinuation(static_cast<unsigned char>(behind[i]))) --i;
  return from + static_cast<int64_t>(i);
}

// Returns up to count characters of [offset, end) as code points. Under Windows-1252 each byte is
// mapped. Under UTF-8 the bytes are decoded; when a sequence breaks, what it had so far is dropped
// and the breaking byte is read afresh.
std::u32string TextDocument::Characters(int64_t offset, int64_t end, std::size_t count) const {
  std::u32string out;
  const bool utf8 = Encoding() == ListingEncoding::Utf8;
  char32_t c = 0;
  int need = 0;
  ForEachChunk(offset, end, [&](const char* p, std::size_t n) {
    for (std::size_t i = 0; i < n && out.size() < count; ++i) {
      const auto b = static_cast<unsigned char>(p[i]);
      if (!utf8 || (need == 0 && b < 0x80)) {
        out.push_back(utf8 ? char32_t{b} : Windows1252TextChar(b));
        continue;
      }
      if (need > 0 && IsContinuation(b)) {
        c = (c << 6) | (b & 0x3F);
        if (--need == 0) out.push_back(c);
        continue;
      }
      // Not valid UTF-8 after all (the whole file is not read yet): the
      // byte as Windows-1252 shows it.
      if (need > 0) need = 0;
      if (b >= 0xC2 && b <= 0xDF) { c = b & 0x1F; need = 1; }
      else if (b >= 0xE0 && b <= 0xEF) { c = b & 0x0F; need = 2; }
      else if (b >= 0xF0 && b <= 0xF4) { c = b & 0x07; need = 3; }
      else out.push_back(Windows1252TextChar(b));
    }
    // The walk stops once count characters are out.
    return out.size() < count;
  });
  return out;
}

// --- Editing ---

int64_t TextDocument::Length(const std::vector<Piece>& pieces) {
  int64_t n = 0;
  for (const Piece& p : pieces) n += p.length;
  return n;
}

// Replaces the n bytes at offset with the pieces of insert, and returns the pieces that held them,
// so that undo can put them back. added_ and addedNewlines_ are the caller's to keep in step.
std::vector<TextDocument::Piece> TextDocument::Replace(int64_t offset, int64_t n, const std::vector<Piece>& insert) {
  // Split so that [offset, offset + n) is whole pieces.
  const auto splitAt = [&](int64_t at) -> std::size_t {
    // Nothing splits at the end of the text. A position inside a piece splits it in two: the left
    // half's LFs are counted, and the right half's follow by difference.
    if (at >= size_) return pieces_.size();
    std::size_t i = static_cast<std::size_t>(std::upper_bound(pieceStart_.begin(), pieceStart_.end(), at) - pieceStart_.begin()) - 1;
    const int64_t in = at - pieceStart_[i];
    if (in == 0) return i;
    Piece left = pieces_[i];
    Piece right = pieces_[i];
    left.length = in;
    left.newlines = PieceNewlinesBefore(pieces_[i], in);
    right.start += in;
    right.length -= in;
    right.newlines -= left.newlines;
    pieces_[i] = left;
    pieces_.insert(pieces_.begin() + static_cast<std::ptrdiff_t>(i) + 1, right);
    Reindex();
    return i + 1;
  };
  const std::size_t first = splitAt(offset);
  // Split after the first: the first split has already run Reindex, so pieceStart_ is right for
  // this lookup.
  const std::size_t last = splitAt(offset + n);
  std::vector<Piece> removed(pieces_.begin() + static_cast<std::ptrdiff_t>(first), pieces_.begin() + static_cast<std::ptrdiff_t>(last));
  pieces_.erase(pieces_.begin() + static_cast<std::ptrdiff_t>(first), pieces_.begin() + static_cast<std::ptrdiff_t>(last));
  pieces_.insert(pieces_.begin() + static_cast<std::ptrdiff_t>(first), insert.begin(), insert.end());
  // Typing makes pieces that follow each other in added_: one piece again.
  std::vector<Piece> merged;
  merged.reserve(pieces_.size());
  for (const Piece& p : pieces_) {
    if (p.length == 0) continue;
    // Empty pieces are dropped. For example, typing a and then b appends them to added_ at 10 and
    // 11, and the pieces {10, 1} and {11, 1} merge into {10, 2}.
    if (!merged.empty() && merged.back().added == p.added && merged.back().start + merged.back().length == p.start) {
      merged.back().length += p.length;
      merged.back().newlines += p.newlines;
    } else {
      merged.push_back(p);
    }
  }
  pieces_ = std::move(merged);
  Reindex();
  // A new version; cached line ends and column marks go at their next use.
  ++version_;
  return removed;
}

void TextDocument::SettleOriginal() {
  // The one piece of an unedited file learns its LF count from the finished
  // pass before the first edit splits it.
  if (Single() && pieces_[0].newlines == 0) {
    pieces_[0].newlines = OriginalNewlinesBefore(originalSize_);
    Reindex();
  }
}

void TextDocument::Apply(Edit edit, bool mayMerge) {
  // Replace fills in the real removed pieces; until then only their total length is known (see
  // Erase).
  edit.removed = Replace(edit.offset, Length(edit.removed), edit.inserted);
  redo_.clear();
  // A saved state no undo entry holds was undone and has just left with redo. No undo or redo
  // reaches it again, so ~0 matches no entry.
  if (savedState_ != 0 && std::none_of(undo_.begin(), undo_.end(), [&](const Edit& e) { return e.id == savedState_; })) {
    savedState_ = ~uint64_t{0};  // the saved text is out of reach now
  }
  // Typing one character after another is one step to undo.
  if (mayMerge && !undo_.empty()) {
    Edit& top = undo_.back();
    // Only pure insertions that follow each other merge, and never into the entry the file was
    // saved at, so undo can still stop there.
    if (top.removed.empty() && edit.removed.empty() && top.id != savedState_ &&
        top.offset + Length(top.inserted) == edit.offset) {
      top.inserted.insert(top.inserted.end(), edit.inserted.begin(), edit.inserted.end());
      top.cursorAfter = edit.cursorAfter;
      return;
    }
  }
  edit.id = nextId_++;
  undo_.push_back(std::move(edit));
}

void TextDocument::Insert(int64_t offset, std::string_view bytes, int64_t cursorBefore) {
  if (bytes.empty()) return;
  // Edits wait for the scan, so the single piece's LF count can be settled and line counts stay
  // exact.
  WaitForLines();
  offset = std::clamp<int64_t>(offset, 0, size_);
  Piece p{true, static_cast<int64_t>(added_.size()), static_cast<int64_t>(bytes.size()), 0};
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n') {
      addedNewlines_.push_back(p.start + static_cast<int64_t>(i));
      ++p.newlines;
    }
  }
  added_.append(bytes);
  SettleOriginal();
  Edit edit;
  edit.offset = offset;
  edit.inserted = {p};
  edit.cursorBefore = cursorBefore;
  edit.cursorAfter = offset + p.length;
  // Merged into the previous step only for short input with no LF, as typing is: at most 4 bytes,
  // one UTF-8 character.
  Apply(std::move(edit), bytes.find('\n') == std::string_view::npos && bytes.size() <= 4);
}

void TextDocument::Erase(int64_t offset, int64_t n, int64_t cursorBefore) {
  WaitForLines();
  offset = std::clamp<int64_t>(offset, 0, size_);
  // Clipped to the text; nothing past its end is erased.
  n = std::min(n, size_ - offset);
  if (n <= 0) return;
  SettleOriginal();
  Edit edit;
  edit.offset = offset;
  edit.removed = {Piece{false, 0, n, 0}};  // only its length counts until Replace fills it
  edit.cursorBefore = cursorBefore;
  edit.cursorAfter = offset;
  Apply(std::move(edit), false);
}

// Returns the cursor to restore, or -1 when there is nothing to undo; the edit moves to redo with
// its pieces.
int64_t TextDocument::Undo() {
  if (undo_.empty()) return -1;
  Edit edit = std::move(undo_.back());
  undo_.pop_back();
  // The inserted pieces are swapped back for the removed ones; added_ keeps its bytes, so redo can
  // use the same pieces.
  Replace(edit.offset, Length(edit.inserted), edit.removed);
  const int64_t cursor = edit.cursorBefore;
  redo_.push_back(std::move(edit));
  return cursor;
}

int64_t TextDocument::Redo() {
  if (redo_.empty()) return -1;
  Edit edit = std::move(redo_.back());
  redo_.pop_back();
  // Puts the inserted pieces back and returns the cursor after the edit, or -1 when there is
  // nothing to redo.
  Replace(edit.offset, Length(edit.removed), edit.inserted);
  const int64_t cursor = edit.cursorAfter;
  undo_.push_back(std::move(edit));
  return cursor;
}

}  // namespace ov
