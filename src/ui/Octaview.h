// The main window: picks the input and listing files and the part of the
// input to list, runs the Process command, chooses the editor, answers F1 and
// asks before closing. Its controls, texts and places live in Octaview.ui.
#pragma once

#include <QMainWindow>

#include <memory>
#include <string>

#include "engine/interfaces.h"
#include "engine/process_command.h"
#include "platform/help.h"
#include "ui/qt_platform.h"

class QAction;
class QLineEdit;
class QMenu;

namespace ov {
class TIniFile;
}

namespace Ui {
class frmOctaview;
}

class TfrmOctaview : public QMainWindow {
  Q_OBJECT

 public:
  // What the window uses of the desktop. Each one left null gets the
  // production service: Qt dialogs, the shell launcher, our help window, and
  // the settings file beside the executable (found afresh at each use).
  struct Services {
    ov::Dialogs* dialogs = nullptr;
    ov::Launcher* launcher = nullptr;
    ov::HelpViewer* help = nullptr;
    std::string settingsPath;
  };

  // The close actions a close request can end with.
  enum CloseAction { caNone, caHide, caFree, caMinimize };

  explicit TfrmOctaview(QWidget* parent = nullptr);
  explicit TfrmOctaview(const Services& services, QWidget* parent = nullptr);
  ~TfrmOctaview() override;

  // The paths of the running program, empty at start. The file choices set
  // the first two (with their fields), the editor choice the third; the
  // Process command reads them.
  std::string InputFileName;
  std::string OutputFileName;
  std::string EditorFileName;

  // The Windows directory's stand-in, ending in '/'.
  std::string GetWindowsDir() const;

  ov::SizeChoice SizeChoice() const;
  ov::ProgressSink& Progress();
  ov::TOpenDialog& dlgOpen() { return dlgOpen_; }

  // The help number F1 gives for a control, or for a menu's highlighted
  // item (`item` may be null: the menu's own number): its own when it has
  // one, else the nearest enclosing one's, ending at the window's.
  int HelpNumberFor(const QWidget* control) const;
  int HelpNumberFor(const QMenu* menu, const QAction* item) const;

 public slots:
  void FormCreate();
  void cmdBrowseClick();
  void cmdBrowseOutClick();
  void cmdProcessClick();
  void cmdCloseClick();
  void FormClose(TfrmOctaview::CloseAction& action);
  void rbUserClick();
  void rb1kClick();
  void rb8KClick();
  void rbTotalClick();
  void mnuK1Click();
  void mnuK8Click();
  void mnuUserSetClick();
  void mnuTotalFileClick();
  void mnuFileOpenClick();
  void mnuFileOutputClick();
  void mnuProcessClick();
  void mnuExitClick();
  void mnuAboutClick();
  void FormShow();
  void mnuSetEditorClick();
  void mnuContextHelpClick();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ApplyFontSizes();
  // The platform's keyboard, reading and look habits that Qt's controls lack.
  void ApplyPlatformHabits();
  void NameSeparators();
  void Connect();
  void ShowHelp(int number);
  std::string SettingsPath() const;
  // The editor dialog steps both editor handlers share; `initialDir` is
  // null when the dialog keeps the folder it has.
  void LocateEditor(ov::TIniFile& settings, const std::string* initialDir, const std::string& proposal);
  // Refuses a chosen name holding a line break with a message, emptying the
  // name and its field. True when refused.
  bool RefusedLineBreak(std::string& chosen, QLineEdit* field);
  // Empties a refused choice and its field, then shows why.
  void RefuseChoice(std::string& chosen, QLineEdit* field, const std::string& message);

  std::unique_ptr<Ui::frmOctaview> ui;
  std::unique_ptr<ov::Dialogs> ownDialogs_;
  std::unique_ptr<ov::Launcher> ownLauncher_;
  std::unique_ptr<ov::HelpViewer> ownHelp_;
  ov::Dialogs* dialogs_;
  ov::Launcher* launcher_;
  ov::HelpViewer* help_;
  std::string settingsPath_;
  ov::TOpenDialog dlgOpen_;
  std::unique_ptr<ov::WidgetProgress> progress_;
  bool formShown_ = false;
  bool arrowNavigation_ = false;     // an arrow key is moving through the size options
  QWidget* focusByReaction_ = nullptr;
};
