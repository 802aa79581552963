#include "ui/screen_centre.h"

#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QScreen>
#include <QWidget>

namespace ov {

namespace {

// Moves the dialog at its Show event: its size is settled by then, and a
// dialog that has been moved is not placed again by QDialog::showEvent.
class ScreenCentrer : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show) {
      auto* dialog = static_cast<QWidget*>(watched);
      const QWidget* owner = dialog->parentWidget();
      QScreen* screen = owner != nullptr && owner->screen() != nullptr ? owner->screen() : dialog->screen();
      if (screen == nullptr) screen = QGuiApplication::primaryScreen();
      if (screen != nullptr) {
        const QRect area = screen->geometry();
        // A window's move places its frame. Before the window manager has
        // framed the dialog its frame is unknown; the owner's, once framed,
        // is the better guess, as both get the same decorations.
        QSize frame = dialog->frameGeometry().size();
        if (frame == dialog->size() && owner != nullptr && owner->isVisible())
          frame += owner->frameGeometry().size() - owner->size();
        dialog->move(area.x() + (area.width() - frame.width()) / 2, area.y() + (area.height() - frame.height()) / 2);
      }
    }
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

void CentreOnScreenWhenShown(QWidget* dialog) { dialog->installEventFilter(new ScreenCentrer(dialog)); }

}  // namespace ov
