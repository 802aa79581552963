/*
 * Answers every read of one fixed text state by walking its piece table, where each piece holds
 * bytes either from an added buffer or from the opened file. File bytes come through the
 * FileBlocks cache for browsing and are read afresh for long passes and for writing. Line and
 * character questions on file pieces start from the background LineScan's nearest checkpoint and
 * count the rest by hand. Column work keeps marks in `index_`, and per-piece character counts are
 * kept in `pieceChars_`, so that the next query can start closer. Saving and salvage share
 * WritePieces, which stops with an exception as soon as the file yields fewer bytes than a piece
 * needs.
 */
#include "document/text_snapshot.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <limits>

#include "document/file_blocks.h"
#include "document/line_scan.h"
#include "listing/utf8.h"
#include "listing/windows1252.h"
#include "platform/errors.h"

namespace ov {

namespace {

// Size of the buffer that WritePieces reads file pieces through, 1 MiB per step.
constexpr std::size_t kWriteRead = 1 << 20;

// True for any byte that is not a UTF-8 continuation byte; in clean UTF-8, counting these counts
// characters.
bool IsStart(char b) { return !IsUtf8Continuation(static_cast<unsigned char>(b)); }

}  // namespace

TextSnapshot::TextSnapshot(Parts parts)
    : table_(std::move(parts.table)),
      file_(std::move(parts.file)),
      scan_(std::move(parts.scan)),
      head_(parts.head),
      chosen_(parts.chosen),
      version_(parts.version),
      widest_(parts.widest) {
  // Every method dereferences `table_`, so a missing table becomes an empty one and `table_` is
  // never null.
  if (!table_) table_ = std::make_shared<const PieceTable>();
}

TextSnapshot::~TextSnapshot() = default;

// Carries over everything except `widest`, which stays -1 in the new Parts; unless the caller sets
// it, the new snapshot's WidestLine reports the pass's figure.
TextSnapshot::Parts TextSnapshot::PartsFor(std::shared_ptr<const PieceTable> table) const {
  Parts parts;
  parts.table = std::move(table);
  parts.file = file_;
  parts.scan = scan_;
  parts.head = head_;
  parts.chosen = chosen_;
  parts.version = version_;
  return parts;
}

int64_t TextSnapshot::OriginalSize() const { return file_ ? file_->Size() : 0; }

// --- How it reads ---

ListingEncoding TextSnapshot::Encoding() const {
  // The user's choice wins; without a scan only the head's guess exists; otherwise the head is
  // combined with what the pass has seen so far.
  if (chosen_) return *chosen_;
  if (!scan_) return head_.encoding;
  return EncodingOf(head_, scan_->Now());
}

bool TextSnapshot::CrLf() const {
  // A non-negative `crlf` from the head is final (1 meaning CRLF); otherwise the scan's state
  // decides.
  if (head_.crlf >= 0 || !scan_) return head_.crlf == 1;
  return CrLfOf(head_, scan_->Now());
}

bool TextSnapshot::LinesComplete() const { return !scan_ || scan_->Now().ended; }

// Without a scan there is nothing left to find, so the whole file counts as scanned.
int64_t TextSnapshot::ScannedBytes() const { return scan_ ? scan_->Now().scanned : OriginalSize(); }

bool TextSnapshot::WaitForLines(const std::function<bool()>& stopped) const {
  return !scan_ || scan_->Wait(stopped);
}

int64_t TextSnapshot::WidestLine() const {
  // A width set because edits changed it wins; otherwise the pass's figure, counted in characters
  // for UTF-8 and in bytes otherwise.
  if (widest_ >= 0) return widest_;
  if (!scan_) return 0;
  const LineScan::State s = scan_->Now();
  return Utf8() ? s.widestUtf8 : s.widestBytes;
}

bool TextSnapshot::CleanUtf8() const {
  if (!Utf8()) return false;
  if (!scan_) return head_.invalid == 0;
  const LineScan::State s = scan_->Now();
  // The head's stray bytes count until the pass is past them.
  return s.invalid == 0 && (head_.invalid == 0 || s.ended || s.scanned >= (64 << 10));
}

// Reads up to 64 KiB at a time. An invalid byte is one character of length 1. The last character
// of a block may run past it, so `i` can end beyond `n`, and the next block then starts after that
// character.
int64_t TextSnapshot::WalkChars(int64_t begin, int64_t end, const std::function<bool(int64_t, int)>& step) const {
  constexpr int64_t kBlock = 64 << 10;
  int64_t at = begin;
  while (at < end) {
    // Three bytes more, for a character that runs past the block.
    const int64_t n = std::min(kBlock, end - at);
    const std::string bytes = Bytes(Offset(at), n + 3);
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    int64_t i = 0;
    while (i < n) {
      const Utf8Char c = DecodeUtf8(p + i, bytes.size() - static_cast<std::size_t>(i));
      const int length = c.length > 0 ? c.length : 1;
      if (!step(at + i, length)) return at + i;
      i += length;
    }
    // Guard: a block that advanced nothing ends the walk instead of looping.
    if (i == 0) break;
    at += i;
  }
  // This is past `end` when the last character runs beyond it.
  return std::max(at, end);
}

// Widens the range to whole lines, then counts columns per line. In UTF-8 only start bytes count;
// otherwise every byte counts. A CR right before an LF is taken back: "ab\r\n" counts 3 at the LF,
// minus 1, so 2. `cr` and `columns` live outside the lambda, so they carry across chunk edges.
int64_t TextSnapshot::WidestLineIn(Offset begin, Offset end) const {
  const int64_t from = LineStart(LineOf(begin)).Get();
  const int64_t to = LineTextEnd(LineOf(end)).Get();
  const bool utf8 = Utf8();
  int64_t widest = 0, columns = 0;
  bool cr = false;
  ForEachChunk(Offset(from), Offset(to), [&](const char* p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) {
      if (p[i] == '\n') {
        widest = std::max(widest, columns - (cr ? 1 : 0));
        columns = 0;
      } else if (!utf8 || IsStart(p[i])) {
        ++columns;
      }
      cr = p[i] == '\r';
    }
    return true;
  });
  // The last line, with no LF after it, is counted here.
  return std::max(widest, columns);
}

