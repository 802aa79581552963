/*
 * Scans a snapshot of the document for the pattern in slices of about `budget` bytes, first from
 * `from_` to the end, then once from the start round to `from_`, and stops at the first match.
 */
#include "ui/notepad/text_search.h"

#include <algorithm>

#include "document/text_document.h"
#include "document/text_find.h"

namespace ov {

TextSearch::TextSearch(const TextDocument& document, std::string pattern, bool matchCase, int64_t from)
    : text_(document.Snapshot()),
      pattern_(std::move(pattern)),
      matchCase_(matchCase),
      from_(std::clamp<int64_t>(from, 0, text_->Size())),
      at_(from_),
      end_(text_->Size()),
      total_(text_->Size()) {}

TextSearch::~TextSearch() = default;

bool TextSearch::Step(int64_t budget) {
  const auto n = static_cast<int64_t>(pattern_.size());
  if (n == 0 || found_ >= 0) return true;
  while (budget > 0) {
    if (at_ + n > end_) {
      if (wrapped_) return true;
      // Round to the start, up to a match that would begin before `from_`.
      wrapped_ = true;
      at_ = 0;
      // With `from_` 10 and a 3-byte pattern, `end_` becomes 12, so a match at 9 is still found
      // while one at 10, already tried, is not.
      end_ = std::min(text_->Size(), from_ + n - 1);
      continue;
    }
    const int64_t stop = std::min(end_, at_ + budget + n - 1);
    FindOptions options;
    options.matchCase = matchCase_;
    const FindResult r = FindInRange(*text_, pattern_, options, Offset(at_), Offset(stop));
    if (r.found) {
      found_ = r.at.Get();
      return true;
    }
    // Slices overlap by n-1 bytes, so a match across a slice's edge is found in the next one: at
    // 0, budget 100 and n 3 give stop 102 and advance 100.
    const int64_t advanced = stop - at_ - (n - 1);
    searched_ += advanced;
    budget -= advanced;
    at_ += advanced;
  }
  return false;
}

}  // namespace ov
