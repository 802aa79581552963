/*
 * Keeps two stacks of edits, and each new step gets a fresh id. The saved state is named by the id
 * on top of undo: 0 when there are no edits, all ones when it can no longer be reached. TakeUndo
 * and TakeRedo move one edit from one stack to the other, and each needs its stack to be
 * non-empty.
 */
#include "document/edit_history.h"

#include <algorithm>
#include <utility>

namespace ov {

void EditHistory::Push(Edit edit, bool mayMerge) {
  redo_.clear();
  // Redo is gone, so a saved edit that is no longer on the undo stack can never be on top again.
  if (saved_ != 0 && std::none_of(undo_.begin(), undo_.end(), [&](const Edit& e) { return e.id == saved_; })) {
    saved_ = ~uint64_t{0};  // the saved text is out of reach now
  }
  if (mayMerge && !undo_.empty()) {
    Edit& top = undo_.back();
    // Only pure insertions that continue where the last one ended are joined: "ab" inserted at 10,
    // then a byte typed at 12.
    if (top.removed.empty() && edit.removed.empty() && top.id != saved_ &&
        top.offset + LengthOf(top.inserted) == edit.offset) {
      top.inserted.insert(top.inserted.end(), edit.inserted.begin(), edit.inserted.end());
      top.cursorAfter = edit.cursorAfter;
      return;
    }
  }
  edit.id = nextId_++;
  undo_.push_back(std::move(edit));
}

void EditHistory::PushOver(Edit edit) {
  if (!undo_.empty() && redo_.empty()) {
    Edit& top = undo_.back();
    if (top.id != saved_ && top.offset == edit.offset && LengthOf(top.inserted) == LengthOf(edit.removed)) {
      top.inserted = std::move(edit.inserted);
      top.cursorAfter = edit.cursorAfter;
      return;
    }
  }
  Push(std::move(edit), false);
}

Edit EditHistory::TakeUndo() {
  Edit edit = std::move(undo_.back());
  undo_.pop_back();
  redo_.push_back(edit);
  return edit;
}

Edit EditHistory::TakeRedo() {
  Edit edit = std::move(redo_.back());
  redo_.pop_back();
  undo_.push_back(edit);
  return edit;
}

void EditHistory::Clear() {
  undo_.clear();
  redo_.clear();
  saved_ = 0;
}

}  // namespace ov