// --- The bytes ---

void TextSnapshot::ForEachChunk(Offset beginAt, Offset endAt,
                                const std::function<bool(const char*, std::size_t)>& chunk) const {
  // Clamped to [0, Size()); an empty range makes no call. An added piece goes in one call, while a
  // file piece goes span by span as the cache holds it. A false return from `chunk` stops the
  // walk.
  const int64_t begin = std::max<int64_t>(beginAt.Get(), 0);
  const int64_t end = std::min(endAt.Get(), Size());
  if (begin >= end) return;
  const auto& pieces = table_->Pieces();
  for (std::size_t i = table_->PieceAt(begin); i < pieces.size(); ++i) {
    const Piece& p = pieces[i];
    const int64_t pieceStart = table_->PieceStart(i);
    if (pieceStart >= end) return;
    int64_t in = std::max(begin, pieceStart) - pieceStart;
    const int64_t stop = std::min(end - pieceStart, p.length);
    while (in < stop) {
      if (p.added) {
        if (!chunk(p.added->Data() + p.start + in, static_cast<std::size_t>(stop - in))) return;
        in = stop;
        continue;
      }
      const FileBlocks::Span span = file_->At(p.start + in);
      const std::size_t n = std::min<std::size_t>(span.length, static_cast<std::size_t>(stop - in));
      if (!chunk(span.data, n)) return;
      in += static_cast<int64_t>(n);
    }
  }
}

// Unlike ForEachChunk this does not clamp, so [offset, offset + n) must lie within the text. `to`
// is the piece's place in the caller's buffer.
void TextSnapshot::Read(Offset offset, char* into, std::size_t n) const {
  const int64_t begin = offset.Get();
  const int64_t end = begin + static_cast<int64_t>(n);
  const auto& pieces = table_->Pieces();
  if (n == 0) return;
  for (std::size_t i = table_->PieceAt(begin); i < pieces.size() && table_->PieceStart(i) < end; ++i) {
    const Piece& p = pieces[i];
    const int64_t pieceStart = table_->PieceStart(i);
    const int64_t in = std::max(begin, pieceStart) - pieceStart;
    const int64_t stop = std::min(end - pieceStart, p.length);
    char* to = into + (pieceStart + in - begin);
    const auto want = static_cast<std::size_t>(stop - in);
    if (p.added) {
      std::memcpy(to, p.added->Data() + p.start + in, want);
      continue;
    }
    // What a cut took away reads as NUL bytes, as through the cache.
    const ssize_t got = file_->ReadFresh(p.start + in, to, want);
    // A failed read counts as nothing read, and whatever is short is filled with NUL.
    const std::size_t have = got < 0 ? 0 : static_cast<std::size_t>(got);
    std::memset(to + have, 0, want - have);
  }
}

