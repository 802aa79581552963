/*
 * Builds and edits the piece table. AddedBytes holds typed or pasted bytes and counts their LFs,
 * either from an index made when it is built (a paste) or by scanning (a typing block). A
 * PieceTable keeps its pieces together with running offsets and LF counts rebuilt by Index, so
 * PieceAt and PieceOfNewline are binary searches. Replaced makes a new table rather than changing
 * this one: it cuts pieces at the edit's two ends and counts the LFs of each cut part through the
 * caller's counter.
 */
#include "document/piece_table.h"

#include <utility>

#include <algorithm>
#include <cstring>

namespace ov {

AddedBytes::AddedBytes(std::size_t capacity) : bytes_(new char[capacity]), capacity_(capacity) {}

// A paste is indexed once here, so NewlinesIn and AfterNewline answer by binary search instead of
// scanning a block that may be large.
AddedBytes::AddedBytes(std::string_view bytes)
    : bytes_(new char[bytes.size()]), capacity_(bytes.size()), used_(bytes.size()), indexed_(true) {
  std::memcpy(bytes_.get(), bytes.data(), bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\n') newlines_.push_back(static_cast<int64_t>(i));
  }
}

// There is no bound check: the caller keeps bytes.size() within Room(). It returns the old used
// count, which is where the new bytes start in the block.
int64_t AddedBytes::Append(std::string_view bytes) {
  const auto at = static_cast<int64_t>(used_);
  std::memcpy(bytes_.get() + used_, bytes.data(), bytes.size());
  used_ += bytes.size();
  return at;
}

int64_t AddedBytes::NewlinesIn(int64_t begin, int64_t end) const {
  // The LFs in [begin, end) are those from the first LF at or after begin up to, but not
  // including, the first LF at or after end.
  if (indexed_) {
    return std::lower_bound(newlines_.begin(), newlines_.end(), end) -
           std::lower_bound(newlines_.begin(), newlines_.end(), begin);
  }
  // A block typed into holds pieces of at most its own small size.
  int64_t count = 0;
  const char* p = bytes_.get() + begin;
  const char* stop = bytes_.get() + end;
  while (p < stop && (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(stop - p))))) {
    ++count;
    ++p;
  }
  return count;
}

int64_t AddedBytes::AfterNewline(int64_t begin, int64_t j) const {
  if (indexed_) {
    const auto first = std::lower_bound(newlines_.begin(), newlines_.end(), begin);
    // Example: with LFs at 3, 9 and 14 and begin 4, the first LF at or after 4 is 9, so j = 2
    // gives 14 + 1 = 15.
    return *(first + (j - 1)) + 1;
  }
  const char* p = bytes_.get() + begin;
  for (;;) {
    // Each pass finds the next LF from p, and j counts down to the one wanted; the caller
    // guarantees that LF is there.
    p = static_cast<const char*>(std::memchr(p, '\n', capacity_ - static_cast<std::size_t>(p - bytes_.get())));
    if (--j == 0) return (p - bytes_.get()) + 1;
    ++p;
  }
}

int64_t LengthOf(const std::vector<Piece>& pieces) {
  int64_t n = 0;
  for (const Piece& p : pieces) n += p.length;
  return n;
}

PieceTable::PieceTable(int64_t size) {
  // An empty file has no piece and is not marked unedited. The one piece's newlines stay 0 until
  // Settled supplies the scanned count.
  if (size > 0) pieces_.push_back(Piece{nullptr, 0, size, 0});
  unedited_ = size > 0;
  Index();
}

PieceTable PieceTable::Of(std::vector<Piece> pieces) {
  PieceTable table;
  table.pieces_ = std::move(pieces);
  table.Index();
  return table;
}

// Rebuilds the running sums that PieceAt, PieceOfNewline, Size and Newlines read. Each way of
// making a table calls it once its pieces are set.
void PieceTable::Index() {
  starts_.resize(pieces_.size());
  linesBefore_.resize(pieces_.size());
  int64_t at = 0, lines = 0;
  for (std::size_t i = 0; i < pieces_.size(); ++i) {
    starts_[i] = at;
    linesBefore_[i] = lines;
    at += pieces_[i].length;
    lines += pieces_[i].newlines;
  }
  size_ = at;
  newlines_ = lines;
}

