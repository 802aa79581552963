#include "app/notepad_start.h"

#include <QApplication>

#include <string>

#include "platform/errors.h"
#include "platform/help.h"
#include "settings/appdir.h"
#include "app/startup.h"
#include "ui/common/app_values.h"
#include "ui/common/dialogs.h"
#include "ui/notepad/notepad.h"
#include "ui/common/reaction.h"

namespace ov {

int RunNotepad(QApplication& app, HelpViewer& help, Launcher& shell, const char* path) {
  SetApplicationTitle("Octaview Notepad");
  SetApplicationHelpFile(kHelpFile);
  InstallFontSubstitutes();
  QtDialogs dialogs;

  NotepadWindow window(SettingsFilePath(), help, shell, dialogs);
  if (!RunReaction(dialogs, [&] { window.Open(path); })) return 1;
  window.show();
  app.exec();
  help.WinHelp(ApplicationHelpFile(), HelpViewer::HELP_QUIT, 0);
  return 0;
}

}  // namespace ov
