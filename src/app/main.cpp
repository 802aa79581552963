// Octaview: lists a file byte by byte and opens the listing in an editor.
#include <QApplication>

#include "app/startup.h"
#include "platform/shell.h"

#ifdef OCTAVIEW_HAVE_HELP
#include "ui/help_window.h"
#endif

namespace {
#ifndef OCTAVIEW_HAVE_HELP
// Only while the help viewer is not part of the build: help requests go nowhere.
class MissingHelpViewer : public ov::HelpViewer {
 public:
  void WinHelp(const std::string&, int, int64_t) override {}
};
#endif
}  // namespace

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  // The help viewer outlives the main window: it is told to close after it.
#ifdef OCTAVIEW_HAVE_HELP
  ov::HelpWindow help;
#else
  MissingHelpViewer help;
#endif
  ov::ShellLauncher shell;
  TfrmOctaview::Services services;
  services.launcher = &shell;
  return ov::RunOctaview(app, help, services);
}
