/*
 * Keeps the bar's range ordered: each bound setter throws PropertyOutOfRange rather than cross the
 * other bound, while the position is stored unchecked and only clamped when shown.
 */
#include "engine/progress_state.h"

#include <algorithm>

#include "platform/errors.h"

namespace ov {

void ProgressState::SetMin(int64_t value) {
  if (max_ < value) throw EInvalidOperation::PropertyOutOfRange(kBarClassName);
  min_ = value;
}

void ProgressState::SetMax(int64_t value) {
  if (value < min_) throw EInvalidOperation::PropertyOutOfRange(kBarClassName);
  max_ = value;
}

void ProgressState::SetPosition(int64_t value) { position_ = value; }

int64_t ProgressState::ShownPosition() const { return std::clamp(position_, min_, max_); }

}  // namespace ov