void TextSnapshot::WriteContents(const std::function<void(const char*, std::size_t)>& sink, bool evenIfChanged) const {
  // Refuses only when some piece still reads a file that was written to; a text typed entirely
  // here saves regardless.
  if (!evenIfChanged && ReadsOriginal() && OriginalChanged()) {
    throw Exception(Path() + " was changed on disk by another program after it was opened, so the text shown "
                    "can no longer be read from it. Nothing was saved.");
  }
  // With no limit, every file piece must read in full, or WritePieces raises with this reason.
  WritePieces(sink, std::numeric_limits<int64_t>::max(), "it is shorter than when it was opened");
}

// The buffer is allocated only once a file piece is met. Each file piece is read afresh in 1 MiB
// steps, and any short read raises, quoting errno when the read failed. The result can fall short
// of Size() when `fileUpTo` cuts pieces.
int64_t TextSnapshot::WritePieces(const std::function<void(const char*, std::size_t)>& sink, int64_t fileUpTo,
                                  const char* shorter) const {
  std::unique_ptr<char[]> buffer;
  int64_t written = 0;
  for (const Piece& p : table_->Pieces()) {
    if (p.added) {
      sink(p.added->Data() + p.start, static_cast<std::size_t>(p.length));
      written += p.length;
      continue;
    }
    // A cut takes the file's end: what is left of a piece is its start.
    const int64_t length = std::clamp<int64_t>(fileUpTo - p.start, 0, p.length);
    if (!buffer) buffer.reset(new char[kWriteRead]);
    for (int64_t in = 0; in < length;) {
      const std::size_t want = static_cast<std::size_t>(std::min<int64_t>(kWriteRead, length - in));
      const ssize_t got = file_->ReadFresh(p.start + in, buffer.get(), want);
      if (got != static_cast<ssize_t>(want)) {
        throw Exception("Unable to read " + Path() + (got < 0 ? std::string(": ") + std::strerror(errno) : ": " + std::string(shorter)) +
                        ". Nothing was saved.");
      }
      sink(buffer.get(), want);
      in += static_cast<int64_t>(want);
    }
    written += length;
  }
  return written;
}

TextSnapshot::Salvage TextSnapshot::PlanSalvage() const {
  Salvage plan;
  // The size the descriptor reports now, not the size when opened; a negative size counts as 0.
  const int64_t fileSize = file_ ? std::max<int64_t>(IdentityOfDescriptor(file_->Fd()).size, 0) : 0;
  plan.fileSize = fileSize;
  const auto& pieces = table_->Pieces();
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const Piece& p = pieces[i];
    // Example: a file piece at text offset 0 with file start 80, length 50, and a file now 100
    // bytes long keeps 20, so [20, 50) is gone.
    const int64_t kept = p.added ? p.length : std::clamp<int64_t>(fileSize - p.start, 0, p.length);
    plan.size += kept;
    if (kept == p.length) continue;
    const int64_t begin = table_->PieceStart(i) + kept;
    const int64_t end = table_->PieceStart(i) + p.length;
    // Gone ranges that touch are merged, so consecutive cut pieces give one range.
    if (!plan.gone.empty() && plan.gone.back().second == begin) {
      plan.gone.back().second = end;
    } else {
      plan.gone.emplace_back(begin, end);
    }
  }
  return plan;
}

void TextSnapshot::WriteSalvage(const Salvage& plan, const std::function<void(const char*, std::size_t)>& sink) const {
  // Fewer bytes than planned means the file shrank again after PlanSalvage; a read that fails
  // outright has already raised inside WritePieces.
  if (WritePieces(sink, plan.fileSize, "it was cut again while it was read") != plan.size) {
    throw Exception("Unable to read " + Path() + ": it changed while it was read. Nothing was saved.");
  }
}

