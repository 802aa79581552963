/*
 * Finds the help number F1 gives and routes the key to a callback. Numbers sit in each object's
 * "helpContext" property; a lookup walks from a control or menu item up through its parents to the
 * window and takes the first nonzero number. HelpRouting is a child of the window, so it lives as
 * long as the window does.
 */
#include "ui/main_window/help_routing.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QShortcut>

namespace ov {

namespace {

const char kHelpProperty[] = "helpContext";

// A missing property reads as 0, which the lookups treat as no number here.
int OwnHelpNumber(const QObject* o) { return o != nullptr ? o->property(kHelpProperty).toInt() : 0; }

}  // namespace

int HelpNumberFor(const QWidget* window, const QWidget* control) {
  // A null focus widget, or one in another window, gets this window's number.
  if (control == nullptr || control->window() != window) return OwnHelpNumber(window);
  for (const QWidget* w = control; w != nullptr; w = w->parentWidget()) {
    if (const auto* bar = qobject_cast<const QMenuBar*>(w)) {
      // The menu bar has the focus while it is worked from the keyboard.
      const QAction* title = bar->activeAction();
      // A null item makes the menu's own number win.
      if (title != nullptr && title->menu() != nullptr) return HelpNumberFor(window, title->menu(), nullptr);
    }
    if (const int n = OwnHelpNumber(w)) return n;
    // Stops here so that widgets above the window are never consulted.
    if (w == window) break;
  }
  return OwnHelpNumber(window);
}

int HelpNumberFor(const QWidget* window, const QMenu* menu, const QAction* item) {
  if (const int n = OwnHelpNumber(item)) return n;
  for (const QWidget* w = menu; w != nullptr; w = w->parentWidget())
    if (const int n = OwnHelpNumber(w)) return n;
  return OwnHelpNumber(window);
}

HelpRouting::HelpRouting(QWidget* window, QMenuBar* bar, std::initializer_list<QMenu*> menus,
                         std::function<void(int)> show)
    : QObject(window), window_(window), bar_(bar), show_(std::move(show)) {
  // F1 on a control; in an open menu or the menu bar the event filter answers.
  auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), window);
  // The focus widget is read at each press, not at construction.
  connect(f1, &QShortcut::activated, this, [this] { show_(HelpNumberFor(window_, QApplication::focusWidget())); });
  bar_->installEventFilter(this);
  for (QMenu* menu : menus) menu->installEventFilter(this);
}

bool HelpRouting::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
    if (auto* menu = qobject_cast<QMenu*>(watched)) {
      show_(HelpNumberFor(window_, menu, menu->activeAction()));
      // Returning true consumes the key so nothing else acts on it.
      return true;
    }
    if (watched == bar_) {
      show_(HelpNumberFor(window_, bar_));
      return true;
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace ov
