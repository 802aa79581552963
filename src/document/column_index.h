// What is worked out from one state of the text and kept for it: along a
// long line, (offset, column) every 64 KiB as counting passes them, so that
// no count runs further than that again; and the text end of lines looked
// up. Any thread reading that state shares it.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace ov {

class ColumnIndex {
 public:
  static constexpr int64_t kMarkEvery = 64 << 10;

  // The mark to count from on the line starting at `lineStart`: the last
  // whose offset (byOffset) or column is at most `target`; the line's start
  // when none.
  std::pair<int64_t, int64_t> MarkBefore(int64_t lineStart, int64_t target, bool byOffset) const;
  // Counting reached `offset`, column `column`, on that line.
  void Note(int64_t lineStart, int64_t offset, int64_t column) const;

  std::optional<int64_t> TextEnd(int64_t line) const;
  void NoteTextEnd(int64_t line, int64_t end) const;

 private:
  mutable std::mutex mutex_;
  mutable std::map<int64_t, std::vector<std::pair<int64_t, int64_t>>> marks_;  // by line start
  mutable std::map<int64_t, int64_t> textEnds_;
};

}  // namespace ov
