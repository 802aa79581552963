// A clear word, instead of Qt's abort, when the window has no display to go to.
#pragma once

namespace ov {

// The one line printed to standard error before the program exits with 1.
extern const char kNoDisplayMessage[];
// The same, on a Wayland desktop when Qt's Wayland plugin is not installed.
extern const char kNoWaylandPluginMessage[];

// True when Qt would look for an X server (no platform chosen, or "xcb") and
// the environment names neither an X nor a Wayland display. Null and empty
// values both count as unset.
bool DisplayMissing(const char* qpaPlatform, const char* display, const char* waylandDisplay);

// What to do about Wayland before the QApplication is built, given the same
// environment and whether Qt's Wayland plugin is installed. Only a Wayland
// display is named (no X one, no platform chosen): Qt would try X and fail,
// so Wayland is chosen when its plugin is there. Wayland named or chosen but
// no plugin: the user is told what to install instead of Qt aborting.
enum class WaylandStart { AsIs, ChooseWayland, PluginMissing };
WaylandStart PlanWaylandStart(const char* qpaPlatform, const char* display, const char* waylandDisplay,
                              bool waylandPluginInstalled);

// True when one of Qt's Wayland platform plugins is in a folder Qt loads
// platform plugins from (its own, QT_PLUGIN_PATH, QT_QPA_PLATFORM_PLUGIN_PATH).
bool WaylandPluginInstalled();

// Held while the QApplication is built. It first acts on PlanWaylandStart
// (prints kNoWaylandPluginMessage and exits with 1, or sets QT_QPA_PLATFORM
// to wayland). A display that is named but does not answer is only found by
// Qt itself, which then ends in a fatal message and
// an abort; the guard holds back Qt's messages meanwhile and, when the
// failure is the display's, prints kNoDisplayMessage alone and exits with 1
// (kNoWaylandPluginMessage when it is a Wayland plugin that Qt did not find).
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
