// Progress on a terminal for octaview-list: one line on standard error,
// redrawn when the shown value grows, and cleared at the end whatever
// happens (Ctrl-C and kill included).
#pragma once

#include <cstdint>
#include <string>

#include "engine/progress_state.h"

namespace ov {

// A position that drops under the same status is the reset before the next
// status and is not drawn; nor is anything before the first status.
class TerminalProgress : public ProgressState {
 public:
  explicit TerminalProgress(bool enabled);
  ~TerminalProgress() override;

  void SetStatus(const std::string& text) override;
  void SetPosition(int64_t value) override;
  // For a stream of unknown length: the bytes read so far, in whole MiB.
  void ShowBytesRead(int64_t bytes) override;
  void Clear();

 private:
  bool enabled_;
  bool drawn_ = false;
  int shownPercent_ = -1;
};

// Whether progress is worth showing for output going to `path` ("-" for
// standard output): only a regular file, named or standard output redirected
// to one; never a terminal or a pipe, where it would mix with the output.
bool OutputIsAFile(const std::string& path);

}  // namespace ov