// --- The file on disk ---

const std::string& TextSnapshot::Path() const {
  // A static empty string, so the returned reference stays valid with no file.
  static const std::string none;
  return file_ ? file_->Path() : none;
}

const FileIdentity& TextSnapshot::Opened() const {
  static const FileIdentity none;
  return file_ ? file_->Opened() : none;
}

bool TextSnapshot::OriginalChanged() const { return file_ && file_->Written(); }

// --- Lines ---

int64_t TextSnapshot::OriginalNewlinesBefore(int64_t offset) const {
  // Starts at the scan's last checkpoint at or before `offset`, taking the LF count noted there,
  // and counts the remaining LFs with memchr over cached spans. Without a scan it counts from the
  // file's start.
  LineScan::Checkpoint from{0, 0, 0};
  if (scan_) from = scan_->AtOrBefore(offset);
  int64_t count = from.line;
  for (int64_t at = from.offset; at < offset;) {
    const FileBlocks::Span span = file_->At(at);
    const std::size_t n = std::min<std::size_t>(span.length, static_cast<std::size_t>(offset - at));
    const char* p = span.data;
    for (const char* q = p; (q = static_cast<const char*>(std::memchr(q, '\n', n - static_cast<std::size_t>(q - p)))); ++q) {
      ++count;
    }
    at += static_cast<int64_t>(n);
  }
  return count;
}

// `left` is how many LFs remain to pass after the checkpoint. Example: k = 3 from a checkpoint
// after 2 LFs leaves 1, so the first LF found answers. A file with fewer than k LFs gives its
// size.
int64_t TextSnapshot::OriginalAfterNewline(int64_t k) const {
  LineScan::Checkpoint from{0, 0, 0};
  if (scan_) from = scan_->BeforeNewline(k);
  int64_t left = k - from.line;
  const int64_t size = OriginalSize();
  for (int64_t at = from.offset; at < size;) {
    const FileBlocks::Span span = file_->At(at);
    const char* p = span.data;
    const std::size_t n = span.length;
    for (const char* q = p; (q = static_cast<const char*>(std::memchr(q, '\n', n - static_cast<std::size_t>(q - p)))); ++q) {
      if (--left == 0) return at + (q - p) + 1;
    }
    at += static_cast<int64_t>(n);
  }
  return size;
}

int64_t TextSnapshot::PieceNewlinesBefore(const Piece& p, int64_t in) const {
  if (p.added) return p.added->NewlinesIn(p.start, p.start + in);
  // A file piece is measured as the difference of two counts from the file's start.
  return OriginalNewlinesBefore(p.start + in) - OriginalNewlinesBefore(p.start);
}

int64_t TextSnapshot::NewlinesBefore(int64_t offset) const {
  offset = std::clamp<int64_t>(offset, 0, Size());
  if (table_->Pieces().empty()) return 0;
  // A Single table is answered straight from the file, with text offsets taken as file offsets.
  if (table_->Single()) return OriginalNewlinesBefore(offset);
  if (offset == Size()) return table_->Newlines();
  const std::size_t i = table_->PieceAt(offset);
  // LFs in the pieces before piece i, plus those inside it up to the offset.
  return table_->LinesBefore(i) + PieceNewlinesBefore(table_->Pieces()[i], offset - table_->PieceStart(i));
}

// `PieceOfNewline` names the piece holding the k-th LF, and `j` is that LF's number within the
// piece. For a file piece, the piece's own LFs are numbered after those before its start in the
// file.
int64_t TextSnapshot::AfterNewline(int64_t k) const {
  if (k <= 0) return 0;
  if (table_->Single()) return OriginalAfterNewline(k);
  const std::size_t i = table_->PieceOfNewline(k);
  // There are fewer than k LFs, so the answer is the end.
  if (i == table_->Pieces().size()) return Size();
  const Piece& p = table_->Pieces()[i];
  const int64_t j = k - table_->LinesBefore(i);
  if (p.added) return table_->PieceStart(i) + (p.added->AfterNewline(p.start, j) - p.start);
  return table_->PieceStart(i) + (OriginalAfterNewline(OriginalNewlinesBefore(p.start) + j) - p.start);
}

