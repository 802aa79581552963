#include "ui/common/screen_centre.h"

#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QScreen>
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

}  // namespace ov
