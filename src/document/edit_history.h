// Undo and redo: each edit as the pieces it took out and put in, with where
// the cursor stood before and after, and which state of the text was saved.
#pragma once

#include <cstdint>
#include <vector>

#include "document/piece_table.h"
#include "document/positions.h"

namespace ov {

struct Edit {
  Offset offset;
  std::vector<Piece> removed;
  std::vector<Piece> inserted;
  Offset cursorBefore;
  Offset cursorAfter;
  // The widest line before and after, when worked out already (Replace
  // All, which measured it on a worker): -1 to measure.
  int64_t widestBefore = -1;
  int64_t widestAfter = -1;
  uint64_t id = 0;
};

class EditHistory {
 public:
  // Records `edit`, made just now. Typing one character after another
  // (`mayMerge`) is one step to undo.
  void Push(Edit edit, bool mayMerge);
  // Records `edit`, which replaced what the last step put in (a byte typed
  // over again): one step with it, when that step is still the last and
  // not the saved state.
  void PushOver(Edit edit);
  bool CanUndo() const { return !undo_.empty(); }
  bool CanRedo() const { return !redo_.empty(); }
  // The edit to take back / make again, moved to the other list.
  Edit TakeUndo();
  Edit TakeRedo();
  bool IsModified() const { return undo_.empty() ? saved_ != 0 : undo_.back().id != saved_; }
  // The text as it stands is what the file holds.
  void MarkSaved() { saved_ = undo_.empty() ? 0 : undo_.back().id; }
  // The file holds none of the states of the text kept here (a text
  // opened from elsewhere for it): modified until saved.
  void MarkUnsaved() { saved_ = ~uint64_t{0}; }
  void Clear();

 private:
  std::vector<Edit> undo_;
  std::vector<Edit> redo_;
  uint64_t nextId_ = 1;
  uint64_t saved_ = 0;
};

}  // namespace ov
