// `octaview --notepad FILE`: the Notepad window on one file, as its own
// process, apart from the main window's start-up.
#pragma once

#include <cstdint>

class QApplication;

namespace ov {

class HelpViewer;
class Launcher;

// The largest listing the Notepad opens itself. The text is held as UTF-16
// in a QString and again in the document, beside the line blocks: several
// times the file. 64 MiB of listing (the whole listing of a file of about
// 3 MiB) keeps that near half a gigabyte and its opening to a few seconds;
// a larger one goes to the desktop's text editor.
inline constexpr int64_t kNotepadMaxBytes = int64_t{64} << 20;

// Opens `path` in the Notepad and runs until it closes; a file above
// kNotepadMaxBytes is handed to xdg-open instead, with a message. Returns the
// exit code: 0, or 1 when the file could not be opened at all.
int RunNotepad(QApplication& app, HelpViewer& help, Launcher& shell, const char* path);

}  // namespace ov
