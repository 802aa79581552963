// The main window places its controls at fixed pixel positions, designed for
// a small radio indicator and the narrow Liberation Sans. These keep that
// layout whole whatever the desktop's style, dots per inch and fonts.
#pragma once

#include <QProxyStyle>

class QWidget;

namespace ov {

// Fusion with its metrics at 96 dots per inch, whatever the screen's: the
// controls keep the sizes the fixed layout was drawn for. Colours still come
// from the palette, so a dark desktop stays dark.
class DesignedLayoutStyle : public QProxyStyle {
 public:
  DesignedLayoutStyle();

  int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr) const override;
};

// Gives every control under `container` (not the container itself) a
// DesignedLayoutStyle, owned by the container's window, except those with a
// style of their own already. Then, if a caption does not fit its control in the font
// the desktop gives (a fallback for a missing Liberation Sans is wider),
// narrows the container's font just enough that every caption does.
void KeepDesignedLayout(QWidget* container);

}  // namespace ov
