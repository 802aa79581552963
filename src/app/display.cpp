/*
 * Decides, before QApplication exists, whether Qt can reach a display, and turns Qt's abort on a
 * missing display or Wayland plugin into one plain line. The guard's constructor acts on the
 * Wayland plan and then installs HoldBack as Qt's message handler. Non-fatal messages are queued
 * in held; a fatal one is matched, together with the queue, to pick one of the two messages or to
 * pass everything on. The destructor restores the previous handler and flushes the queue. held and
 * previousHandler are file-level globals, so only one guard may be alive at a time.
 */
#include "app/display.h"

#include <QDir>
#include <QLibraryInfo>
#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include <string>
#include <vector>

namespace ov {

const char kNoDisplayMessage[] =
    "octaview: the window needs a graphical display and none was found; "
    "run it as \"xvfb-run -a octaview\", or list a file with \"octaview-list\"";

const char kNoWaylandPluginMessage[] =
    "octaview: this Wayland desktop needs Qt's Wayland plugin, which is not installed: "
    "install qt6-wayland, or start it with QT_QPA_PLATFORM=xcb under Xwayland";

namespace {

// Null and empty count alike, so "DISPLAY=" behaves as no DISPLAY at all.
bool Unset(const char* value) { return value == nullptr || value[0] == '\0'; }

// The handler in place before the guard; when it is null, Pass prints to standard error itself.
QtMessageHandler previousHandler = nullptr;

// A message held back while the application is built; the context's strings
// belong to the caller, so the category is copied.
struct Held {
  QtMsgType type;
  std::string category;
  QString text;
};
// Created by the guard's constructor and freed by its destructor; HoldBack and PassHeld assume it
// exists.
std::vector<Held>* held = nullptr;

// Qt's X plugin and its Wayland plugin each say so when their display does not answer.
bool NamesTheDisplay(const QString& text) {
  return text.contains(QLatin1String("could not connect to display")) ||
         text.contains(QLatin1String("Failed to create wl_display"));
}

bool NamesNoWaylandPlugin(const QString& text) {
  return text.contains(QLatin1String("Could not find the Qt platform plugin \"wayland"));
}

// The platform's name alone: "wayland" of "wayland-egl:option".
bool ChoosesWayland(const char* qpaPlatform) {
  // Any name starting with "wayland" matches, as "wayland-egl" does; a ';' makes it a list of
  // platforms to try in turn, and such a list is not counted as choosing Wayland.
  return !Unset(qpaPlatform) && std::strncmp(qpaPlatform, "wayland", 7) == 0 &&
         std::strchr(qpaPlatform, ';') == nullptr;
}

[[noreturn]] void ExitSaying(const char* line) {
  std::fprintf(stderr, "%s\n", line);
  // _exit skips stdio's own flushing at exit, so standard error is flushed here first.
  std::fflush(stderr);
  ::_exit(1);
}

void Pass(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (previousHandler != nullptr) {
    previousHandler(type, context, text);
  } else {
    std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData());
  }
}

void PassHeld() {
  for (const Held& m : *held) {
    // Only the category was kept, so the context is rebuilt from it; an empty category becomes
    // null again.
    const QMessageLogContext context(nullptr, 0, nullptr, m.category.empty() ? nullptr : m.category.c_str());
    Pass(m.type, context, m.text);
  }
  held->clear();
}

void HoldBack(QtMsgType type, const QMessageLogContext& context, const QString& text) {
  if (type != QtFatalMsg) {
    held->push_back({type, context.category != nullptr ? context.category : "", text});
    return;
  }
  // The cause may have appeared in an earlier warning rather than in the fatal text, so the whole
  // queue is searched; the display's message wins when both match.
  bool display = NamesTheDisplay(text);
  bool noWayland = NamesNoWaylandPlugin(text);
  for (const Held& m : *held) {
    display = display || NamesTheDisplay(m.text);
    noWayland = noWayland || NamesNoWaylandPlugin(m.text);
  }
  if (display) ExitSaying(kNoDisplayMessage);
  if (noWayland) ExitSaying(kNoWaylandPluginMessage);
  PassHeld();
  Pass(type, context, text);
}

}  // namespace

