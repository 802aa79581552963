/*
 * Runs searches as jobs. Text search hands the stop flag and a progress callback to FindText. Byte
 * search walks the listed bytes in 64 KiB slices through OverSlices, which checks the stop flag
 * and reports progress before each slice. FindBytes searches from past the cursor round to it,
 * then, when asked, counts in a second pass, and ByteSearch keeps the pattern, match and count
 * between searches.
 */
#include "ui/notepad/find.h"

#include <algorithm>

#include "document/text_find.h"
#include "document/text_snapshot.h"
#include "ui/notepad/document_cells.h"

namespace ov {

namespace {

// Looked through between two looks at the stop flag.
constexpr int64_t kByteSlice = int64_t{1} << 16;

// Runs `step(from, to)` over [begin, end) in slices, the last first when
// `backward`, until it returns true (true).
template <class Step>
bool OverSlices(int64_t begin, int64_t end, bool backward, TaskControl& control, int64_t& done, int64_t total,
                Step step) {
  // Backward slices come off the end: for [0, 150000) they are [84464, 150000), [18928, 84464),
  // then [0, 18928).
  for (int64_t at = 0; at < end - begin;) {
    control.ThrowIfStopped();
    const int64_t n = std::min(kByteSlice, end - begin - at);
    const int64_t from = backward ? end - at - n : begin + at;
    at += n;
    done += n;
    control.SetProgress(done, total);
    if (step(from, from + n)) return true;
  }
  return false;
}

}  // namespace

int64_t SearchText(const TextSnapshot& text, const std::string& pattern, bool matchCase, int64_t from,
                   TaskControl& control, bool backward) {
  control.ThrowIfStopped();
  FindOptions options;
  options.matchCase = matchCase;
  options.backward = backward;
  // The start is clamped into the text, and a stopped search is raised as TaskStopped like the
  // other jobs.
  const FindResult found =
      FindText(text, pattern, options, Offset(std::clamp<int64_t>(from, 0, text.Size())), control.StopFlag(),
               [&control](int64_t searched, int64_t total) { control.SetProgress(searched, total); });
  if (found.stopped) throw TaskStopped{};
  return found.found ? found.at.Get() : -1;
}

ByteMatch FindBytes(const ByteSource& source, const ByteQuery& query, TaskControl& control) {
  ByteMatch match;
  const int64_t size = source.Size();
  if (query.pattern.empty() || size == 0) return match;
  const bool forward = query.forward;
  // Without a cursor, the first pass covers every byte and the round pass is empty.
  const int64_t here = query.cursor ? *query.cursor : (forward ? -1 : size);
  // The search, then the count, then the matches before the one found.
  const int64_t total = size * (query.count ? 3 : 1);
  int64_t done = 0;
  int64_t at = -1;
  const auto find = [&](int64_t from, int64_t to) {
    at = forward ? FindBytesForward(source, query.pattern, from, to)
                 : FindBytesBackward(source, query.pattern, from, to);
    return at >= 0;
  };
  // With 10 bytes and the cursor on index 4, forward looks at [5, 10) then [0, 5), and backward at
  // [0, 4) then [4, 10), so the round pass takes in the cursor's own byte.
  const bool found =
      forward ? OverSlices(here + 1, size, false, control, done, total, find) ||
                    OverSlices(0, here + 1, false, control, done, total, find)
              : OverSlices(0, here, true, control, done, total, find) ||
                    OverSlices(here, size, true, control, done, total, find);
  if (!found) return match;
  match.at = at;
  if (!query.count) return match;
  // The count's progress starts after the search's share, however far the search went.
  done = size;
  int64_t count = 0;
  int64_t before = 0;
  OverSlices(0, size, false, control, done, total, [&](int64_t from, int64_t to) {
    count += CountBytes(source, query.pattern, from, to);
    if (from < at) before += CountBytes(source, query.pattern, from, std::min(to, at));
    return false;
  });
  match.count = count;
  match.before = before;
  return match;
}

ByteMatch FindBytes(const TextSource& text, const ListingPlace& place, const ByteQuery& query, TaskControl& control) {
  return FindBytes(ListedBytes(text, place), query, control);
}

void ByteSearch::Begin(const std::vector<uint8_t>& pattern) {
  // The same pattern again keeps its count, so CountKnown lets the caller skip the counting pass.
  if (pattern != pattern_) {
    pattern_ = pattern;
    count_ = -1;
  }
}

void ByteSearch::Found(const ByteMatch& match, int64_t firstByte) {
  at_ = match.at;
  if (match.count >= 0) count_ = match.count;
  // With first byte 101 and an uncounted match at index 4, this reads byte 105; a counted match
  // with 1 before it reads match 2.
  status_ = match.count < 0 ? "Match at byte " + std::to_string(firstByte + match.at)
                            : "match " + std::to_string(match.before + 1) + " of " + std::to_string(match.count);
}

void ByteSearch::Forget() {
  at_ = -1;
  count_ = -1;
  status_.clear();
}

}  // namespace ov
