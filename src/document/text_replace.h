// Replace All, worked out on a worker thread over a snapshot: the whole text
// with every match replaced, as pieces over the same bytes (the file's and
// those added), so that the window only swaps tables and the edit is one
// step to undo. Bytes that are not matched, stray ones included, stay as
// they are.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string_view>

#include "document/piece_table.h"
#include "document/text_find.h"

namespace ov {

class TextSnapshot;

struct ReplacePlan {
  uint64_t version = 0;  // of the snapshot it was made on
  int64_t count = 0;     // matches replaced
  bool stopped = false;  // the stop flag was seen: nothing is known
  std::shared_ptr<const PieceTable> table;  // the text after; none when count is 0
  int64_t widest = -1;   // its widest line, in columns
  int64_t firstAt = 0;   // where the first replacement went
};

// Every match of `pattern` (bytes in the text's encoding; case folded as
// Find folds it unless `matchCase`) from the start on, not overlapping,
// replaced with `with`. `stop` (may be null) is looked at between blocks.
ReplacePlan PlanReplaceAll(const TextSnapshot& text, std::string_view pattern, std::string_view with, bool matchCase,
                           const std::atomic<bool>* stop = nullptr, const FindProgress& progress = {});

}  // namespace ov
