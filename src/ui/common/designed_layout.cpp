#include "ui/common/designed_layout.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace ov {

namespace {

// Narrowed no further than this: below it a font reads worse than a cut
// caption would tell.
constexpr int kNarrowestStretch = 75;

// The metrics that size the controls of the fixed layout; Fusion scales them
// with the screen's dots per inch, while the layout and its fonts are in pixels.
bool SizesTheLayout(QStyle::PixelMetric metric) {
  switch (metric) {
    case QStyle::PM_ExclusiveIndicatorWidth:
    case QStyle::PM_ExclusiveIndicatorHeight:
    case QStyle::PM_IndicatorWidth:
    case QStyle::PM_IndicatorHeight:
    case QStyle::PM_RadioButtonLabelSpacing:
    case QStyle::PM_CheckBoxLabelSpacing:
    case QStyle::PM_DefaultFrameWidth:
    case QStyle::PM_ButtonMargin:
    case QStyle::PM_FocusFrameHMargin:
    case QStyle::PM_FocusFrameVMargin:
      return true;
    default:
      return false;
  }
}

QString Caption(const QWidget* w) {
  QString text;
  if (auto* b = qobject_cast<const QAbstractButton*>(w)) text = b->text();
  if (auto* l = qobject_cast<const QLabel*>(w); l != nullptr && !l->wordWrap()) text = l->text();
  return QString(text).remove(QLatin1Char('&'));
}

// The room the control leaves its caption's text.
int CaptionRoom(const QWidget* w) {
  if (auto* b = qobject_cast<const QAbstractButton*>(w);
      b != nullptr && (qobject_cast<const QRadioButton*>(w) != nullptr || qobject_cast<const QCheckBox*>(w) != nullptr)) {
    QStyleOptionButton option;
    option.initFrom(b);
    option.text = b->text();
    const bool radio = qobject_cast<const QRadioButton*>(w) != nullptr;
    return w->style()->subElementRect(radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &option, w)
        .width();
  }
  return w->contentsRect().width();
}

bool EveryCaptionFits(const QWidget* container) {
  for (const QWidget* w : container->findChildren<QWidget*>()) {
    if (qobject_cast<const QPushButton*>(w) != nullptr) continue;  // buttons are far wider than their words
    const QString text = Caption(w);
    if (text.isEmpty()) continue;
    const QFontMetrics metrics(w->font());
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n'))) widest = std::max(widest, metrics.horizontalAdvance(line));
    if (widest > CaptionRoom(w)) return false;
  }
  return true;
}

}  // namespace

DesignedLayoutStyle::DesignedLayoutStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

int DesignedLayoutStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
  const int value = QProxyStyle::pixelMetric(metric, option, widget);
  if (!SizesTheLayout(metric)) return value;
  const qreal dpi = option != nullptr ? option->fontMetrics.fontDpi()
                    : widget != nullptr ? widget->logicalDpiX()
                                        : 96;
  return dpi > 96 ? static_cast<int>(std::lround(value * 96 / dpi)) : value;
}

void KeepDesignedLayout(QWidget* container) {
  // One style for all of them, owned by the window, which deletes it after
  // the controls (its children made before it).
  auto* style = new DesignedLayoutStyle;
  style->setParent(container->window());
  for (QWidget* w : container->findChildren<QWidget*>()) {
    if (!w->testAttribute(Qt::WA_SetStyle)) w->setStyle(style);
  }
  QFont font = container->font();
  for (int stretch = 100; stretch >= kNarrowestStretch; --stretch) {
    font.setStretch(stretch);
    container->setFont(font);
    if (EveryCaptionFits(container)) break;
  }
}

}  // namespace ov
