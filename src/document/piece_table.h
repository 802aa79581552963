// The text as pieces: runs of the file's bytes and of bytes added here, in
// order. A table is never changed once made: an edit makes a new one, so a
// reader on another thread keeps reading the one it holds.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace ov {

// Bytes typed or pasted, written once and never moved: a reader of the
// first `Used()` bytes is never disturbed by what is appended after them.
class AddedBytes {
 public:
  // A block to type into, or one holding exactly `bytes` with its LFs
  // indexed (a paste).
  explicit AddedBytes(std::size_t capacity);
  explicit AddedBytes(std::string_view bytes);
  AddedBytes(const AddedBytes&) = delete;
  AddedBytes& operator=(const AddedBytes&) = delete;

  const char* Data() const { return bytes_.get(); }
  std::size_t Room() const { return capacity_ - used_; }
  // Appends `bytes` (at most Room()) and says where they went.
  int64_t Append(std::string_view bytes);

  // LFs in [begin, end), and the offset just after the j-th (from 1) LF at
  // or after `begin` (which must be there).
  int64_t NewlinesIn(int64_t begin, int64_t end) const;
  int64_t AfterNewline(int64_t begin, int64_t j) const;

 private:
  std::unique_ptr<char[]> bytes_;
  std::size_t capacity_ = 0;
  std::size_t used_ = 0;
  bool indexed_ = false;
  std::vector<int64_t> newlines_;  // offsets of LFs, when indexed
};

struct Piece {
  std::shared_ptr<const AddedBytes> added;  // none: the file's bytes
  int64_t start = 0;                        // in the file or in `added`
  int64_t length = 0;
  int64_t newlines = 0;
};

int64_t LengthOf(const std::vector<Piece>& pieces);

class PieceTable {
 public:
  // No text.
  PieceTable() = default;
  // The file's first `size` bytes, unedited; their LFs not counted yet.
  explicit PieceTable(int64_t size);

  int64_t Size() const { return size_; }
  // All LFs; of an unedited file only once Settled.
  int64_t Newlines() const { return newlines_; }
  const std::vector<Piece>& Pieces() const { return pieces_; }
  int64_t PieceStart(std::size_t i) const { return starts_[i]; }
  int64_t LinesBefore(std::size_t i) const { return linesBefore_[i]; }
  // The piece that holds `offset` (0 <= offset < Size()).
  std::size_t PieceAt(int64_t offset) const;
  // The first piece whose LFs reach the k-th; Pieces().size() when none.
  std::size_t PieceOfNewline(int64_t k) const;
  // The file's bytes as they were opened, unedited (not merely one piece
  // of them: an edit that cut the file's first line leaves one too).
  bool Single() const { return unedited_; }
  bool ReadsOriginal() const;

  // Counts a piece's LFs before `in` bytes into it.
  using NewlineCounter = std::function<int64_t(const Piece& piece, int64_t in)>;
  // A table of `pieces`, each with its LFs counted.
  static PieceTable Of(std::vector<Piece> pieces);
  // An unedited file's table with its LF count known.
  PieceTable Settled(int64_t newlines) const;
  // The table with [offset, offset + n) replaced by `insert`; the pieces
  // that were there go to `removed`.
  PieceTable Replaced(int64_t offset, int64_t n, const std::vector<Piece>& insert, std::vector<Piece>& removed,
                      const NewlineCounter& count) const;

 private:
  void Index();

  std::vector<Piece> pieces_;
  std::vector<int64_t> starts_;       // the text's offset of each piece
  std::vector<int64_t> linesBefore_;  // LFs before each piece
  int64_t size_ = 0;
  int64_t newlines_ = 0;
  bool unedited_ = false;
};

}  // namespace ov
