#include "app/notepad_start.h"

#include <QApplication>

#include <string>

#include "platform/errors.h"
#include "platform/fileio.h"
#include "platform/help.h"
#include "platform/shell.h"
#include "settings/appdir.h"
#include "app/startup.h"
#include "ui/common/app_values.h"
#include "ui/common/dialogs.h"
#include "ui/notepad/notepad.h"
#include "ui/notepad/open_failure.h"
#include "ui/notepad/single_instance.h"
#include "ui/common/reaction.h"

namespace ov {

namespace {

std::string MiB(int64_t bytes) { return std::to_string((bytes + (1 << 20) - 1) >> 20) + " MiB"; }

// Hands a listing too large for the Notepad to the desktop's editor.
void OpenElsewhere(Dialogs& dialogs, const std::string& path, int64_t size) {
  const std::string opener = FindProgram("xdg-open");
  const bool started = !opener.empty() && StartDetached({opener, path});
  std::string text = path + " is " + MiB(size) + ", more than Octaview's Notepad holds (" + MiB(kNotepadMaxBytes) +
                     ").\r\n";
  text += started ? "It is opened with the desktop's text editor instead."
                  : (opener.empty() ? "xdg-open, which would open it with the desktop's text editor, is not installed."
                                    : "xdg-open, which would open it with the desktop's text editor, could not be started.");
  dialogs.ShowMessage(text);
}

}  // namespace

int RunNotepad(QApplication& app, HelpViewer& help, Launcher& shell, const char* path) {
  SetApplicationTitle("Octaview Notepad");
  SetApplicationHelpFile(kHelpFile);
  InstallFontSubstitutes();
  QtDialogs dialogs;

  // A Notepad of this user that shows the file already takes it over.
  NotepadInstance instance(path);
  if (instance.HandOver()) return 0;

  int64_t size = 0;
  if (!RunReaction(dialogs, [&] { NamingTheFile(path, [&] { size = MeasureFile(path); }); })) return 1;
  if (size > kNotepadMaxBytes) {
    OpenElsewhere(dialogs, path, size);
    return 0;
  }
  NotepadWindow window(SettingsFilePath(), help, shell, dialogs);
  if (!RunReaction(dialogs, [&] { window.Open(path); })) return 1;
  instance.Listen([&window] { return window.RaiseAndReload(); });
  window.show();
  app.exec();
  help.WinHelp(ApplicationHelpFile(), HelpViewer::HELP_QUIT, 0);
  return 0;
}

}  // namespace ov
