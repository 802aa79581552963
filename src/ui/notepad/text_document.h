// The Notepad's text, free of widgets: a file of any size held as the bytes
// on disk plus the edits made to them (a piece table), in the file's own
// encoding, with its lines found in the background and undo/redo.
//
// The file's bytes are read with pread through a small block cache, never
// mapped: a file another program truncates under a mapping kills the reader
// with SIGBUS. The descriptor opened stays open, so a file replaced on disk
// (a rename over it) keeps being read as it was; a change in place (an
// append, a rewrite) is seen from its size and mtime (OriginalChanged), and
// then nothing is saved from bytes that may no longer be the ones shown.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "listing/listing.h"

namespace ov {

class InputFile;

// What the file was when opened: compared later to tell a change in place.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  int64_t size = 0;
  int64_t mtimeNs = 0;
  int64_t ctimeNs = 0;
  bool operator==(const FileIdentity& o) const {
    return device == o.device && inode == o.inode && size == o.size && mtimeNs == o.mtimeNs && ctimeNs == o.ctimeNs;
  }
  bool operator!=(const FileIdentity& o) const { return !(*this == o); }
};

class TextDocument {
 public:
  // An empty document, as for a new file.
  TextDocument();
  ~TextDocument();
  TextDocument(const TextDocument&) = delete;
  TextDocument& operator=(const TextDocument&) = delete;

  // Reads `path` (opened without blocking; FIFOs and devices refused with the
  // platform's errors) and starts finding its lines in the background.
  // Raises ov::Exception when it cannot be opened. Edits and history go.
  void Open(const std::string& path);

  // --- The bytes ---
  int64_t Size() const { return size_; }
  // Up to n bytes from `offset`.
  std::string Bytes(int64_t offset, int64_t n) const;
  // Calls `chunk` with the bytes of [begin, end) in order, in pieces; stops
  // early when it returns false.
  void ForEachChunk(int64_t begin, int64_t end, const std::function<bool(const char*, std::size_t)>& chunk) const;
  // Writes the whole document to `sink` in chunks, reading the file's bytes
  // afresh (not through the cache). Raises ov::Exception when the file was
  // changed in place since it was opened, or a read fails: nothing of the
  // document is then trusted to the sink beyond what it already got.
  // `evenIfChanged` writes a file changed in place all the same, its bytes as
  // they are now: for a copy elsewhere, once the user knows.
  void WriteContents(const std::function<void(const char*, std::size_t)>& sink, bool evenIfChanged = false) const;

  // --- How the file reads ---
  // UTF-8 when the whole file is valid UTF-8, else Windows-1252. Until the
  // background pass ends this is what the first 64 KiB say.
  ListingEncoding Encoding() const;
  // The first line end is CR LF: Enter writes CR LF.
  bool CrLf() const;
  std::string_view LineEnd() const { return CrLf() ? std::string_view("\r\n", 2) : std::string_view("\n", 1); }

  // --- Lines (from 0); a line ends at LF, a CR before it belongs to the end ---
  // Whether the background pass over the file has ended; until then lines
  // are known as far as it has come.
  bool LinesComplete() const;
  // How far the pass has come, in bytes of the file, and its total.
  int64_t ScannedBytes() const;
  // Blocks until the pass ends (it reads at disk speed, about a second for
  // 1 GiB from memory).
  void WaitForLines() const;
  int64_t LineCount() const;
  int64_t LineStart(int64_t line) const;
  // The offset where the line's text ends (before CR LF or LF).
  int64_t LineTextEnd(int64_t line) const;
  int64_t LineOf(int64_t offset) const;
  // The widest line seen so far, in columns (code points).
  int64_t WidestLine() const;

  // --- Columns: each code point one column ---
  int64_t ColumnOf(int64_t offset) const;
  // The offset of column `column` of `line`, or the line's text end.
  int64_t OffsetOfColumn(int64_t line, int64_t column) const;
  // The next and the previous character's offset (CR LF counts as one).
  int64_t NextChar(int64_t offset) const;
  int64_t PreviousChar(int64_t offset) const;
  // Up to `count` characters from `offset`, not past `end`.
  std::u32string Characters(int64_t offset, int64_t end, std::size_t count) const;

  // --- Editing ---
  // Bytes in the document's encoding; the cursor positions are recorded for
  // undo. Both wait for the background pass first.
  void Insert(int64_t offset, std::string_view bytes, int64_t cursorBefore);
  void Erase(int64_t offset, int64_t n, int64_t cursorBefore);
  bool CanUndo() const { return !undo_.empty(); }
  bool CanRedo() const { return !redo_.empty(); }
  // Undo and Redo return where the cursor goes, or -1 when there was nothing.
  int64_t Undo();
  int64_t Redo();
  bool IsModified() const { return undo_.empty() ? savedState_ != 0 : undo_.back().id != savedState_; }
  // The text as it stands is what the file holds (after a save).
  void MarkSaved() { savedState_ = undo_.empty() ? 0 : undo_.back().id; }
  // Bumped by every change; a cache of anything derived from the text keys on it.
  uint64_t Version() const { return version_; }

