// Places a dialog in the middle of the screen, as the desktop's dialogs
// open, instead of over its owner (or wherever the window manager puts a
// dialog whose owner is not on the screen yet).
#pragma once

class QWidget;

namespace ov {

// From now on, each time `dialog` is shown it is moved so that its frame is
// centred on its screen (its owner's, else the primary one). Call before
// showing it.
void CentreOnScreenWhenShown(QWidget* dialog);

}  // namespace ov
