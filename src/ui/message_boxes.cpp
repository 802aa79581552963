// The Qt message boxes: the plain message, the question and the error box.
#include <QCloseEvent>
#include <QMessageBox>
#include <QPushButton>

#include "ui/app_values.h"
#include "ui/dialogs.h"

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

}  // namespace

void QtDialogs::ShowMessage(const std::string& text) {
  QMessageBox box(QMessageBox::NoIcon, Q(ApplicationTitle()), BoxText(text), QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

int QtDialogs::MessageDlg(const std::string& text) {
  ConfirmBox box(QMessageBox::Question, QStringLiteral("Confirm"), BoxText(text), QMessageBox::NoButton);
  box.setTextFormat(Qt::PlainText);
  QPushButton* yes = box.addButton(QStringLiteral("&Yes"), QMessageBox::YesRole);
  QPushButton* no = box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
  box.setDefaultButton(yes);
  box.setEscapeButton(no);
  box.exec();
  if (box.closedByCloseBox) return mrCancel;
  if (box.clickedButton() == yes) return mrYes;
  if (box.clickedButton() == no) return mrNo;
  return mrCancel;
}

void QtDialogs::ShowError(const std::string& text) {
  QMessageBox box(QMessageBox::Critical, Q(ApplicationTitle()), BoxText(text), QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

Dialogs& DefaultDialogs() {
  static QtDialogs dialogs;
  return dialogs;
}

}  // namespace ov
