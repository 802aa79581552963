// Who hands the next full buffer of a listing to the system: the listing's
// own thread, or a writer thread that lets the system copy one buffer while
// the next is filled. Which is faster depends on the machine and on what
// else runs on it (on one 2-processor machine the writer thread saved a
// fifth of the time when the other processor was free, and nothing when it
// was busy, at a quarter more CPU time), so both ways are timed in turn,
// the faster is kept for a while, and then both are timed again.
#pragma once

#include <cstdint>

namespace ov {

class HandoverChoice {
 public:
  struct Plan {
    int settle;  // buffers after a change of way that are not timed: the writer's queue fills or drains
    int timed;   // buffers timed each way
    int kept;    // buffers handed the chosen way before both are timed again
  };
  static constexpr Plan kDefaultPlan{4, 12, 256};

  explicit HandoverChoice(Plan plan = kDefaultPlan);

  // Called as each buffer is full, with the nanoseconds since the last call
  // (the last buffer's hand-over and this one's filling); true when this
  // buffer goes to the writer thread.
  bool NextOnWriterThread(int64_t sinceLastNs);

 private:
  enum class Phase { kTimeCaller, kTimeWriter, kKeep };
  int Length(Phase phase) const;

  Plan plan_;
  Phase phase_ = Phase::kTimeCaller;
  int handed_ = 0;  // buffers handed in this phase
  bool started_ = false;
  bool keepWriter_ = false;
  int64_t callerNs_ = 0, writerNs_ = 0;
};

}  // namespace ov
