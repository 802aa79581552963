// The one way a window is put in the middle of the screen: dialogs as the
// desktop's dialogs open (not over their owner, nor wherever the window
// manager puts a dialog whose owner is not on the screen yet), and the help
// window at its first showing.
#pragma once

class QWidget;

namespace ov {

// Left edge that centres something `width` wide on a span starting at
// `spanLeft`, `spanWidth` wide (and the same for tops). Half of the
// difference is taken, truncated toward zero also when the thing is wider
// than the span, so 430 on (8, 425) lands at 6, not 5.
int CentredLeft(int spanLeft, int spanWidth, int width);

enum class ScreenArea {
  Whole,      // the whole screen; a window larger than it overhangs both sides
  Available,  // the part free of panels, with the frame's top-left corner on it
};

// Moves `window` so that its frame is centred on its screen (its owner's,
// else its own, else the primary one).
void CentreOnScreen(QWidget* window, ScreenArea area = ScreenArea::Whole);

// From now on, each time `dialog` is shown it is centred on the whole
// screen. Call before showing it.
void CentreOnScreenWhenShown(QWidget* dialog);

// Makes `window` no larger than the free area of its screen, frame
// included, and moves it back onto that area when it is shown and reaches
// past it. Before the window manager has framed the window, a title bar and
// thin borders are allowed for.
void FitOnScreen(QWidget* window);

// FitOnScreen now, and again once the window is shown and framed: only then
// is its frame known.
void KeepOnScreenWhenShown(QWidget* window);

}  // namespace ov