int64_t TextSnapshot::LineCount() const {
  // While a Single text is still being scanned, the count is the pass's so far and can grow; n LFs
  // make n + 1 lines.
  if (table_->Single() && scan_) return scan_->Now().newlines + 1;
  return table_->Newlines() + 1;
}

Offset TextSnapshot::LineStart(LineNumber line) const { return Offset(line.Get() <= 0 ? 0 : AfterNewline(line.Get())); }

Offset TextSnapshot::LineTextEnd(LineNumber lineNumber) const {
  const int64_t line = lineNumber.Get();
  // The last line can be known to end at End() unless a Single text is still being scanned, since
  // more LFs may yet turn up. Ends found otherwise are remembered in `index_`.
  const bool known = !table_->Single() || LinesComplete();
  if (known && line + 1 >= LineCount()) return End();
  if (const auto end = index_.TextEnd(line)) return Offset(*end);
  const int64_t end = FindTextEnd(line);
  index_.NoteTextEnd(line, end);
  return Offset(end);
}

int64_t TextSnapshot::FindTextEnd(int64_t line) const {
  // While the lines are still being found, the next LF is looked for in the
  // file itself.
  const int64_t next = AfterNewline(line + 1);
  const int64_t start = LineStart(LineNumber(line)).Get();
  if (next <= start || Bytes(Offset(next - 1), 1) != "\n") return next;
  int64_t end = next - 1;
  if (end > start && Bytes(Offset(end - 1), 1) == "\r") --end;
  return end;
}

// A line's number is the count of LFs before the offset.
LineNumber TextSnapshot::LineOf(Offset offset) const { return LineNumber(NewlinesBefore(offset.Get())); }

// --- Columns ---

namespace {

// Characters that start in p[0, n): a count that compilers run many bytes
// at a time.
int64_t StartsIn(const char* p, std::size_t n) {
  int64_t count = 0;
  for (std::size_t i = 0; i < n; ++i) count += IsStart(p[i]) ? 1 : 0;
  return count;
}

// The last character start in p[0, n), or n when there is none.
std::size_t LastStart(const char* p, std::size_t n) {
  // Looks back at most 4 bytes, the longest UTF-8 sequence; a chunk tail of continuation bytes
  // only gives `n`.
  for (std::size_t i = n; i-- > 0 && n - i <= 4;) {
    if (IsStart(p[i])) return i;
  }
  return n;
}

}  // namespace

// Columns count from the line's start: bytes outside UTF-8, decoded characters when stray bytes
// exist, and start bytes in clean UTF-8. Each branch resumes from the nearest mark in `index_` and
// notes new marks once it is `kMarkEvery` bytes into the line.
Column TextSnapshot::ColumnOf(Offset offsetAt) const {
  const int64_t offset = std::clamp<int64_t>(offsetAt.Get(), 0, Size());
  const int64_t start = LineStart(LineOf(offsetAt)).Get();
  if (!Utf8()) return Column(offset - start);
  if (!CleanUtf8()) {
    const std::pair<int64_t, int64_t> from = index_.MarkBefore(start, offset, true);
    int64_t column = from.second;
    WalkChars(from.first, offset, [&](int64_t at, int) {
      // A mark pairs a character's offset with its own column, noted before that character is
      // counted.
      if (at - start >= ColumnIndex::kMarkEvery) index_.Note(start, at, column);
      ++column;
      return true;
    });
    return Column(column);
  }
  // Plain variables: a lambda may not capture a structured binding in C++17.
  const std::pair<int64_t, int64_t> mark = index_.MarkBefore(start, offset, true);
  int64_t at = mark.first, column = mark.second;
  ForEachChunk(Offset(at), Offset(offset), [&](const char* p, std::size_t n) {
    column += StartsIn(p, n);
    // A mark on the chunk's last character start, every 64 KiB or so.
    const std::size_t last = LastStart(p, n);
    if (last < n && at + static_cast<int64_t>(last) - start >= ColumnIndex::kMarkEvery) {
      // `column` already includes the character at `last`, so its own column is one less.
      index_.Note(start, at + static_cast<int64_t>(last), column - 1);
    }
    at += static_cast<int64_t>(n);
    return true;
  });
  return Column(column);
}

