// The Notepad's text: a file of any size held as the bytes on disk plus the
// edits made to them, in the file's own encoding, with its lines found in the
// background and undo/redo. The window holds it and edits it; whatever runs
// on another thread reads a Snapshot, which nothing can free under it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "document/edit_history.h"
#include "document/line_scan.h"
#include "document/text_replace.h"
#include "document/text_snapshot.h"
#include "document/text_source.h"

namespace ov {

class FileBlocks;

class TextDocument : public TextSource {
 public:
  // An empty document, as for a new file. `scanHook` runs on the line
  // pass's thread before each of its reads (for tests).
  TextDocument();
  explicit TextDocument(LineScan::ReadHook scanHook);
  ~TextDocument() override;
  TextDocument(const TextDocument&) = delete;
  TextDocument& operator=(const TextDocument&) = delete;

  // Reads `path` (opened without blocking; FIFOs and devices refused with the
  // platform's errors) and starts finding its lines in the background.
  // Raises ov::Exception when it cannot be opened; the document is then as
  // it was. Edits and history go. `chosen` reads it in that encoding,
  // whatever its bytes suggest (a UTF-8 byte that is no valid character
  // then shows as U+FFFD and is kept as it is).
  void Open(const std::string& path, std::optional<ListingEncoding> chosen = std::nullopt);
  // The encoding chosen at Open, if any.
  std::optional<ListingEncoding> ChosenEncoding() const { return chosen_; }

  // The text as it stands now, for reading on any thread.
  std::shared_ptr<const TextSnapshot> Snapshot() const { return current_; }

  // --- TextSource: the text as it stands ---
  int64_t Size() const override { return current_->Size(); }
  void ForEachChunk(Offset begin, Offset end,
                    const std::function<bool(const char*, std::size_t)>& chunk) const override {
    current_->ForEachChunk(begin, end, chunk);
  }
  uint64_t Version() const override { return current_->Version(); }
  ListingEncoding Encoding() const override { return current_->Encoding(); }
  bool CrLf() const override { return current_->CrLf(); }
  bool LinesComplete() const override { return current_->LinesComplete(); }
  int64_t ScannedBytes() const override { return current_->ScannedBytes(); }
  int64_t LineCount() const override { return current_->LineCount(); }
  Offset LineStart(LineNumber line) const override { return current_->LineStart(line); }
  Offset LineTextEnd(LineNumber line) const override { return current_->LineTextEnd(line); }
  LineNumber LineOf(Offset offset) const override { return current_->LineOf(offset); }
  int64_t WidestLine() const override { return current_->WidestLine(); }
  Column ColumnOf(Offset offset) const override { return current_->ColumnOf(offset); }
  Offset OffsetOfColumn(LineNumber line, Column column) const override { return current_->OffsetOfColumn(line, column); }
  Offset NextChar(Offset offset) const override { return current_->NextChar(offset); }
  Offset PreviousChar(Offset offset) const override { return current_->PreviousChar(offset); }
  std::u32string Characters(Offset offset, Offset end, std::size_t count) const override {
    return current_->Characters(offset, end, count);
  }

  int64_t CharsBefore(Offset offset) const override { return current_->CharsBefore(offset); }
  Offset OffsetOfChar(int64_t k) const override { return current_->OffsetOfChar(k); }

  // The last change to the text (an edit, an undo or redo): where, the
  // bytes taken out and put in, and the text as it was before, to read
  // what went. `serial` grows with each change.
  struct Change {
    uint64_t serial = 0;
    Offset at;
    int64_t removed = 0;
    int64_t inserted = 0;
    std::shared_ptr<const TextSnapshot> before;
  };
  const Change& LastChange() const { return change_; }

  // Waits for the lines, asking `stopped` every few milliseconds whether to
  // give up: true when they are all known.
  bool WaitForLines(const std::function<bool()>& stopped) const { return current_->WaitForLines(stopped); }

  // --- Editing ---
  // Bytes in the document's encoding; the cursor positions are recorded for
  // undo. An edit needs all lines known: callers wait for them first (with
  // WaitForLines), or these wait for the pass to end.
  void Insert(Offset offset, std::string_view bytes, Offset cursorBefore);
  void Erase(Offset offset, int64_t n, Offset cursorBefore);
  // n bytes at `offset` replaced by `bytes`: one step to undo.
  void ReplaceText(Offset offset, int64_t n, std::string_view bytes, Offset cursorBefore);
  // Puts the text in the state Replace All worked out (text_replace.h), as
  // one step to undo, the cursor then at `cursorAfter`; false, with nothing
  // done, when the plan replaced nothing or the text changed since.
  bool Adopt(const ReplacePlan& plan, Offset cursorBefore, Offset cursorAfter);
  // n bytes at `offset` replaced by `bytes` as one step to undo, after which
  // the cursor stands at (afterLine, afterColumn) of the text edited, which
  // is returned; `overLast`: joined to the step before when that one put in
  // just the bytes replaced now.
  Offset ReplaceBytes(Offset offset, int64_t n, std::string_view bytes, Offset cursorBefore, LineNumber afterLine,
                      Column afterColumn, bool overLast = false);
  bool CanUndo() const { return history_.CanUndo(); }
  bool CanRedo() const { return history_.CanRedo(); }
  // Where the cursor goes, or nothing when there was nothing to undo/redo.
  std::optional<Offset> Undo();
  std::optional<Offset> Redo();
  bool IsModified() const { return history_.IsModified(); }
  // The text as it stands is what the file holds (after a save).
  void MarkSaved() { history_.MarkSaved(); }
  // The text read is not what the file it is saved to holds: modified.
  void MarkUnsaved() { history_.MarkUnsaved(); }

  // --- The file on disk ---
  const std::string& Path() const { return current_->Path(); }
  const FileIdentity& Opened() const { return current_->Opened(); }
  // The descriptor the file was opened as and is read from; -1: none.
  int OpenedFd() const;
  bool OriginalChanged() const { return current_->OriginalChanged(); }
  bool ReadsOriginal() const { return current_->ReadsOriginal(); }
  void WriteContents(const std::function<void(const char*, std::size_t)>& sink, bool evenIfChanged = false) const {
    current_->WriteContents(sink, evenIfChanged);
  }

 private:
  // Replaces n bytes at `offset` with `insert`; the pieces removed.
  std::vector<Piece> Replace(int64_t offset, int64_t n, const std::vector<Piece>& insert);
  // The table of an unedited file learns its LF count before an edit.
  void Settle();
  // Publishes `table` as the text now; `touched` is the range an edit put
  // there, whose lines may now be the widest.
  // `widest`, when known (>= 0), is taken as the widest line.
  void Publish(std::shared_ptr<const PieceTable> table, int64_t touchedBegin, int64_t touchedEnd, int64_t widest = -1);
  // Swaps the whole table for `table`: Replace All, its undo and redo.
  void Swap(std::vector<Piece> pieces, int64_t widest);
  // Where typed bytes go.
  Piece Add(std::string_view bytes);

  LineScan::ReadHook scanHook_;
  std::shared_ptr<const FileBlocks> file_;
  std::shared_ptr<LineScan> scan_;
  HeadGuess head_;
  std::optional<ListingEncoding> chosen_;
  std::shared_ptr<AddedBytes> typing_;
  EditHistory history_;
  uint64_t version_ = 0;
  int64_t widest_ = -1;
  std::shared_ptr<const TextSnapshot> current_;
  Change change_;
};

}  // namespace ov
