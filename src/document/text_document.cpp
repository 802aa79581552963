/*
 * Keeps the editable text of an opened file. Each change builds a new PieceTable and publishes it
 * as an immutable TextSnapshot that also carries the file, its line scan and its encoding guess,
 * so readers keep the snapshot they hold. Edits call Settle first, add their bytes as a Piece
 * through Add, swap the table in through Replace, and push an Edit holding the removed and
 * inserted pieces. Undo and Redo apply those pieces back, through Replace or, for whole-text
 * swaps, through Swap.
 */
#include "document/text_document.h"

#include <algorithm>

#include "document/file_blocks.h"

namespace ov {

namespace {

// Typed bytes go into blocks of this size; a larger paste gets its own.
constexpr std::size_t kTypingBlock = 64 << 10;
// A text this small has its widest line measured anew after each edit.
constexpr int64_t kMeasuredWhole = 1 << 20;

}  // namespace

TextDocument::TextDocument() : TextDocument(LineScan::ReadHook()) {}

TextDocument::TextDocument(LineScan::ReadHook scanHook) : scanHook_(std::move(scanHook)) {
  // Starts with an empty snapshot, so current_ is never null before Open.
  current_ = std::make_shared<const TextSnapshot>(TextSnapshot::Parts{});
}

// The pass over a file goes on while a snapshot of it is held (its lines are
// found for that snapshot), and stops when the last holder lets go.
TextDocument::~TextDocument() = default;

// Returns -1 until a file is opened.
int TextDocument::OpenedFd() const { return file_ ? file_->Fd() : -1; }

void TextDocument::Open(const std::string& path, std::optional<ListingEncoding> chosen) {
  auto file = std::make_shared<const FileBlocks>(path);
  file_ = file;
  const int64_t size = file->Size();
  // The first 64 KiB decide how the first screen reads.
  head_ = HeadGuess();
  if (size > 0) {
    const FileBlocks::Span head = file->At(0);
    head_ = GuessFromHead(head.data, head.length);
  }
  scan_ = std::make_shared<LineScan>(file, scanHook_);
  chosen_ = chosen;
  // A new file drops the typing block, the history and the earlier snapshot held by change_. A
  // widest_ of -1 means the width is not measured yet.
  typing_.reset();
  history_.Clear();
  change_.before.reset();
  widest_ = -1;
  TextSnapshot::Parts parts;
  parts.table = std::make_shared<const PieceTable>(size);
  parts.file = file_;
  parts.scan = scan_;
  parts.head = head_;
  parts.chosen = chosen_;
  // The version rises with every published table; Settle keeps it unchanged, since the text is the
  // same.
  parts.version = ++version_;
  current_ = std::make_shared<const TextSnapshot>(std::move(parts));
}

void TextDocument::Publish(std::shared_ptr<const PieceTable> table, int64_t touchedBegin, int64_t touchedEnd,
                           int64_t widest) {
  TextSnapshot::Parts parts;
  parts.table = std::move(table);
  parts.file = file_;
  parts.scan = scan_;
  parts.head = head_;
  parts.chosen = chosen_;
  parts.version = ++version_;
  parts.widest = -1;
  // This first snapshot is made only to measure lines. The published one is built from the same
  // parts with the width filled in.
  auto next = std::make_shared<TextSnapshot>(parts);
  // The widest line is measured where the edit was; a small text is
  // measured whole, so that a line made shorter narrows the range too.
  if (widest >= 0) {
    widest_ = widest;
  } else if (next->Size() <= kMeasuredWhole) {
    widest_ = next->WidestLineIn(Offset(0), next->End());
  } else {
    // In a large text the width only grows: the old widest is kept and only the touched range is
    // measured, so narrowing a line leaves it as it was.
    if (widest_ < 0) widest_ = current_->WidestLine();
    widest_ = std::max(widest_, next->WidestLineIn(Offset(touchedBegin), Offset(touchedEnd)));
  }
  parts.widest = widest_;
  current_ = std::make_shared<const TextSnapshot>(std::move(parts));
}

namespace {

// A file up to this size is read whole at the first edit: no other program
// can then take the user's text away by cutting or rewriting the file. An
// unedited file is still only read as it is shown.
constexpr int64_t kHeldWholeBytes = int64_t{64} << 20;

}  // namespace

void TextDocument::Settle() {
  // Waits for the file's line scan so that OriginalNewlines is complete, then has the file held
  // whole when it is at most 64 MiB.
  if (scan_) scan_->WaitToEnd();
  if (file_) file_->HoldWhole(kHeldWholeBytes);
  const auto& table = current_->Table();
  // An unedited table still has 0 LFs. It takes the scanned count in a snapshot with the same
  // version, since the text did not change.
  if (table->Single() && table->Newlines() == 0) {
    const int64_t newlines = current_->OriginalNewlines();
    TextSnapshot::Parts parts;
    parts.table = std::make_shared<const PieceTable>(table->Settled(newlines));
    parts.file = file_;
    parts.scan = scan_;
    parts.head = head_;
  parts.chosen = chosen_;
    parts.version = current_->Version();
    parts.widest = widest_;
    current_ = std::make_shared<const TextSnapshot>(std::move(parts));
  }
}

std::vector<Piece> TextDocument::Replace(int64_t offset, int64_t n, const std::vector<Piece>& insert) {
  std::vector<Piece> removed;
  const TextSnapshot& now = *current_;
  // The change keeps the snapshot it replaces, along with the removed range and the inserted
  // length.
  change_ = Change{change_.serial + 1, Offset(offset), n, LengthOf(insert), current_};
  auto table = std::make_shared<const PieceTable>(current_->Table()->Replaced(
      offset, n, insert, removed, [&now](const Piece& p, int64_t in) { return now.PieceNewlinesBefore(p, in); }));
  // Only the inserted bytes' new range is measured for width.
  Publish(std::move(table), offset, offset + LengthOf(insert));
  return removed;
}

Piece TextDocument::Add(std::string_view bytes) {
  std::shared_ptr<AddedBytes> block;
  int64_t start = 0;
  // Bytes over 16 KiB, a quarter of a typing block, get a block of their own with indexed LFs.
  // Smaller ones go into the shared typing block, or a new 64 KiB one when it lacks room, so
  // successive keystrokes sit side by side and merge into one piece.
  if (bytes.size() > kTypingBlock / 4) {
    block = std::make_shared<AddedBytes>(bytes);
  } else {
    if (!typing_ || typing_->Room() < bytes.size()) typing_ = std::make_shared<AddedBytes>(kTypingBlock);
    block = typing_;
    start = typing_->Append(bytes);
  }
  Piece p{block, start, static_cast<int64_t>(bytes.size()), 0};
  p.newlines = block->NewlinesIn(start, start + p.length);
  return p;
}

void TextDocument::Insert(Offset offsetAt, std::string_view bytes, Offset cursorBefore) {
  if (bytes.empty()) return;
  // Settle comes first, so the pieces cut here have LF counts to carry into the table and the
  // history.
  Settle();
  const int64_t offset = std::clamp<int64_t>(offsetAt.Get(), 0, Size());
  Edit edit;
  edit.offset = Offset(offset);
  edit.inserted = {Add(bytes)};
  edit.cursorBefore = cursorBefore;
  edit.cursorAfter = Offset(offset + static_cast<int64_t>(bytes.size()));
  edit.removed = Replace(offset, 0, edit.inserted);
  // The second argument is true only for at most 4 bytes with no LF.
  history_.Push(std::move(edit), bytes.find('\n') == std::string_view::npos && bytes.size() <= 4);
}

void TextDocument::Erase(Offset offsetAt, int64_t n, Offset cursorBefore) {
  Settle();
  const int64_t offset = std::clamp<int64_t>(offsetAt.Get(), 0, Size());
  // Example: with size 10, offset 8 and n 5, n becomes 2. An offset at the end leaves 0, and
  // nothing happens.
  n = std::min(n, Size() - offset);
  if (n <= 0) return;
  Edit edit;
  edit.offset = Offset(offset);
  edit.cursorBefore = cursorBefore;
  edit.cursorAfter = Offset(offset);
  edit.removed = Replace(offset, n, {});
  history_.Push(std::move(edit), false);
}

void TextDocument::ReplaceText(Offset offsetAt, int64_t n, std::string_view bytes, Offset cursorBefore) {
  Settle();
  const int64_t offset = std::clamp<int64_t>(offsetAt.Get(), 0, Size());
  n = std::clamp<int64_t>(n, 0, Size() - offset);
  // With nothing to remove and nothing to insert, no history entry is made.
  if (n == 0 && bytes.empty()) return;
  Edit edit;
  edit.offset = Offset(offset);
  if (!bytes.empty()) edit.inserted = {Add(bytes)};
  edit.cursorBefore = cursorBefore;
  edit.cursorAfter = Offset(offset + static_cast<int64_t>(bytes.size()));
  edit.removed = Replace(offset, n, edit.inserted);
  history_.Push(std::move(edit), false);
}

Offset TextDocument::ReplaceBytes(Offset offsetAt, int64_t n, std::string_view bytes, Offset cursorBefore,
                                  LineNumber afterLine, Column afterColumn, bool overLast) {
  Settle();
  const int64_t offset = std::clamp<int64_t>(offsetAt.Get(), 0, Size());
  n = std::clamp<int64_t>(n, 0, Size() - offset);
  Edit edit;
  edit.offset = Offset(offset);
  if (!bytes.empty()) edit.inserted = {Add(bytes)};
  edit.cursorBefore = cursorBefore;
  edit.removed = Replace(offset, n, edit.inserted);
  // The cursor is found by line and column in the text as it is after the replace, not by counting
  // bytes.
  edit.cursorAfter = OffsetOfColumn(afterLine, afterColumn);
  const Offset after = edit.cursorAfter;
  if (overLast) {
    history_.PushOver(std::move(edit));
  } else {
    history_.Push(std::move(edit), false);
  }
  return after;
}

void TextDocument::Swap(std::vector<Piece> pieces, int64_t widest) {
  const int64_t size = LengthOf(pieces);
  // A whole-text change: at offset 0, the old size is removed and the new size inserted.
  change_ = Change{change_.serial + 1, Offset(0), Size(), size, current_};
  Publish(std::make_shared<const PieceTable>(PieceTable::Of(std::move(pieces))), 0, size, widest);
}

bool TextDocument::Adopt(const ReplacePlan& plan, Offset cursorBefore, Offset cursorAfter) {
  // A plan made for another version of the text, or one with nothing replaced, is refused.
  if (plan.count == 0 || !plan.table || plan.version != Version()) return false;
  // The pieces taken out must have their LFs counted, to be put back.
  Settle();
  Edit edit;
  edit.offset = Offset(0);
  edit.removed = current_->Table()->Pieces();
  edit.inserted = plan.table->Pieces();
  edit.cursorBefore = cursorBefore;
  edit.cursorAfter = cursorAfter;
  // widestBefore and widestAfter, which are set only here, mark the edit as a whole-text swap.
  // Undo and Redo apply such an edit with Swap and the stored widths.
  edit.widestBefore = WidestLine();
  edit.widestAfter = plan.widest;
  Swap(edit.inserted, plan.widest);
  history_.Push(std::move(edit), false);
  return true;
}

std::optional<Offset> TextDocument::Undo() {
  if (!history_.CanUndo()) return std::nullopt;
  const Edit edit = history_.TakeUndo();
  if (edit.widestBefore >= 0) {
    Swap(edit.removed, edit.widestBefore);
  } else {
    // Takes the inserted bytes back out at the edit's offset and puts the removed pieces in their
    // place.
    Replace(edit.offset.Get(), LengthOf(edit.inserted), edit.removed);
  }
  return edit.cursorBefore;
}

std::optional<Offset> TextDocument::Redo() {
  if (!history_.CanRedo()) return std::nullopt;
  const Edit edit = history_.TakeRedo();
  if (edit.widestAfter >= 0) {
    Swap(edit.inserted, edit.widestAfter);
  } else {
    // Removes the length of the removed pieces again and puts the inserted pieces back.
    Replace(edit.offset.Get(), LengthOf(edit.removed), edit.inserted);
  }
  return edit.cursorAfter;
}

}  // namespace ov
