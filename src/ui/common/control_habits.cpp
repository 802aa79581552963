/*
 * Adds desktop control habits to Qt widgets through signal lambdas and event filters, each given
 * the widget it serves as context or parent, so Qt drops it with that widget; radio groups share
 * SetTabStops, run whenever the checked button or focus changes.
 */
#include "ui/common/control_habits.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QObject>
#include <QRadioButton>

namespace ov {

namespace {

void SetTabStops(const QList<QRadioButton*>& group) {
  for (QRadioButton* b : group) {
    const Qt::FocusPolicy policy = b->focusPolicy();
    // Only the Tab bit of the policy is set or cleared, so clicking and other focus ways stay as
    // they were.
    b->setFocusPolicy(b->isChecked() ? Qt::FocusPolicy(policy | Qt::TabFocus)
                                     : Qt::FocusPolicy(policy & ~Qt::TabFocus));
  }
}

class AutoSelector : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::FocusIn) {
      const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
      // A click, a window regaining activation or a popup closing keeps the cursor where it lands;
      // Tab, shortcuts and setFocus select all.
      if (reason != Qt::MouseFocusReason && reason != Qt::ActiveWindowFocusReason &&
          reason != Qt::PopupFocusReason) {
        static_cast<QLineEdit*>(watched)->selectAll();
      }
    }
    return QObject::eventFilter(watched, event);
  }
};

}  // namespace

void KeepCheckedRadioTheTabStop(const QList<QRadioButton*>& group) {
  if (group.isEmpty()) return;
  for (QRadioButton* b : group) {
    // Acting only on the toggle to checked means one change, which toggles two buttons, recomputes
    // once.
    QObject::connect(b, &QRadioButton::toggled, b, [group](bool checked) {
      if (checked) SetTabStops(group);
    });
  }
  // Qt moves the tab stop to whichever button of an exclusive group last got
  // the focus, while that button takes it; focusChanged comes after that.
  QObject::connect(qApp, &QApplication::focusChanged, group.first(), [group](QWidget*, QWidget* now) {
    if (auto* b = qobject_cast<QRadioButton*>(now); b != nullptr && group.contains(b)) SetTabStops(group);
  });
  // Applied once now so the group is right before any toggle or focus change.
  SetTabStops(group);
}

void AutoSelectOnEntry(QLineEdit* edit) { edit->installEventFilter(new AutoSelector(edit)); }

void ShowFromFirstCharacter(QLineEdit* edit) {
  QObject::connect(edit, &QLineEdit::textChanged, edit, [edit] { edit->setCursorPosition(0); });
  edit->setCursorPosition(0);
}

void NameWithoutLineBreaks(QLabel* label) { label->setAccessibleName(label->text().simplified()); }

}  // namespace ov
