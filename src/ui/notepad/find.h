// Find, for text and for bytes, as jobs a worker runs over the text, and
// what the window keeps of a byte search (the match shown, the count, the
// status bar's words). Free of Qt.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "listing/byte_search.h"
#include "listing/geometry.h"
#include "ui/notepad/task_control.h"

namespace ov {

class TextSnapshot;
class TextSource;

// The offset of the first match of `pattern` (bytes in the text's
// encoding) from `from` on, going round to the start once; -1 for none.
// Without `matchCase`, letters match in either case (document/text_find.h).
// Straight over the text's blocks. Raises TaskStopped once `control` is
// stopped.
// `backward`: the last match that starts before `from`, going round to the
// end once.
int64_t SearchText(const TextSnapshot& text, const std::string& pattern, bool matchCase, int64_t from,
                   TaskControl& control, bool backward = false);

// A byte search: `pattern` after the cursor's byte (before it, going
// back), then round from the other end up to it. `cursor`: the index of the
// cursor's byte in the listed bytes (from 0), none when the cursor is on no
// cell. `count`: count every match too, and those before the one found.
struct ByteQuery {
  std::vector<uint8_t> pattern;
  bool forward = true;
  std::optional<int64_t> cursor;
  bool count = true;
};

struct ByteMatch {
  int64_t at = -1;      // index of the match's first byte, -1: none
  int64_t count = -1;   // all matches, -1 when not counted
  int64_t before = 0;   // matches before `at`
};

// Over the listed bytes of `source`. Raises TaskStopped once stopped.
ByteMatch FindBytes(const ByteSource& source, const ByteQuery& query, TaskControl& control);
// Over the listing `text`, read back from its HEX rows.
ByteMatch FindBytes(const TextSource& text, const ListingPlace& place, const ByteQuery& query, TaskControl& control);

// What the window keeps of the byte search: the pattern, the match shown
// and the count of them, which any edit forgets.
class ByteSearch {
 public:
  // A search for `pattern` begins: a new pattern is counted anew.
  void Begin(const std::vector<uint8_t>& pattern);
  bool CountKnown() const { return count_ >= 0; }
  // The search's answer; `firstByte` is the listing's first byte number.
  void Found(const ByteMatch& match, int64_t firstByte);
  void NotFound() { at_ = -1; status_.clear(); }
  void Forget();

  const std::vector<uint8_t>& Pattern() const { return pattern_; }
  // The match shown (index in the listed bytes), -1 for none.
  int64_t At() const { return at_; }
  // "match 2 of 5", or "Match at byte N" when not counted; empty when
  // nothing is shown.
  const std::string& Status() const { return status_; }

 private:
  std::vector<uint8_t> pattern_;
  int64_t at_ = -1;
  int64_t count_ = -1;
  std::string status_;
};

}  // namespace ov
