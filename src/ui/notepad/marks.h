// The cells the Notepad highlights in a listing: the differences of the last
// comparison near the screen, the byte match, and the cell under the cursor,
// each in all three rows of its segment. Free of Qt: the window gives each
// kind its colours.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "listing/geometry.h"
#include "ui/notepad/document_cells.h"

namespace ov {

class TextSource;

enum class MarkKind { kDifference, kMatch, kCursorCell };

struct CellMark {
  int64_t begin = 0;  // byte offsets in the text, [begin, end)
  int64_t end = 0;
  MarkKind kind = MarkKind::kCursorCell;
};

struct MarkSources {
  std::optional<ListingCell> cursorCell;
  // Differing byte numbers, in order; only those near the lines shown are
  // marked.
  const std::vector<int64_t>* differences = nullptr;
  int64_t topLine = 0;
  int64_t visibleLines = 0;
  // The byte match: its first byte's index in the listed bytes (-1: none),
  // and its length.
  int64_t matchAt = -1;
  int64_t matchLength = 0;
};

// In drawing order: differences, then the match over them, then the
// cursor's cell over both. Without a listing place, only the cursor's cell.
std::vector<CellMark> MergeMarks(const TextSource& text, const std::optional<ListingPlace>& place,
                                 const MarkSources& sources);

}  // namespace ov
