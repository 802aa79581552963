// When the window program gives up at once for want of a display.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/display.h"

namespace {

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
    EXPECT_EQ(ov::DisplayMissing(c.qpa, c.display, c.wayland), c.missing)
        << "QT_QPA_PLATFORM=" << (c.qpa ? c.qpa : "(unset)") << " DISPLAY=" << (c.display ? c.display : "(unset)")
        << " WAYLAND_DISPLAY=" << (c.wayland ? c.wayland : "(unset)");
  }
}

TEST(DisplayMissing, TheMessagesAreOneLineThatSaysWhatToDo) {
  const std::string text = ov::kNoDisplayMessage;
  EXPECT_EQ(text.find('\n'), std::string::npos);
  EXPECT_NE(text.find("xvfb-run"), std::string::npos);
  EXPECT_NE(text.find("octaview-list"), std::string::npos);
  const std::string wayland = ov::kNoWaylandPluginMessage;
  EXPECT_EQ(wayland.find('\n'), std::string::npos);
  EXPECT_NE(wayland.find("install qt6-wayland, or start it with QT_QPA_PLATFORM=xcb under Xwayland"),
            std::string::npos);
}

TEST(WaylandStart, WaylandIsChosenOrItsMissingPluginNamedOnlyWhereItIsTheWayIn) {
  using ov::WaylandStart;
  struct Case {
    const char* qpa;
    const char* display;
    const char* wayland;
    bool plugin;
    WaylandStart plan;
  };
  const std::vector<Case> cases = {
      // A Wayland desktop without Xwayland.
      {nullptr, nullptr, "wayland-0", true, WaylandStart::ChooseWayland},
      {"", "", "wayland-0", true, WaylandStart::ChooseWayland},
      {nullptr, nullptr, "wayland-0", false, WaylandStart::PluginMissing},
      // Xwayland (or plain X) is there: Qt's own choice stands.
      {nullptr, ":0", "wayland-0", false, WaylandStart::AsIs},
      {nullptr, ":0", "wayland-0", true, WaylandStart::AsIs},
      // Wayland asked for by name.
      {"wayland", nullptr, "wayland-0", true, WaylandStart::AsIs},
      {"wayland", ":0", "wayland-0", false, WaylandStart::PluginMissing},
      {"wayland-egl", nullptr, nullptr, false, WaylandStart::PluginMissing},
      // A list lets Qt fall back by itself; other platforms are the user's choice.
      {"wayland;xcb", ":0", nullptr, false, WaylandStart::AsIs},
      {"xcb", nullptr, "wayland-0", false, WaylandStart::AsIs},
      {"offscreen", nullptr, "wayland-0", false, WaylandStart::AsIs},
      // No display at all: DisplayMissing's case, not Wayland's.
      {nullptr, nullptr, nullptr, false, WaylandStart::AsIs},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ov::PlanWaylandStart(c.qpa, c.display, c.wayland, c.plugin), c.plan)
        << "QT_QPA_PLATFORM=" << (c.qpa ? c.qpa : "(unset)") << " DISPLAY=" << (c.display ? c.display : "(unset)")
        << " WAYLAND_DISPLAY=" << (c.wayland ? c.wayland : "(unset)") << " plugin=" << c.plugin;
  }
}

}  // namespace
