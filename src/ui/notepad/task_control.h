// What a long job of the Notepad shares with the window while it runs on a
// worker thread: a stop flag the job looks at between small pieces of work,
// and how far it has come. Free of Qt, so that each job can be tested alone.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstdint>

namespace ov {

// Raised by a job that saw the stop flag; the runner drops the job's result.
struct TaskStopped {};

class TaskControl {
 public:
  // Asked from any thread; the job ends at its next look.
  void Stop() { stop_.store(true, std::memory_order_relaxed); }
  bool Stopped() const { return stop_.load(std::memory_order_relaxed); }
  // The flag itself, for a search that looks at it between blocks.
  const std::atomic<bool>* StopFlag() const { return &stop_; }
  // For a job that can end anywhere: raises TaskStopped once stopped.
  void ThrowIfStopped() const {
    if (Stopped()) throw TaskStopped{};
  }

  // `done` of `total` (any units); a total of 0 or less shows nothing done.
  void SetProgress(int64_t done, int64_t total) {
    const int permille = total <= 0 ? 0 : static_cast<int>(std::clamp<int64_t>(done, 0, total) * 1000 / total);
    permille_.store(permille, std::memory_order_relaxed);
  }
  int Permille() const { return permille_.load(std::memory_order_relaxed); }
  // Whether Stop may still end the job; a job that has begun to change a
  // file clears it, and then runs to its end.
  void SetStoppable(bool stoppable) { stoppable_.store(stoppable, std::memory_order_relaxed); }
  bool Stoppable() const { return stoppable_.load(std::memory_order_relaxed); }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<int> permille_{0};
  std::atomic<bool> stoppable_{true};
};

}  // namespace ov
