// When the Notepad reads its file again after the disk watch saw it change
// (a window with no edits follows its file). A file written to without pause
// (a growing log) is read again at most once a second, and never while the
// lines of the last reading are still being found. Free of Qt: the window
// keeps the clock and the timer, and asks.
#pragma once

#include <cstdint>

namespace ov {

class ReloadPolicy {
 public:
  static constexpr int64_t kGapMs = 1000;

  // What to do now.
  struct Step {
    bool now = false;      // read the file again at once
    int64_t timerMs = -1;  // else start the timer for this long (-1: none)
  };

  // The file changed on disk; `sinceLastMs`: since the last reading (-1:
  // none yet); `linesComplete`: the last reading's lines are all found.
  Step Changed(bool linesComplete, int64_t sinceLastMs);
  // The last reading's lines are all found.
  Step LinesFound(int64_t sinceLastMs) const;
  // The file was read (again): nothing waits any more.
  void Read() { waiting_ = false; }
  // A reload that waited was given up (the text was edited meanwhile).
  void GiveUp() { waiting_ = false; }
  bool Waiting() const { return waiting_; }

 private:
  static int64_t Left(int64_t sinceLastMs);
  bool waiting_ = false;
};

}  // namespace ov