  // --- The file on disk ---
  const std::string& Path() const { return path_; }
  const FileIdentity& Opened() const { return opened_; }
  // Whether the file open is no longer what was read: its size or
  // modification time changed (an append, a rewrite in place, a
  // truncation). A file replaced by another (rename) leaves the one open
  // untouched: false.
  bool OriginalChanged() const;
  // Whether any of the text is still read from the file (not all typed here).
  bool ReadsOriginal() const;

 private:
  struct Piece {
    bool added = false;
    int64_t start = 0;  // in the file or in added_
    int64_t length = 0;
    int64_t newlines = 0;
  };
  struct Edit {
    int64_t offset = 0;
    std::vector<Piece> removed;
    std::vector<Piece> inserted;
    int64_t cursorBefore = 0;
    int64_t cursorAfter = 0;
    uint64_t id = 0;
  };
  // (offset, LFs before it) every 64 lines and at least every 1 MiB.
  struct Checkpoint {
    int64_t offset;
    int64_t line;
  };
  struct Scan;

  void StartScan();
  void StopScan();
  // The original's bytes through the cache; short reads (a truncated file)
  // read as NUL bytes.
  const char* OriginalSpan(int64_t offset, std::size_t& length) const;
  int64_t OriginalNewlinesBefore(int64_t offset) const;
  // The offset just after the original's k-th LF (k from 1).
  int64_t OriginalAfterNewline(int64_t k) const;
  int64_t AddedNewlinesIn(int64_t begin, int64_t end) const;
  int64_t PieceNewlinesBefore(const Piece& p, int64_t inPiece) const;
  // Replaces n bytes at `offset` with `insert`; returns the pieces removed.
  std::vector<Piece> Replace(int64_t offset, int64_t n, const std::vector<Piece>& insert);
  void Reindex();
  void Apply(Edit edit, bool mayMerge);
  void SettleOriginal();
  bool Single() const { return pieces_.size() == 1 && !pieces_[0].added; }
  int64_t NewlinesBefore(int64_t offset) const;
  int64_t AfterNewline(int64_t k) const;
  static int64_t Length(const std::vector<Piece>& pieces);

  std::string path_;
  std::unique_ptr<InputFile> file_;
  FileIdentity opened_;
  int64_t originalSize_ = 0;

  std::string added_;
  std::vector<int64_t> addedNewlines_;  // offsets of LF in added_
  std::vector<Piece> pieces_;
  std::vector<int64_t> pieceStart_;        // document offset of each piece
  std::vector<int64_t> pieceLinesBefore_;  // LFs before each piece
  int64_t size_ = 0;
  int64_t newlines_ = 0;  // all LFs, once the lines are complete or edited

  std::vector<Edit> undo_;
  std::vector<Edit> redo_;
  uint64_t nextId_ = 1;
  uint64_t savedState_ = 0;
  uint64_t version_ = 0;

  std::unique_ptr<Scan> scan_;
  ListingEncoding firstGuess_ = ListingEncoding::Utf8;
  int headCrLf_ = -1;  // the first line end, when within the first block

  // The cache: a few 64 KiB blocks of the file, least recently used out.
  struct Block {
    int64_t index = -1;
    uint64_t used = 0;
    std::unique_ptr<char[]> bytes;
  };
  mutable std::vector<Block> cache_;
  mutable uint64_t clock_ = 0;

  // Along a long UTF-8 line, (offset, column) every 64 KiB as counting
  // passes them, so that no count runs further than that again; and the
  // text end of lines found so far. Both hold for one version of the text.
  struct LineColumns {
    std::vector<std::pair<int64_t, int64_t>> marks;  // offset, column; the first is the line's start
  };
  // The mark to count from: the last whose offset (byOffset) or column is
  // at most `target`.
  std::pair<int64_t, int64_t> ColumnMark(int64_t lineStart, int64_t target, bool byOffset) const;
  // Counts from `mark` on, adding marks as it goes past them.
  void NoteColumn(int64_t lineStart, int64_t offset, int64_t column) const;
  void ForgetDerived() const;
  int64_t FindTextEnd(int64_t line) const;
  mutable uint64_t derivedVersion_ = ~uint64_t{0};
  mutable std::map<int64_t, LineColumns> columns_;
  mutable std::map<int64_t, int64_t> textEnds_;
};

}  // namespace ov
