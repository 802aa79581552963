// The program's run from the application object to shut-down, apart from
// main() so tests can drive it with their own services.
#pragma once

#include "app/command_line.h"
#include "ui/common/help_viewer.h"
#include "ui/main_window/Octaview.h"

class QApplication;

namespace ov {

inline constexpr char kApplicationTitle[] = "Octaview File reader";
// The help file that every help request names; the help viewer shows its
// file name, OCTAVIEW.HLP, in its title. The topics themselves are built in.
inline constexpr char kHelpFile[] = "D:\\NonWork\\Octaview\\OCTAVIEW.HLP";

// Sets the title and help file, creates the main window and shows it at its
// designed place (its first showing runs the editor check before it is
// visible), runs the event loop until the window closes, then tells `help`
// to close and destroys the window. Returns the exit code, 0. A file in
// `start` is chosen as the input once the window shows, as Browse would.
// SIGXFSZ is ignored from here on: a listing past the file-size limit
// (ulimit -f) ends in "I/O error 223", as a full disk does, instead of
// killing the program with a partial listing.
int RunOctaview(QApplication& app, HelpViewer& help, TfrmOctaview::Services services, const StartOptions& start = {});

}  // namespace ov
