// `octaview --notepad FILE`: the Notepad window on one file, as its own
// process, apart from the main window's start-up.
#pragma once

class QApplication;

namespace ov {

class HelpViewer;
class Launcher;

// Opens `path` in the Notepad, whatever its size, and runs until it closes.
// Returns the exit code: 0, or 1 when the file could not be opened at all.
int RunNotepad(QApplication& app, HelpViewer& help, Launcher& shell, const char* path);

}  // namespace ov
