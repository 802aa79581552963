// What the editor choice records and what it starts. The settings file names
// a plain text editor "NotePad.EXE" (bare, or in the Windows directory's
// stand-in, in any letter case): the name proposed at the first start and
// the one the window falls back to. Here that name means Octaview's own
// Notepad (`octaview --notepad LISTING`), unless a program of that name
// exists; it is decided here alone, and the launcher below knows no editor
// names.
#pragma once

#include <string>
#include <vector>

#include "platform/launcher.h"

namespace ov {

// The folder that stands in for the Windows directory, where the editor
// choice first looks and where its fallback lives; it ends in '/'.
std::string WindowsDirectory();

// Proposed when no editor is recorded, and recorded when the proposal is
// confirmed or the dialog cancelled.
inline constexpr char kNotepadProposal[] = "NotePad.EXE";
// In WindowsDirectory(): the editor for this run when Set Editor ends with
// nothing chosen and nothing recorded.
inline constexpr char kNotepadFallback[] = "Notepad.EXE";

// Whether `editor` stands for Octaview's Notepad.
bool IsOwnNotepad(const std::string& editor);

// The launcher the Process command starts the editor through: Octaview's
// Notepad for the names above, `programs` for every other editor. Without
// its own path, Octaview has the desktop's text editor (xdg-open) open the
// listing instead.
class EditorLauncher : public Launcher {
 public:
  explicit EditorLauncher(Launcher& programs) : programs_(programs) {}
  LaunchResult ShellExecute(const std::string& editor, const std::vector<std::string>& listings) override;

 private:
  Launcher& programs_;
};

}  // namespace ov
