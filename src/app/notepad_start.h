// `octaview --notepad FILE`: the Notepad window on one file, as its own
// process, apart from the main window's start-up.
#pragma once

#include "listing/encoding.h"

class QApplication;

namespace ov {

class HelpViewer;
class Launcher;

// Opens `path` in the Notepad, whatever its size, and runs until it closes.
// Returns the exit code: 0, or 1 when the file could not be opened at all.
// With `bytes`, the Notepad shows the live listing of `path` in `encoding`.
int RunNotepad(QApplication& app, HelpViewer& help, Launcher& shell, const char* path, bool bytes = false,
               ListingEncoding encoding = ListingEncoding::Utf8);

}  // namespace ov
