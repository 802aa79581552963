// When the window program gives up at once for want of a display.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/display.h"

namespace {

// Missing only when neither DISPLAY nor WAYLAND_DISPLAY is set to something non-empty and the
// platform is unset, empty, or xcb, with or without options after a colon. "xcbx" is a different
// platform.
TEST(DisplayMissing, OnlyWhenQtWouldLookForADisplayThatIsNotNamed) {
  struct Case {
    const char* qpa;
    const char* display;
    const char* wayland;
    bool missing;
  };
  const std::vector<Case> cases = {
      {nullptr, nullptr, nullptr, true},
      {"", "", "", true},
      {"xcb", nullptr, nullptr, true},
      {"xcb:nograb", "", nullptr, true},
      {nullptr, ":0", nullptr, false},
      {"xcb", ":0", nullptr, false},
      {nullptr, nullptr, "wayland-0", false},
      // A platform of the user's choice needs no X server.
      {"offscreen", nullptr, nullptr, false},
      {"wayland", nullptr, nullptr, false},
      {"vnc", nullptr, nullptr, false},
      {"xcbx", nullptr, nullptr, false},
  };
  for (const Case& c : cases) {
    // The message names all three variables, showing unset apart from empty.
    EXPECT_EQ(ov::DisplayMissing(c.qpa, c.display, c.wayland), c.missing)
        << "QT_QPA_PLATFORM=" << (c.qpa ? c.qpa : "(unset)") << " DISPLAY=" << (c.display ? c.display : "(unset)")
        << " WAYLAND_DISPLAY=" << (c.wayland ? c.wayland : "(unset)");
  }
}

// A single line, so it prints whole in one log entry. It points to xvfb-run, and to octaview-list
// as the way to work without a window.
TEST(DisplayMissing, TheMessageIsOneLineThatSaysWhatToDo) {
  const std::string text = ov::kNoDisplayMessage;
  EXPECT_EQ(text.find('\n'), std::string::npos);
  EXPECT_NE(text.find("xvfb-run"), std::string::npos);
  EXPECT_NE(text.find("octaview-list"), std::string::npos);
}

}  // namespace