std::size_t PieceTable::PieceAt(int64_t offset) const {
  // Gives the last piece that starts at or before offset. With starts 0, 10 and 15, offset 10 puts
  // upper_bound at index 2, so the result is piece 1.
  return static_cast<std::size_t>(std::upper_bound(starts_.begin(), starts_.end(), offset) - starts_.begin()) - 1;
}

std::size_t PieceTable::PieceOfNewline(int64_t k) const {
  std::size_t lo = 0, hi = pieces_.size();
  while (lo < hi) {
    const std::size_t mid = (lo + hi) / 2;
    // Finds the first piece whose LFs, counted through its end, reach k. With newlines 2, 0 and 3
    // and k = 3, the running totals are 2, 2 and 5, which picks piece 2.
    if (linesBefore_[mid] + pieces_[mid].newlines < k) lo = mid + 1; else hi = mid;
  }
  return lo;
}

bool PieceTable::ReadsOriginal() const {
  return std::any_of(pieces_.begin(), pieces_.end(), [](const Piece& p) { return !p.added; });
}

PieceTable PieceTable::Settled(int64_t newlines) const {
  PieceTable t = *this;
  // Only an unedited table takes the count; any other is returned as it is, since its pieces are
  // already counted.
  if (t.Single()) {
    t.pieces_[0].newlines = newlines;
    t.Index();
  }
  return t;
}

PieceTable PieceTable::Replaced(int64_t offset, int64_t n, const std::vector<Piece>& insert, std::vector<Piece>& removed,
                                const NewlineCounter& count) const {
  // The pieces before `offset`, those from `offset + n` on, and the ones
  // cut in two at either end.
  std::vector<Piece> out;
  out.reserve(pieces_.size() + insert.size() + 2);
  removed.clear();
  const int64_t end = offset + n;
  const auto cut = [&](const Piece& p, int64_t from, int64_t to) {
    Piece part = p;
    part.start += from;
    part.length = to - from;
    // Counts only what it must: a cut from the piece's start has nothing to subtract, and a cut to
    // its end reuses the piece's own count.
    part.newlines = (to == p.length ? p.newlines : count(p, to)) - (from == 0 ? 0 : count(p, from));
    return part;
  };
  bool inserted = false;
  const auto put = [&](const Piece& p) {
    // Zero-length parts, such as cuts at a piece's very edge, are dropped.
    if (p.length == 0) return;
    // Typing makes pieces that follow each other in one block: one piece.
    if (!out.empty() && out.back().added == p.added && out.back().start + out.back().length == p.start) {
      out.back().length += p.length;
      out.back().newlines += p.newlines;
    } else {
      out.push_back(p);
    }
  };
  const auto putInsert = [&] {
    if (inserted) return;
    inserted = true;
    for (const Piece& p : insert) put(p);
  };
  for (std::size_t i = 0; i < pieces_.size(); ++i) {
    const Piece& p = pieces_[i];
    const int64_t s = starts_[i], e = s + p.length;
    if (e <= offset) {
      put(p);
      continue;
    }
    // A piece starting at or after the range's end follows the insert. An insert-only edit at
    // exactly this piece's start takes the cut path below instead, which also places the whole
    // piece after the insert.
    if (s >= end && (n > 0 || s > offset)) {
      putInsert();
      put(p);
      continue;
    }
    // The piece meets [offset, end): what lies before stays, what is in goes.
    if (s < offset) put(cut(p, 0, offset - s));
    const int64_t from = std::max(offset, s) - s, to = std::min(end, e) - s;
    // Example: with pieces file[0,10) and added[0,5), replacing 4 bytes at 8 with X gives
    // file[0,8), X, added[2,5), and removes file[8,10) and added[0,2).
    if (to > from) removed.push_back(cut(p, from, to));
    putInsert();
    if (e > end) put(cut(p, end - s, p.length));
  }
  // An insert at the text's end, or into an empty table, meets no later piece, so it goes in here.
  putInsert();
  // The new table is never Single, even when its pieces equal the file's.
  PieceTable t;
  t.pieces_ = std::move(out);
  t.Index();
  return t;
}

}  // namespace ov
