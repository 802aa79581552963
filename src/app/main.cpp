// Octaview: lists a file byte by byte and opens the listing in an editor.
#include <QApplication>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/display.h"
#include "app/notepad_start.h"
#include "app/startup.h"
#include "platform/shell.h"

#include "ui/help/help_window.h"

int main(int argc, char* argv[]) {
  // Answered before the display is looked for: --help and --version need none.
  const ov::CommandLine command = ov::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (command.action != ov::CommandLine::Action::RunWindow && command.action != ov::CommandLine::Action::RunNotepad)
    return ov::AnswerWithoutWindow(command);
  // Without a display Qt would end in an abort that blames the installation.
  if (ov::DisplayMissing(std::getenv("QT_QPA_PLATFORM"), std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"))) {
    std::fprintf(stderr, "%s\n", ov::kNoDisplayMessage);
    return 1;
  }
  auto guard = std::make_unique<ov::DisplayStartGuard>();
  // Qt sees the program's name only: every argument has been read above,
  // and Qt would take a file named like one of its own options for one.
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  guard.reset();
  // Lets the desktop match the window to its menu entry and icon.
  QGuiApplication::setDesktopFileName(QStringLiteral("com.tavrix.octaview"));
  // The help viewer outlives the main window: it is told to close after it.
  ov::HelpWindow help;
  ov::ShellLauncher shell;
  if (command.action == ov::CommandLine::Action::RunNotepad)
    return ov::RunNotepad(app, help, shell, command.notepadFile.c_str(), command.notepadBytes, command.encoding);
  TfrmOctaview::Services services;
  services.launcher = &shell;
  return ov::RunOctaview(app, help, services, command.start);
}
