#include "app/notepad_start.h"

#include <QApplication>

#include <optional>
#include <string>

#include "platform/errors.h"
#include "ui/common/help_viewer.h"
#include "settings/appdir.h"
#include "app/startup.h"
#include "ui/common/app_values.h"
#include "ui/common/dialogs.h"
#include "ui/notepad/notepad.h"
#include "ui/notepad/open_failure.h"
#include "ui/notepad/single_instance.h"
#include "ui/common/reaction.h"

namespace ov {

int RunNotepad(QApplication& app, HelpViewer& help, Launcher& shell, const char* path, bool bytes,
               ListingEncoding encoding) {
  SetApplicationTitle("Octaview Notepad");
  SetApplicationHelpFile(kHelpFile);
  QtDialogs dialogs;

  // A Notepad of this user that shows the file already takes it over; a
  // live listing has a window of its own, since a Notepad showing the file's
  // text is no listing of it.
  std::optional<NotepadInstance> instance;
  if (!bytes) {
    instance.emplace(path);
    if (instance->HandOver()) return 0;
  }

  NotepadWindow window(SettingsFilePath(), help, shell, dialogs);
  if (!RunReaction(dialogs, [&] { bytes ? window.OpenBytes(path, encoding) : window.OpenOfferingInterruptedSave(path); })) {
    return 1;
  }
  if (instance) instance->Listen([&window] { return window.RaiseAndReload(); });
  window.show();
  app.exec();
  help.WinHelp(ApplicationHelpFile(), HelpViewer::HELP_QUIT, 0);
  return 0;
}

}  // namespace ov