// Outside UTF-8 the column is a byte count clamped to [start, line text end]. Otherwise the search
// stops at the start of character `column` or at the line's end, whichever comes first.
Offset TextSnapshot::OffsetOfColumn(LineNumber line, Column columnAt) const {
  const int64_t start = LineStart(line).Get();
  const int64_t end = LineTextEnd(line).Get();
  const int64_t column = columnAt.Get();
  if (!Utf8()) return Offset(std::min(start + std::max<int64_t>(column, 0), end));
  if (!CleanUtf8()) {
    const std::pair<int64_t, int64_t> from = index_.MarkBefore(start, column, false);
    int64_t counted = from.second;
    const int64_t at = WalkChars(from.first, end, [&](int64_t here, int) {
      if (counted >= column) return false;
      if (here - start >= ColumnIndex::kMarkEvery) index_.Note(start, here, counted);
      ++counted;
      return true;
    });
    return Offset(std::min(at, end));
  }
  const std::pair<int64_t, int64_t> mark = index_.MarkBefore(start, column, false);
  int64_t at = mark.first, counted = mark.second;
  bool found = false;
  // Whole chunks are counted at once; the one that holds the column is
  // walked to the start of character `column`.
  ForEachChunk(Offset(at), Offset(end), [&](const char* p, std::size_t n) {
    const int64_t here = StartsIn(p, n);
    // The column lies at or past this chunk's end, so the whole chunk is skipped. If the line ends
    // there, `found` stays false and the end is returned.
    if (counted + here <= column) {
      const std::size_t last = LastStart(p, n);
      if (last < n && at + static_cast<int64_t>(last) - start >= ColumnIndex::kMarkEvery) {
        index_.Note(start, at + static_cast<int64_t>(last), counted + here - 1);
      }
      counted += here;
      at += static_cast<int64_t>(n);
      return true;
    }
    // Example: column 2 in "aé b" read as bytes a, C3, A9, b. The starts at 0 and 1 raise
    // `counted` to 2, A9 is skipped, and the loop stops at b, so the offset is start + 3.
    for (std::size_t i = 0; i < n; ++i, ++at) {
      if (!IsStart(p[i])) continue;
      if (counted >= column) break;
      ++counted;
    }
    found = true;
    return false;
  });
  return Offset(found ? at : end);
}

Offset TextSnapshot::NextChar(Offset offset) const {
  if (offset.Get() >= Size()) return End();
  const std::string ahead = Bytes(offset, 4);
  // CRLF is one step of two bytes in every encoding.
  if (ahead[0] == '\r' && ahead.size() > 1 && ahead[1] == '\n') return offset + 2;
  if (!Utf8()) return offset + 1;
  // A byte that starts no valid sequence is a character of its own.
  const Utf8Char c = DecodeUtf8(ahead.data(), ahead.size());
  return offset + (c.length > 0 ? c.length : 1);
}

Offset TextSnapshot::PreviousChar(Offset offset) const {
  // Reads at most 4 bytes back, enough for one UTF-8 sequence.
  if (offset.Get() <= 0) return Offset(0);
  const Offset from(std::max<int64_t>(0, offset.Get() - 4));
  const std::string behind = Bytes(from, offset - from);
  std::size_t i = behind.size() - 1;
  // CRLF steps back as one.
  if (behind[i] == '\n' && i > 0 && behind[i - 1] == '\r') return offset - 2;
  if (!Utf8()) return offset - 1;
  // The longest valid sequence that ends here; else the byte alone. A lead
  // byte is no part of the sequence before it, so reading forward from the
  // line's start meets the same boundary.
  for (std::size_t k = std::min<std::size_t>(4, behind.size()); k > 1; --k) {
    const std::size_t s = behind.size() - k;
    if (DecodeUtf8(behind.data() + s, k).length == static_cast<int>(k)) return from + static_cast<int64_t>(s);
  }
  return offset - 1;
}

