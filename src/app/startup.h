// The program's run from the application object to shut-down, apart from
// main() so tests can drive it with their own services.
#pragma once

#include "platform/help.h"
#include "ui/Octaview.h"

class QApplication;

namespace ov {

inline constexpr char kApplicationTitle[] = "Octaview File reader";
// A fixed path, as the program has always named it; the help viewer is
// handed it with each request.
inline constexpr char kHelpFile[] = "D:\\NonWork\\Octaview\\OCTAVIEW.HLP";

// Sets the title and help file, creates the main window and shows it at its
// designed place (its first showing runs the editor check before it is
// visible), runs the event loop until the window closes, then tells `help`
// to close and destroys the window. Returns the exit code, 0.
int RunOctaview(QApplication& app, HelpViewer& help, TfrmOctaview::Services services);

}  // namespace ov
