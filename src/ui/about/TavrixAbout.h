// The About box: the program's name and version, its maker, a link to the
// maker's site and the disclaimer. Created, shown modally and destroyed for
// each showing; it reads no settings.
#pragma once

#include <QDialog>
#include <QString>
#include <memory>

#include "engine/interfaces.h"

class QEvent;
class QFrame;
class QKeyEvent;
class QLabel;
class QPushButton;

namespace Ui {
class TavrixAboutForm;
}
namespace ov {
class Dialogs;
class HelpViewer;
}

class TTavrixAboutForm : public QDialog {
  Q_OBJECT

 public:
  // `shell` opens the maker's address; `dialogs` shows the error box of a
  // reaction that fails (the process-wide ones when null); `help` answers F1
  // with the box's help number (no help when null). All must outlive the box.
  TTavrixAboutForm(QWidget* owner, ov::Launcher& shell, ov::Dialogs* dialogs = nullptr,
                   ov::HelpViewer* help = nullptr);
  ~TTavrixAboutForm() override;

  // The controls, built from TavrixAbout.ui; owned by the box.
  QLabel* lblVersion = nullptr;
  QLabel* lblAuthor = nullptr;
  QLabel* lblURL = nullptr;
  QPushButton* btnOK = nullptr;
  QFrame* bvlSepBar = nullptr;
  QLabel* lblComponent = nullptr;
  QLabel* lblCopyRight = nullptr;
  QLabel* lblStatus = nullptr;
  QLabel* lblComments = nullptr;

  // Component, version, author, copyright notice, web address, status word:
  // sets the caption and the six upper labels and centres them.
  void SetAboutInfo(const QString& component, const QString& version, const QString& author,
                    const QString& notice, const QString& webAddress, const QString& status);
  // Fills the box with the program's values; run once from the constructor.
  void FormCreate();

  // The disclaimer, its lines ended by CR LF, with none after the last.
  static QString DisclaimerText();
  // Gives a label the width and height of its text in its own font, unwrapped.
  static void FitToText(QLabel* label);
  // Moves a label left or right so it is centred on lblComponent.
  void CentreLabel(QLabel* label);

 public slots:
  void btnOKClick();
  void lblURLClick();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::unique_ptr<Ui::TavrixAboutForm> ui_;
  ov::Launcher& shell_;
  ov::Dialogs& dialogs_;
  ov::HelpViewer* help_;
  bool urlPressed_ = false;
};
