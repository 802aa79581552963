#include "ui/notepad/text_search.h"

#include <cstring>

#include <algorithm>

#include "ui/notepad/text_document.h"

namespace ov {

namespace {

void FoldAscii(std::string& s) {
  for (char& c : s) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
}

}  // namespace

TextSearch::TextSearch(const TextDocument& document, std::string pattern, bool matchCase, int64_t from)
    : document_(document),
      pattern_(std::move(pattern)),
      matchCase_(matchCase),
      from_(std::clamp<int64_t>(from, 0, document.Size())),
      at_(from_),
      end_(document.Size()),
      total_(document.Size()) {
  if (!matchCase_) FoldAscii(pattern_);
}

bool TextSearch::Step(int64_t budget) {
  const auto n = static_cast<int64_t>(pattern_.size());
  if (n == 0 || found_ >= 0) return true;
  while (budget > 0) {
    if (at_ + n > end_) {
      if (wrapped_) return true;
      // Round to the start, up to a match that would begin before `from_`.
      wrapped_ = true;
      at_ = 0;
      end_ = std::min(document_.Size(), from_ + n - 1);
      continue;
    }
    const int64_t stop = std::min(end_, at_ + budget + n - 1);
    std::string slice = document_.Bytes(at_, stop - at_);
    if (!matchCase_) FoldAscii(slice);
    const void* hit = ::memmem(slice.data(), slice.size(), pattern_.data(), pattern_.size());
    if (hit) {
      found_ = at_ + (static_cast<const char*>(hit) - slice.data());
      return true;
    }
    const int64_t advanced = stop - at_ - (n - 1);
    searched_ += advanced;
    budget -= advanced;
    at_ += advanced;
  }
  return false;
}

}  // namespace ov
