// The main window's editor choice: the prompt at the first showing when no
// editor is recorded, Options, Set Editor, and what the chosen name starts.
// The choice is recorded in the settings file; with none, the Notepad
// stands in.
#include "ui/main_window/editor_choice.h"

#include <strings.h>

#include "platform/executable.h"
#include "platform/shell.h"
#include "platform/text.h"
#include "settings/inifile.h"
#include "settings/settings_keys.h"
#include "ui/main_window/Octaview.h"

namespace ov {

std::string WindowsDirectory() { return "/usr/bin/"; }

bool IsOwnNotepad(const std::string& editor) {
  const std::size_t slash = editor.find_last_of('/');
  const std::string name = slash == std::string::npos ? editor : editor.substr(slash + 1);
  if (::strcasecmp(name.c_str(), kNotepadProposal) != 0) return false;
  if (slash != std::string::npos && editor.substr(0, slash + 1) != WindowsDirectory()) return false;
  // A program of that name, should one exist here, is started as any other.
  return FindProgram(editor).empty();
}

LaunchResult EditorLauncher::ShellExecute(const std::string& editor, const std::vector<std::string>& listings) {
  if (!IsOwnNotepad(editor)) return programs_.ShellExecute(editor, listings);
  // This very program, as a process of its own.
  const std::string self = ExecutablePath();
  if (!self.empty()) {
    std::vector<std::string> arguments = {"--notepad"};
    arguments.insert(arguments.end(), listings.begin(), listings.end());
    return programs_.ShellExecute(self, arguments);
  }
  if (FindProgram("xdg-open").empty())
    return {false, "Octaview cannot find its own program to open its Notepad, and xdg-open, which would open the file "
                   "in the desktop's text editor instead, is not installed"};
  return programs_.ShellExecute("xdg-open", listings);
}

}  // namespace ov

std::string TfrmOctaview::GetWindowsDir() const { return ov::WindowsDirectory(); }

void TfrmOctaview::FormShow() {
  ov::TIniFile settings(SettingsPath());
  EditorFileName = settings.ReadString(ov::kOptionsSection, ov::kEditorKey, "");
  if (ov::IsBlank(EditorFileName)) {
    const std::string windowsDir = GetWindowsDir();
    LocateEditor(settings, &windowsDir, ov::kNotepadProposal);
  }
}

void TfrmOctaview::mnuSetEditorClick() {
  ov::TIniFile settings(SettingsPath());
  // The recorded editor replaces the one in memory, also the fallback.
  EditorFileName = settings.ReadString(ov::kOptionsSection, ov::kEditorKey, "");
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
    settings.WriteString(ov::kOptionsSection, ov::kEditorKey, chosen);
  } else {
    dialogs_->ShowMessage("No Editor chosen, Defaulting to Notepad");
    EditorFileName = GetWindowsDir() + ov::kNotepadFallback;
  }
}
