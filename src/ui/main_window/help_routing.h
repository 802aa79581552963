// F1 in the main window: which help number a control or a menu item gives,
// and the key's routing to it from the controls, the menu bar and open menus.
#pragma once

#include <QObject>

#include <functional>
#include <initializer_list>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace ov {

// The help number F1 gives for a control of `window`: its own when it has
// one, else the nearest enclosing one's, ending at the window's. While the
// menu bar has the focus, its highlighted title's menu gives the number.
int HelpNumberFor(const QWidget* window, const QWidget* control);
// The same for a menu's highlighted item (`item` may be null: the menu's own
// number).
int HelpNumberFor(const QWidget* window, const QMenu* menu, const QAction* item);

// Answers F1 with show(number): on any control of `window` through a
// shortcut, in `bar` and in the open `menus` through their key presses (a
// menu's own keys come before the window's shortcuts).
class HelpRouting : public QObject {
 public:
  HelpRouting(QWidget* window, QMenuBar* bar, std::initializer_list<QMenu*> menus, std::function<void(int)> show);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* window_;
  QMenuBar* bar_;
  std::function<void(int)> show_;
};

}  // namespace ov