std::u32string TextSnapshot::Characters(Offset offset, Offset end, std::size_t count) const {
  std::u32string out;
  // A character takes at most 4 bytes, so that many are read per requested character. `count` is
  // capped at 2^40 first so that multiplying by 4 stays within int64.
  const int64_t most = static_cast<int64_t>(std::min<std::size_t>(count, (std::size_t{1} << 40)) * 4);
  const std::string bytes = Bytes(offset, std::min(end - offset, most));
  const bool utf8 = Utf8();
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  for (std::size_t i = 0; i < bytes.size() && out.size() < count;) {
    if (utf8) {
      const Utf8Char c = DecodeUtf8(p + i, bytes.size() - i);
      if (c.length > 0) {
        out.push_back(c.code);
        i += static_cast<std::size_t>(c.length);
        continue;
      }
    }
    // In UTF-8, a byte that is no valid character shows as the replacement
    // mark, one for each such byte.
    out.push_back(utf8 ? char32_t{0xFFFD} : Windows1252TextChar(p[i]));
    ++i;
  }
  return out;
}

// --- Characters over the whole text ---

namespace {

// Characters in p[0, n), UTF-8 read leniently; `avail` (>= n) bytes are
// there, for a character that runs past n.
int64_t CountLenient(const char* p, std::size_t n, std::size_t avail) {
  // ASCII steps one byte without decoding. A character that starts before `n` is counted even when
  // it runs into the `avail` bytes beyond.
  int64_t count = 0;
  for (std::size_t i = 0; i < n; ++count) {
    if (static_cast<unsigned char>(p[i]) < 0x80) {
      ++i;
      continue;
    }
    const Utf8Char c = DecodeUtf8(p + i, avail - i);
    i += c.length > 0 ? static_cast<std::size_t>(c.length) : 1;
  }
  return count;
}

// Where character k of p[0, n) starts, or n.
std::size_t SeekLenient(const char* p, std::size_t n, std::size_t avail, int64_t k) {
  std::size_t i = 0;
  for (int64_t count = 0; i < n && count < k; ++count) {
    if (static_cast<unsigned char>(p[i]) < 0x80) {
      ++i;
      continue;
    }
    const Utf8Char c = DecodeUtf8(p + i, avail - i);
    i += c.length > 0 ? static_cast<std::size_t>(c.length) : 1;
  }
  // When the last character stepped runs past `n`, the result is `n`.
  return std::min(i, n);
}

// The offset of start byte number k (from 0), or `n` when there are fewer.
std::size_t SeekStarts(const char* p, std::size_t n, int64_t k) {
  int64_t count = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (!IsStart(p[i])) continue;
    if (count == k) return i;
    ++count;
  }
  return n;
}

}  // namespace

// Starts from the scan's checkpoint at or before `offset`, with the characters counted there, and
// reads 1 MiB steps afresh with 3 bytes spare. A read that fails or reaches the file's end stops
// with the count so far.
int64_t TextSnapshot::OriginalCharsBefore(int64_t offset) const {
  LineScan::Checkpoint from{0, 0, 0};
  if (scan_) from = scan_->AtOrBefore(offset);
  const bool clean = CleanUtf8();
  constexpr std::size_t kRead = 1 << 20;
  std::string bytes;
  int64_t counted = from.chars;
  for (int64_t at = from.offset; at < offset;) {
    const std::size_t n = static_cast<std::size_t>(std::min<int64_t>(kRead, offset - at));
    bytes.resize(n + 3);
    const ssize_t got = file_->ReadFresh(at, bytes.data(), bytes.size());
    if (got <= 0) break;
    const std::size_t have = static_cast<std::size_t>(got);
    const std::size_t m = std::min(n, have);
    if (clean) {
      counted += StartsIn(bytes.data(), m);
      at += static_cast<int64_t>(m);
      continue;
    }
    const int64_t here = CountLenient(bytes.data(), m, have);
    counted += here;
    // The next block starts after the last counted character, which may lie past `m` when it runs
    // beyond the block.
    at += static_cast<int64_t>(SeekLenient(bytes.data(), have, have, here));
  }
  return counted;
}

