#include "app/startup.h"

#include <QApplication>

#include <csignal>
#include <memory>

#include "ui/common/desktop_services.h"

namespace ov {

int RunOctaview(QApplication& app, HelpViewer& help, TfrmOctaview::Services services, const StartOptions& start) {
  std::signal(SIGXFSZ, SIG_IGN);
  SetApplicationTitle(kApplicationTitle);
  SetApplicationHelpFile(kHelpFile);
  InstallFontSubstitutes();

  services.help = &help;
  auto window = std::make_unique<TfrmOctaview>(services);
  // Linux hands the program no show request: the window starts in its
  // normal state at the place and size its .ui file gives.
  window->show();
  if (start.inputFile) window->ChooseInputFile(*start.inputFile);
  app.exec();

  help.WinHelp(ApplicationHelpFile(), HelpViewer::HELP_QUIT, 0);
  window.reset();
  return 0;
}

}  // namespace ov
