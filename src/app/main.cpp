// Octaview: lists a file byte by byte and opens the listing in an editor.
#include <QApplication>

#include "app/startup.h"
#include "platform/shell.h"

#include "ui/help_window.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  // The help viewer outlives the main window: it is told to close after it.
  ov::HelpWindow help;
  ov::ShellLauncher shell;
  TfrmOctaview::Services services;
  services.launcher = &shell;
  return ov::RunOctaview(app, help, services);
}
