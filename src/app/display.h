// A clear word, instead of Qt's abort, when the window has no display to go to.
#pragma once

namespace ov {

// The one line printed to standard error before the program exits with 1.
extern const char kNoDisplayMessage[];

// True when Qt would look for an X server (no platform chosen, or "xcb") and
// the environment names neither an X nor a Wayland display. Null and empty
// values both count as unset.
bool DisplayMissing(const char* qpaPlatform, const char* display, const char* waylandDisplay);

// Held while the QApplication is built. A display that is named but does not
// answer is only found by Qt itself, which then ends in a fatal message and
// an abort; the guard holds back Qt's messages meanwhile and, when the
// failure is the display's, prints kNoDisplayMessage alone and exits with 1.
// Any other failure, or a start that succeeds, gets Qt's own messages as
// they were.
class DisplayStartGuard {
 public:
  DisplayStartGuard();
  ~DisplayStartGuard();
  DisplayStartGuard(const DisplayStartGuard&) = delete;
  DisplayStartGuard& operator=(const DisplayStartGuard&) = delete;
};

}  // namespace ov