bool DisplayMissing(const char* qpaPlatform, const char* display, const char* waylandDisplay) {
  // "xcb:option" also counts as X; any other platform, offscreen for example, never needs a
  // display here.
  const bool wantsX = Unset(qpaPlatform) || std::strcmp(qpaPlatform, "xcb") == 0 ||
                      std::strncmp(qpaPlatform, "xcb:", 4) == 0;
  return wantsX && Unset(display) && Unset(waylandDisplay);
}

WaylandStart PlanWaylandStart(const char* qpaPlatform, const char* display, const char* waylandDisplay,
                              bool waylandPluginInstalled) {
  if (ChoosesWayland(qpaPlatform)) return waylandPluginInstalled ? WaylandStart::AsIs : WaylandStart::PluginMissing;
  // Example: with QT_QPA_PLATFORM and DISPLAY unset and WAYLAND_DISPLAY=wayland-0, this does not
  // return, so the result is ChooseWayland with the plugin and PluginMissing without it; if
  // DISPLAY is also set, AsIs leaves Qt on X.
  if (!Unset(qpaPlatform) || !Unset(display) || Unset(waylandDisplay)) return WaylandStart::AsIs;
  return waylandPluginInstalled ? WaylandStart::ChooseWayland : WaylandStart::PluginMissing;
}

bool WaylandPluginInstalled() {
  QStringList folders;
  // Folders are searched in this order: QT_QPA_PLATFORM_PLUGIN_PATH, then each QT_PLUGIN_PATH
  // entry's platforms subfolder, then Qt's installed plugins; the first match ends the search.
  if (const char* own = std::getenv("QT_QPA_PLATFORM_PLUGIN_PATH"); !Unset(own)) folders << QString::fromLocal8Bit(own);
  if (const char* paths = std::getenv("QT_PLUGIN_PATH"); !Unset(paths)) {
    for (const QString& p : QString::fromLocal8Bit(paths).split(QDir::listSeparator(), Qt::SkipEmptyParts))
      folders << p + QStringLiteral("/platforms");
  }
  folders << QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms");
  for (const QString& folder : folders) {
    // Named by Qt's build: libqwayland-generic.so, libqwayland-egl.so, ...
    if (!QDir(folder).entryList({QStringLiteral("libqwayland-*.so")}, QDir::Files).isEmpty()) return true;
  }
  return false;
}

DisplayStartGuard::DisplayStartGuard() {
  const char* qpa = std::getenv("QT_QPA_PLATFORM");
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  // Only asked when it matters: the look into the plugin folders is not free.
  const bool waylandInPlay = ChoosesWayland(qpa) || (Unset(qpa) && Unset(display) && !Unset(wayland));
  // When Wayland is not in play, the false passed here is never read, because PlanWaylandStart
  // then returns AsIs at its second test.
  switch (PlanWaylandStart(qpa, display, wayland, waylandInPlay && WaylandPluginInstalled())) {
    // ExitSaying never returns, so no break is needed.
    case WaylandStart::PluginMissing: ExitSaying(kNoWaylandPluginMessage);
    case WaylandStart::ChooseWayland: qputenv("QT_QPA_PLATFORM", "wayland"); break;
    case WaylandStart::AsIs: break;
  }
  // The queue is made only after the plan, so an exit during planning has nothing held back.
  held = new std::vector<Held>;
  previousHandler = qInstallMessageHandler(HoldBack);
}

DisplayStartGuard::~DisplayStartGuard() {
  // The old handler goes back first, so anything Qt logs from here on is not pushed into the
  // vector that is about to be freed.
  qInstallMessageHandler(previousHandler);
  PassHeld();
  delete held;
  held = nullptr;
  previousHandler = nullptr;
}

}  // namespace ov
