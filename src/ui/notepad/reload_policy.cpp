/*
 * Works out whether a change on disk reloads now or after a timer. waiting_ carries a deferred
 * reload from Changed to LinesFound, until Read or GiveUp clears it.
 */
#include "ui/notepad/reload_policy.h"

#include <algorithm>

namespace ov {

int64_t ReloadPolicy::Left(int64_t sinceLastMs) {
  // With no reading yet (-1) nothing is left to wait; 300 ms after a reading, 700 are left.
  return sinceLastMs < 0 ? 0 : std::max<int64_t>(0, kGapMs - sinceLastMs);
}

ReloadPolicy::Step ReloadPolicy::Changed(bool linesComplete, int64_t sinceLastMs) {
  Step step;
  const int64_t left = Left(sinceLastMs);
  if (linesComplete && left == 0) {
    waiting_ = false;
    step.now = true;
    return step;
  }
  waiting_ = true;
  // While lines are being found, LinesFound starts the timer.
  if (linesComplete) step.timerMs = left;
  return step;
}

ReloadPolicy::Step ReloadPolicy::LinesFound(int64_t sinceLastMs) const {
  Step step;
  if (waiting_) step.timerMs = Left(sinceLastMs);
  return step;
}

}  // namespace ov
