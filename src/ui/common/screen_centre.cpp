#include "ui/common/screen_centre.h"

#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QScreen>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace ov {

int CentredLeft(int spanLeft, int spanWidth, int width) {
  // C++ integer division truncates toward zero, negative differences too.
  return spanLeft + (spanWidth - width) / 2;
}

void CentreOnScreen(QWidget* window, ScreenArea area) {
  const QWidget* owner = window->parentWidget();
  QScreen* screen = owner != nullptr && owner->screen() != nullptr ? owner->screen() : window->screen();
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect span = area == ScreenArea::Available ? screen->availableGeometry() : screen->geometry();
  // A window's move places its frame. Before the window manager has framed
  // the window its frame is unknown; the owner's, once framed, is the better
  // guess, as both get the same decorations.
  QSize frame = window->frameGeometry().size();
  if (frame == window->size() && owner != nullptr && owner->isVisible())
    frame += owner->frameGeometry().size() - owner->size();
  int left = CentredLeft(span.x(), span.width(), frame.width());
  int top = CentredLeft(span.y(), span.height(), frame.height());
  if (area == ScreenArea::Available) {
    left = std::max(left, span.x());
    top = std::max(top, span.y());
  }
  window->move(left, top);
}

namespace {

// Moves the dialog at its Show event: its size is settled by then, and a
// dialog that has been moved is not placed again by QDialog::showEvent.
class ScreenCentrer : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) CentreOnScreen(static_cast<QWidget*>(watched));
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

void CentreOnScreenWhenShown(QWidget* dialog) { dialog->installEventFilter(new ScreenCentrer(dialog)); }

namespace {

// What the frame adds to the window: known once the window manager has
// framed it; before that, a title bar and 4-pixel borders, which is what
// most window managers draw.
QSize FrameExtra(const QWidget* window) {
  const QSize known = window->frameGeometry().size() - window->size();
  if (known.width() > 0 || known.height() > 0) return known;
  const int title = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
  return QSize(8, title + 8);
}

// Fits the window again once it is framed, then leaves it where the user
// puts it: the first Move or Activate after its Show comes after the window
// manager has framed it (a window manager that draws no frame activates it).
class ScreenKeeper : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* window = static_cast<QWidget*>(watched);
    const QEvent::Type type = event->type();
    if ((type == QEvent::Show || type == QEvent::Move || type == QEvent::WindowActivate) && window->isVisible()) {
      FitOnScreen(window);
      if (type == QEvent::WindowActivate || window->frameGeometry().size() != window->size()) {
        window->removeEventFilter(this);
        deleteLater();
      }
    }
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

void FitOnScreen(QWidget* window) {
  QScreen* screen = window->screen() != nullptr ? window->screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect area = screen->availableGeometry();
  const QSize extra = FrameExtra(window);
  const QSize room(area.width() - extra.width(), area.height() - extra.height());
  if (window->width() > room.width() || window->height() > room.height()) {
    window->resize(std::min(window->width(), room.width()), std::min(window->height(), room.height()));
  }
  if (!window->isVisible()) return;
  // A shown window that reaches past the area moves back onto it, its
  // top-left corner last so that the title bar stays reachable.
  const QRect outer = window->frameGeometry();
  int left = outer.left();
  int top = outer.top();
  if (outer.right() > area.right()) left -= outer.right() - area.right();
  if (outer.bottom() > area.bottom()) top -= outer.bottom() - area.bottom();
  left = std::max(left, area.left());
  top = std::max(top, area.top());
  if (left != outer.left() || top != outer.top()) window->move(left, top);
}

void KeepOnScreenWhenShown(QWidget* window) {
  FitOnScreen(window);
  window->installEventFilter(new ScreenKeeper(window));
}

}  // namespace ov
