// The desktop's group box look: the title sits on the frame's top line,
// which runs through the middle of the title's text, so the frame starts
// half a line down and leaves the first control inside clear of it.
#pragma once

#include <QProxyStyle>

namespace ov {

// A style for one group box (QWidget::setStyle, which leaves its children
// alone); everything but the group box itself is the application's style.
class GroupBoxStyle : public QProxyStyle {
 public:
  // Over `base` (owned by this style), or the application's style.
  explicit GroupBoxStyle(QStyle* base = nullptr) : QProxyStyle(base) {}

  QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                       const QWidget* widget = nullptr) const override;
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                          const QWidget* widget = nullptr) const override;
};

// Gives `groupBox` the style over `base` (see GroupBoxStyle), owned by its
// window: create the group box first.
void UseDesktopGroupBoxLook(QWidget* groupBox, QStyle* base = nullptr);

}  // namespace ov
