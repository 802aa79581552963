// The Qt message boxes: the plain message, the question and the error box.
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QSpacerItem>

#include "ui/common/app_values.h"
#include "ui/common/dialogs.h"
#include "ui/common/screen_centre.h"

namespace ov {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Message texts use CR LF between lines; Qt's labels want LF alone.
QString BoxText(const std::string& s) { return Q(s).replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }

// The question box: its own close box must give neither Yes nor No, while
// QMessageBox reports it as the Escape button.
class ConfirmBox : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;
  bool closedByCloseBox = false;

 protected:
  void closeEvent(QCloseEvent* event) override {
    closedByCloseBox = true;
    QMessageBox::closeEvent(event);
  }
};

// What a title bar needs beside its caption: the window icon and the
// minimise, maximise and close buttons with their gaps.
constexpr int kTitleBarExtras = 100;

// QMessageBox sizes itself to its text and buttons only, so a short message
// under a longer caption had the caption cut short ("Octa...ader"). A spacer
// across the box's grid makes its least width that of the caption, in a
// bold face as title bars draw it.
void FitCaption(QMessageBox& box) {
  QFont font = box.font();
  font.setBold(true);
  const int width = QFontMetrics(font).horizontalAdvance(box.windowTitle()) + kTitleBarExtras;
  if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
    grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1,
                  grid->columnCount());
  }
}

// What every box gets: plain text, room for its caption, and its place in
// the middle of the screen.
void Prepare(QMessageBox& box) {
  box.setTextFormat(Qt::PlainText);
  FitCaption(box);
  CentreOnScreenWhenShown(&box);
}

}  // namespace

void QtDialogs::ShowMessage(const std::string& text) {
  QMessageBox box(QMessageBox::NoIcon, Q(ApplicationTitle()), BoxText(text), QMessageBox::Ok);
  Prepare(box);
  box.exec();
}

int QtDialogs::MessageDlg(const std::string& text) {
  ConfirmBox box(QMessageBox::Question, QStringLiteral("Confirm"), BoxText(text), QMessageBox::NoButton);
  QPushButton* yes = box.addButton(QStringLiteral("&Yes"), QMessageBox::YesRole);
  QPushButton* no = box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
  box.setDefaultButton(yes);
  box.setEscapeButton(no);
  Prepare(box);
  box.exec();
  if (box.closedByCloseBox) return mrCancel;
  if (box.clickedButton() == yes) return mrYes;
  if (box.clickedButton() == no) return mrNo;
  return mrCancel;
}

int QtDialogs::AskChoice(const std::string& text, const std::vector<std::string>& buttons) {
  ConfirmBox box(QMessageBox::Question, QStringLiteral("Confirm"), BoxText(text), QMessageBox::NoButton);
  std::vector<QPushButton*> pressable;
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    const bool last = i + 1 == buttons.size();
    QPushButton* button = box.addButton(Q(buttons[i]), last ? QMessageBox::RejectRole : QMessageBox::ActionRole);
    button->setAccessibleName(Q(buttons[i]).remove(QLatin1Char('&')));
    pressable.push_back(button);
  }
  const int escape = static_cast<int>(buttons.size()) - 1;
  if (escape < 0) return escape;
  box.setDefaultButton(pressable.back());
  box.setEscapeButton(pressable.back());
  Prepare(box);
  box.exec();
  for (std::size_t i = 0; i < pressable.size(); ++i) {
    if (!box.closedByCloseBox && box.clickedButton() == pressable[i]) return static_cast<int>(i);
  }
  return escape;
}

void QtDialogs::ShowError(const std::string& text) {
  QMessageBox box(QMessageBox::Critical, Q(ApplicationTitle()), BoxText(text), QMessageBox::Ok);
  Prepare(box);
  box.exec();
}

Dialogs& DefaultDialogs() {
  static QtDialogs dialogs;
  return dialogs;
}

}  // namespace ov
