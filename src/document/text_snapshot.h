// One state of a document's text, never changed: the pieces as they stood,
// over the file's bytes as opened, with what the background pass has found
// so far (that pass describes the file, which no edit changes). Any number of
// threads may read it at once while the window edits or re-opens the
// document; it lives as long as someone holds it, and keeps alive all it
// reads.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "document/column_index.h"
#include "document/encoding_guess.h"
#include "document/piece_table.h"
#include "document/text_source.h"
#include "platform/file_identity.h"

namespace ov {

class FileBlocks;
class LineScan;

class TextSnapshot : public TextSource {
 public:
  // What a snapshot is made of; the document puts it together.
  struct Parts {
    std::shared_ptr<const PieceTable> table;
    std::shared_ptr<const FileBlocks> file;  // none: nothing read from disk
    std::shared_ptr<const LineScan> scan;    // none: nothing to scan
    HeadGuess head;
    // The encoding the user chose, over what the bytes suggest.
    std::optional<ListingEncoding> chosen;
    uint64_t version = 0;
    // The widest line of the text, when edits made it other than the pass's.
    int64_t widest = -1;
  };
  explicit TextSnapshot(Parts parts);
  ~TextSnapshot() override;

  // --- TextSource ---
  int64_t Size() const override { return table_->Size(); }
  void ForEachChunk(Offset begin, Offset end,
                    const std::function<bool(const char*, std::size_t)>& chunk) const override;
  uint64_t Version() const override { return version_; }
  ListingEncoding Encoding() const override;
  bool CrLf() const override;
  bool LinesComplete() const override;
  int64_t ScannedBytes() const override;
  int64_t LineCount() const override;
  Offset LineStart(LineNumber line) const override;
  Offset LineTextEnd(LineNumber line) const override;
  LineNumber LineOf(Offset offset) const override;
  int64_t WidestLine() const override;
  Column ColumnOf(Offset offset) const override;
  Offset OffsetOfColumn(LineNumber line, Column column) const override;
  Offset NextChar(Offset offset) const override;
  Offset PreviousChar(Offset offset) const override;
  std::u32string Characters(Offset offset, Offset end, std::size_t count) const override;

  // Copies [offset, offset + n) into `into` (n bytes that are there), the
  // file's bytes read afresh past the cache: for long passes such as Find.
  void Read(Offset offset, char* into, std::size_t n) const;

  // Waits until the lines are all known, asking `stopped` (when set) every
  // few milliseconds whether to give up: true when they are.
  bool WaitForLines(const std::function<bool()>& stopped) const;

  // --- The file on disk ---
  // Empty for a new text.
  const std::string& Path() const;
  // The file as it was when opened (exists is false for a new text).
  const FileIdentity& Opened() const;
  // Whether the open file's contents were written since it was opened: its
  // size or modification time moved (an append, a rewrite in place, a
  // cut). A file replaced by another (rename) leaves the one open
  // untouched: false.
  bool OriginalChanged() const;
  // Whether any of the text is still read from the file (not all typed here).
  bool ReadsOriginal() const { return table_->ReadsOriginal(); }
  // Writes the whole text to `sink` in chunks, reading the file's bytes
  // afresh. Raises ov::Exception when the file was written to since it was
  // opened, or a read fails: nothing more goes to the sink then.
  // `evenIfChanged` writes a file changed in place all the same, its bytes
  // as they are now: for a copy elsewhere, once the user knows.
  void WriteContents(const std::function<void(const char*, std::size_t)>& sink, bool evenIfChanged = false) const;

  // What a copy elsewhere can still hold of a text whose file another
  // program cut: every byte the file still has, and the ranges of the text
  // ([begin, end) offsets) that the cut took, left out.
  struct Salvage {
    int64_t size = 0;      // the bytes WriteSalvage writes
    int64_t fileSize = 0;  // the file's size when planned
    std::vector<std::pair<int64_t, int64_t>> gone;
  };
  Salvage PlanSalvage() const;
  // Writes what `plan` keeps; raises ov::Exception when the file was cut
  // further meanwhile (the sink has then not had it all).
  void WriteSalvage(const Salvage& plan, const std::function<void(const char*, std::size_t)>& sink) const;

  // --- Characters over the whole text, for screen readers ---
  // Characters before `offset`: code points in UTF-8 (each invalid byte
  // one), bytes in Windows-1252; and the offset where character k starts
  // (the end past the last). Bounded however large the text: the pass over
  // the file notes the characters before each of its checkpoints (every 64
  // lines, at least every 1 MiB), and each piece of an edited text is
  // counted once per snapshot; so no count runs over more than one stretch
  // between checkpoints per end of a piece. Beyond what the pass has
  // reached so far, counts run from its last checkpoint.
  int64_t CharsBefore(Offset offset) const override;
  Offset OffsetOfChar(int64_t k) const override;

  // The widest of the lines that meet [begin, end], in columns.
  int64_t WidestLineIn(Offset begin, Offset end) const;

  // For the document: LFs before `in` bytes into `piece`.
  int64_t PieceNewlinesBefore(const Piece& piece, int64_t in) const;
  // For the document: all LFs of the file as opened (the pass must be over).
  int64_t OriginalNewlines() const { return OriginalNewlinesBefore(OriginalSize()); }
  const std::shared_ptr<const PieceTable>& Table() const { return table_; }
  // What this snapshot is made of, with `table` as its text instead: a
  // state the text may be put in (Replace All's).
  Parts PartsFor(std::shared_ptr<const PieceTable> table) const;

 private:
  // Writes every piece, those of the file only up to `fileUpTo` (where a
  // cut left it); raises, saying `shorter`, when the file holds less.
  // Returns how many bytes went to the sink.
  int64_t WritePieces(const std::function<void(const char*, std::size_t)>& sink, int64_t fileUpTo,
                      const char* shorter) const;

  int64_t OriginalSize() const;
  int64_t OriginalNewlinesBefore(int64_t offset) const;
  // The offset just after the file's k-th LF (k from 1).
  int64_t OriginalAfterNewline(int64_t k) const;
  int64_t NewlinesBefore(int64_t offset) const;
  int64_t AfterNewline(int64_t k) const;
  int64_t FindTextEnd(int64_t line) const;
  int64_t OriginalCharsBefore(int64_t offset) const;
  int64_t OriginalOffsetOfChar(int64_t k) const;
  // The characters before each piece, counted once.
  const std::vector<int64_t>& PieceChars() const;
  bool Utf8() const { return Encoding() == ListingEncoding::Utf8; }
  // Read as UTF-8 with no invalid byte known: a character starts at every
  // byte that is not a continuation byte, which counts fast. Otherwise
  // (a stray byte in UTF-8) the bytes are decoded, each invalid byte one
  // character.
  bool CleanUtf8() const;
  // Calls `step(offset, length)` for each character of [begin, end), read
  // as UTF-8 with each invalid byte one character, until it returns false;
  // the offset where it stopped (or `end`).
  int64_t WalkChars(int64_t begin, int64_t end, const std::function<bool(int64_t, int)>& step) const;

  std::shared_ptr<const PieceTable> table_;
  std::shared_ptr<const FileBlocks> file_;
  std::shared_ptr<const LineScan> scan_;
  HeadGuess head_;
  std::optional<ListingEncoding> chosen_;
  uint64_t version_;
  int64_t widest_;
  ColumnIndex index_;
  mutable std::mutex charsMutex_;
  mutable std::vector<int64_t> pieceChars_;  // pieces + 1 entries once counted
};

}  // namespace ov
