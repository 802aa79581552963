#include "platform/handover_choice.h"

#include <algorithm>

namespace ov {

HandoverChoice::HandoverChoice(Plan plan) : plan_(plan) {
  plan_.settle = std::max(plan_.settle, 0);
  plan_.timed = std::max(plan_.timed, 1);
  plan_.kept = std::max(plan_.kept, 1);
}

int HandoverChoice::Length(Phase phase) const {
  return phase == Phase::kKeep ? plan_.kept : plan_.settle + plan_.timed;
}

bool HandoverChoice::NextOnWriterThread(int64_t sinceLastNs) {
  // The time since the last call belongs to the buffer handed then.
  if (started_ && phase_ != Phase::kKeep && handed_ > plan_.settle) {
    (phase_ == Phase::kTimeCaller ? callerNs_ : writerNs_) += std::max<int64_t>(sinceLastNs, 0);
  }
  started_ = true;
  if (handed_ == Length(phase_)) {
    handed_ = 0;
    switch (phase_) {
      case Phase::kTimeCaller:
        phase_ = Phase::kTimeWriter;
        break;
      case Phase::kTimeWriter:
        // The writer thread costs more processor time for the same bytes, so
        // it is kept only when it is clearly faster (a tenth or more).
        keepWriter_ = writerNs_ * 10 < callerNs_ * 9;
        callerNs_ = writerNs_ = 0;
        phase_ = Phase::kKeep;
        break;
      case Phase::kKeep:
        phase_ = Phase::kTimeCaller;
        break;
    }
  }
  ++handed_;
  switch (phase_) {
    case Phase::kTimeCaller: return false;
    case Phase::kTimeWriter: return true;
    case Phase::kKeep: break;
  }
  return keepWriter_;
}

}  // namespace ov
