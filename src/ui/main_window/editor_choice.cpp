// The main window's editor choice: the prompt at the first showing when no
// editor is recorded, and Options, Set Editor. The choice is recorded in the
// settings file; with none, the Windows Notepad stands in.
#include "platform/shell.h"
#include "platform/text.h"
#include "settings/inifile.h"
#include "ui/main_window/Octaview.h"

std::string TfrmOctaview::GetWindowsDir() const {
  std::string dir = ov::WindowsDirectory();
  if (dir.empty() || dir.back() != '/') dir += '/';
  return dir;
}

void TfrmOctaview::FormShow() {
  ov::TIniFile settings(SettingsPath());
  EditorFileName = settings.ReadString("Options", "Editor", "");
  if (ov::IsBlank(EditorFileName)) {
    const std::string windowsDir = GetWindowsDir();
    LocateEditor(settings, &windowsDir, "NotePad.EXE");
  }
}

void TfrmOctaview::mnuSetEditorClick() {
  ov::TIniFile settings(SettingsPath());
  // The recorded editor replaces the one in memory, also the fallback.
  EditorFileName = settings.ReadString("Options", "Editor", "");
  LocateEditor(settings, nullptr, EditorFileName);
}

void TfrmOctaview::LocateEditor(ov::TIniFile& settings, const std::string* initialDir,
                                const std::string& proposal) {
  dlgOpen_.SetTitle("Locate Editor for displaying results...");
  if (initialDir != nullptr) dlgOpen_.SetInitialDir(*initialDir);
  dlgOpen_.SetFileName(proposal);
  // Only the name the dialog holds afterwards counts: a cancelled dialog
  // still holds the proposal.
  dlgOpen_.Execute();
  const std::string chosen = dlgOpen_.FileName();
  if (!ov::IsBlank(chosen)) {
    EditorFileName = chosen;
    settings.WriteString("Options", "Editor", chosen);
  } else {
    dialogs_->ShowMessage("No Editor chosen, Defaulting to Notepad");
    EditorFileName = GetWindowsDir() + "Notepad.EXE";
  }
}