int64_t TextSnapshot::OriginalOffsetOfChar(int64_t k) const {
  LineScan::Checkpoint from{0, 0, 0};
  if (scan_) from = scan_->AtOrBeforeChar(k);
  const bool clean = CleanUtf8();
  const int64_t size = OriginalSize();
  constexpr std::size_t kRead = 1 << 20;
  std::string bytes(kRead + 3, '\0');
  for (int64_t at = from.offset, counted = from.chars; at < size;) {
    const ssize_t got = file_->ReadFresh(at, bytes.data(), bytes.size());
    if (got <= 0) break;
    const std::size_t have = static_cast<std::size_t>(got);
    const std::size_t n = std::min(have, kRead);
    const int64_t here = clean ? StartsIn(bytes.data(), n) : CountLenient(bytes.data(), n, have);
    // Character k lies in this block, so its start is sought within it; a file with fewer
    // characters gives its size.
    if (counted + here > k) {
      return at + static_cast<int64_t>(clean ? SeekStarts(bytes.data(), n, k - counted)
                                             : SeekLenient(bytes.data(), n, have, k - counted));
    }
    counted += here;
    // A character run past the block: the next block starts after it.
    at += clean ? static_cast<int64_t>(n) : static_cast<int64_t>(SeekLenient(bytes.data(), have, have, here));
  }
  return size;
}

const std::vector<int64_t>& TextSnapshot::PieceChars() const {
  // Filled once under the mutex, since many threads read a snapshot; callers wait while the first
  // one counts. Even an empty table gives one entry, so an empty vector always means not yet
  // counted.
  std::lock_guard<std::mutex> lock(charsMutex_);
  if (!pieceChars_.empty()) return pieceChars_;
  const auto& pieces = table_->Pieces();
  std::vector<int64_t> before(pieces.size() + 1, 0);
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const Piece& p = pieces[i];
    int64_t count = 0;
    if (p.added) {
      const char* data = p.added->Data() + p.start;
      count = CountLenient(data, static_cast<std::size_t>(p.length), static_cast<std::size_t>(p.length));
    } else {
      count = OriginalCharsBefore(p.start + p.length) - OriginalCharsBefore(p.start);
    }
    before[i + 1] = before[i] + count;
  }
  pieceChars_ = std::move(before);
  return pieceChars_;
}

int64_t TextSnapshot::CharsBefore(Offset offsetAt) const {
  const int64_t offset = std::clamp<int64_t>(offsetAt.Get(), 0, Size());
  // Outside UTF-8, each byte is one character.
  if (!Utf8()) return offset;
  if (table_->Pieces().empty()) return 0;
  if (table_->Single()) return OriginalCharsBefore(offset);
  const std::vector<int64_t>& before = PieceChars();
  if (offset == Size()) return before.back();
  const std::size_t i = table_->PieceAt(offset);
  const Piece& p = table_->Pieces()[i];
  const int64_t in = offset - table_->PieceStart(i);
  if (p.added) {
    const char* data = p.added->Data() + p.start;
    return before[i] + CountLenient(data, static_cast<std::size_t>(in), static_cast<std::size_t>(p.length));
  }
  return before[i] + OriginalCharsBefore(p.start + in) - OriginalCharsBefore(p.start);
}

Offset TextSnapshot::OffsetOfChar(int64_t k) const {
  if (k <= 0) return Offset(0);
  if (!Utf8()) return Offset(std::min(k, Size()));
  if (table_->Pieces().empty()) return Offset(0);
  if (table_->Single()) return Offset(std::min(OriginalOffsetOfChar(k), Size()));
  const std::vector<int64_t>& before = PieceChars();
  if (k >= before.back()) return End();
  // The last piece whose count before it is at most k. With before = {0, 5, 5, 9} and k = 5,
  // upper_bound lands on 9, so i = 2, which skips piece 1 because it has no characters.
  const std::size_t i =
      static_cast<std::size_t>(std::upper_bound(before.begin(), before.end(), k) - before.begin()) - 1;
  const Piece& p = table_->Pieces()[i];
  const int64_t start = table_->PieceStart(i);
  const int64_t left = k - before[i];
  if (p.added) {
    const char* data = p.added->Data() + p.start;
    const auto n = static_cast<std::size_t>(p.length);
    return Offset(start + static_cast<int64_t>(SeekLenient(data, n, n, left)));
  }
  const int64_t at = OriginalOffsetOfChar(OriginalCharsBefore(p.start) + left);
  // Clamped so that a file answer never leaves the piece.
  return Offset(start + std::clamp<int64_t>(at - p.start, 0, p.length));
}

}  // namespace ov
