#include "ui/common/group_box_style.h"

#include <QPainter>
#include <qdrawutil.h>
#include <QStyleOptionGroupBox>
#include <QWidget>

namespace ov {

namespace {
// Where the title starts, and the gap kept clear of the frame on each side
// of its text.
constexpr int kTitleLeft = 8;
constexpr int kTitleGap = 2;
}  // namespace

QRect GroupBoxStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                                    const QWidget* widget) const {
  const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
  if (control != CC_GroupBox || box == nullptr || box->text.isEmpty())
    return QProxyStyle::subControlRect(control, option, sub, widget);
  const QRect r = box->rect;
  const int lineHeight = box->fontMetrics.height();
  const QRect frame(r.x(), r.y() + lineHeight / 2, r.width(), r.height() - lineHeight / 2);
  switch (sub) {
    case SC_GroupBoxFrame:
      return frame;
    case SC_GroupBoxLabel:
      return QRect(r.x() + kTitleLeft - kTitleGap, r.y(),
                   box->fontMetrics.horizontalAdvance(box->text) + 2 * kTitleGap, lineHeight);
    case SC_GroupBoxContents:
      return QRect(r.x() + 2, r.y() + lineHeight, r.width() - 4, r.height() - lineHeight - 2);
    case SC_GroupBoxCheckBox:
      return QRect();
    default:
      return QProxyStyle::subControlRect(control, option, sub, widget);
  }
}

void GroupBoxStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                       const QWidget* widget) const {
  const auto* box = qstyleoption_cast<const QStyleOptionGroupBox*>(option);
  if (control != CC_GroupBox || box == nullptr || box->text.isEmpty()) {
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    return;
  }
  // The etched line of the desktop's group box, drawn here since styles
  // such as Fusion place their frame below the title whatever rect they get.
  qDrawShadeRect(painter, subControlRect(CC_GroupBox, option, SC_GroupBoxFrame, widget), box->palette, true, 1, 0);

  // The title covers the frame's line behind it.
  const QRect label = subControlRect(CC_GroupBox, option, SC_GroupBoxLabel, widget);
  painter->fillRect(label, box->palette.window());
  drawItemText(painter, label.adjusted(kTitleGap, 0, -kTitleGap, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic,
               box->palette, box->state & State_Enabled, box->text, QPalette::WindowText);
}

void UseDesktopGroupBoxLook(QWidget* groupBox, QStyle* base) {
  auto* style = new GroupBoxStyle(base);
  // Owned by the window, which deletes it after the group box (its child).
  style->setParent(groupBox->window());
  groupBox->setStyle(style);
}

}  // namespace ov
