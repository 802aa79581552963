// Octaview: lists a file byte by byte and opens the listing in an editor.
#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/display.h"
#include "app/notepad_start.h"
#include "app/startup.h"
#include "platform/shell.h"

#include "ui/help_window.h"

int main(int argc, char* argv[]) {
  // Without a display Qt would end in an abort that blames the installation.
  if (ov::DisplayMissing(std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"))) {
    std::fprintf(stderr, "%s\n", ov::kNoDisplayMessage);
    return 1;
  }
  auto guard = std::make_unique<ov::DisplayStartGuard>();
  QApplication app(argc, argv);
  guard.reset();
  // Lets the desktop match the window to its menu entry and icon.
  QGuiApplication::setDesktopFileName(QStringLiteral("com.tavrix.octaview"));
  // The help viewer outlives the main window: it is told to close after it.
  ov::HelpWindow help;
  ov::ShellLauncher shell;
  if (ov::IsNotepadRequest(argc, argv)) return ov::RunNotepad(app, help, shell, argv[2]);
  TfrmOctaview::Services services;
  services.launcher = &shell;
  return ov::RunOctaview(app, help, services);
}
