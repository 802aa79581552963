// A ProgressSink that keeps the range, position and status the way the
// window's progress bar does; displays derive from it and show the values.
#pragma once

#include "engine/interfaces.h"

namespace ov {

class ProgressState : public ProgressSink {
 public:
  static constexpr const char* kBarClassName = "TProgressBar";

  ProgressState(int64_t min = 0, int64_t max = 1024) : min_(min), max_(max) {}

  int64_t GetMin() override { return min_; }
  void SetMin(int64_t value) override;
  int64_t GetMax() override { return max_; }
  void SetMax(int64_t value) override;
  void SetPosition(int64_t value) override;
  void SetStatus(const std::string& text) override { status_ = text; }
  void Repaint() override {}

  int64_t Position() const { return position_; }
  // The position as the bar shows it: held within the range.
  int64_t ShownPosition() const;
  const std::string& Status() const { return status_; }

 private:
  int64_t min_;
  int64_t max_;
  int64_t position_ = 0;
  std::string status_;
};

}  // namespace ov
