/*
 * Keeps a two-panel status bar with a size grip pinned to the bottom of its parent. The
 * constructor builds the labels and grip and filters the parent's events, so each parent resize
 * calls FollowParent. FollowParent resets this widget's geometry, which brings resizeEvent and
 * then PlacePanels to lay out the children. The accessibility factory is installed once per
 * process.
 */
#include "ui/common/status_bar.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QEvent>
#include <QLabel>
#include <QSizeGrip>

#include <algorithm>

namespace ov {

namespace {

// Screen readers announce the bar as a status bar, as they do Qt's own.
QAccessibleInterface* StatusBarAccessible(const QString& key, QObject* object) {
  if (key == QLatin1String("ov::StatusBar") && object != nullptr && object->isWidgetType())
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::StatusBar);
  return nullptr;
}

}  // namespace

StatusBar::StatusBar(QWidget* parent) : QWidget(parent) {
  // The static's initialiser runs only once, so however many bars are built the factory is
  // installed a single time.
  static const bool accessibleInstalled = [] {
    QAccessible::installFactory(StatusBarAccessible);
    return true;
  }();
  (void)accessibleInstalled;
  for (int i = 0; i < 2; ++i) {
    panels_[i] = new QLabel(this);
    panels_[i]->setObjectName(QStringLiteral("ssbPanel%1").arg(i));
    panels_[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panels_[i]->setIndent(2);
    panels_[i]->setTextFormat(Qt::PlainText);
  }
  grip_ = new QSizeGrip(this);
  grip_->setObjectName(QStringLiteral("ssbGrip"));
  setFocusPolicy(Qt::NoFocus);
  // The parent's resize events reach eventFilter; a bar made without a parent is never moved by
  // it.
  if (parent != nullptr) parent->installEventFilter(this);
  PlacePanels();
}

// The index must be 0 or 1.
QLabel* StatusBar::Panel(int index) const { return panels_[index]; }

void StatusBar::setFirstPanelWidth(int width) {
  firstPanelWidth_ = width;
  PlacePanels();
}

bool StatusBar::eventFilter(QObject* watched, QEvent* event) {
  // Base handling is returned, so the resize still reaches the parent.
  if (watched == parentWidget() && event->type() == QEvent::Resize) FollowParent();
  return QWidget::eventFilter(watched, event);
}

void StatusBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  PlacePanels();
}

void StatusBar::FollowParent() {
  const QWidget* p = parentWidget();
  // The bar keeps its own height: with the parent at 640x480 and the bar 20 high, it goes to (0,
  // 460, 640, 20).
  setGeometry(0, p->height() - height(), p->width(), height());
}

void StatusBar::PlacePanels() {
  const int h = height();
  // A 2-pixel top margin, as the desktop's status bar draws its panels.
  panels_[0]->setGeometry(0, 2, firstPanelWidth_, std::max(0, h - 2));
  // With width 300 and firstPanelWidth_ 100, panel 1 starts at 102 and is 198 wide; at width 102
  // or less its width clamps to 0.
  panels_[1]->setGeometry(firstPanelWidth_ + 2, 2, std::max(0, width() - firstPanelWidth_ - 2), std::max(0, h - 2));
  // The grip is never bigger than the bar's height either way, and sits in the bottom-right
  // corner.
  const QSize grip = grip_->sizeHint().boundedTo(QSize(h, h));
  grip_->setGeometry(width() - grip.width(), h - grip.height(), grip.width(), grip.height());
  // Raised so the grip stays above panel 1 where the two overlap.
  grip_->raise();
}

}  // namespace ov
