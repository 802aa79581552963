#include "document/column_index.h"

#include <algorithm>

namespace ov {

namespace {

// A bound on what is kept: enough for the lines on screen and a few long ones.
constexpr std::size_t kLinesMarked = 64;
constexpr std::size_t kTextEnds = 4096;

}  // namespace

std::pair<int64_t, int64_t> ColumnIndex::MarkBefore(int64_t lineStart, int64_t target, bool byOffset) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto found = marks_.find(lineStart);
  if (found == marks_.end()) return {lineStart, 0};
  const auto& marks = found->second;
  const auto after = std::upper_bound(marks.begin(), marks.end(), target, [&](int64_t t, const std::pair<int64_t, int64_t>& m) {
    return t < (byOffset ? m.first : m.second);
  });
  return after == marks.begin() ? std::pair<int64_t, int64_t>{lineStart, 0} : *(after - 1);
}

void ColumnIndex::Note(int64_t lineStart, int64_t offset, int64_t column) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (marks_.size() >= kLinesMarked && !marks_.count(lineStart)) marks_.clear();
  auto& marks = marks_[lineStart];
  if (marks.empty()) marks.push_back({lineStart, 0});
  // Marks go in order along the line; a count that started further back
  // adds nothing new.
  if (offset >= marks.back().first + kMarkEvery) marks.push_back({offset, column});
}

std::optional<int64_t> ColumnIndex::TextEnd(int64_t line) const {
  std::lock_guard<std::mutex> lock(mutex_);
  const auto found = textEnds_.find(line);
  if (found == textEnds_.end()) return std::nullopt;
  return found->second;
}

void ColumnIndex::NoteTextEnd(int64_t line, int64_t end) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (textEnds_.size() >= kTextEnds) textEnds_.clear();
  textEnds_[line] = end;
}

}  // namespace ov
