// What the Process command needs from whoever drives it: a progress display,
// a plain message box and a way to start the editor (platform/launcher.h).
#pragma once

#include <cstdint>
#include <string>

#include "platform/launcher.h"

namespace ov {

// The progress bar and the status text. Counts are 64-bit so that files of
// 2 GiB and more keep exact positions; a 32-bit display scales them.
class ProgressSink {
 public:
  virtual ~ProgressSink() = default;
  virtual int64_t GetMin() = 0;
  // Both refuse, changing nothing, with EInvalidOperation ("TProgressBar
  // property out of range") when the maximum would fall below the minimum.
  virtual void SetMin(int64_t value) = 0;
  virtual int64_t GetMax() = 0;
  virtual void SetMax(int64_t value) = 0;
  virtual void SetPosition(int64_t value) = 0;
  virtual void SetStatus(const std::string& text) = 0;
  // For an input of unknown length (standard input listed whole): the bytes
  // read so far, in place of a position. A display may ignore it.
  virtual void ShowBytesRead(int64_t /*bytes*/) {}
  // Makes the new state visible at once, though the command keeps going.
  virtual void Repaint() = 0;
};

// A modal plain message with one OK button; returns when it is closed.
class MessageSink {
 public:
  virtual ~MessageSink() = default;
  virtual void ShowMessage(const std::string& text) = 0;
};

}  // namespace ov
