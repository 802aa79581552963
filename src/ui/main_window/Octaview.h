// The main window: picks the input and listing files and the part of the
// input to list, runs the Process command, chooses the editor, answers F1 and
// asks before closing. Its controls, texts and places live in Octaview.ui.
// One class over several files, one per feature: the window itself
// (Octaview.cpp), the file choices (file_choice.cpp) and the editor choice
// (editor_choice.cpp); F1 routing is its own small class (help_routing.h).
#pragma once

#include <QMainWindow>

#include <memory>
#include <string>

#include "engine/interfaces.h"
#include "engine/process_command.h"
#include "ui/common/help_viewer.h"
#include "ui/common/desktop_services.h"
#include "ui/common/reaction.h"

class QLineEdit;

namespace ov {
class TIniFile;
namespace test {
class WindowProbe;
}
}  // namespace ov

namespace Ui {
class frmOctaview;
}

class TfrmOctaview : public QMainWindow {
  Q_OBJECT

 public:
  // What the window uses of the desktop. Each one left null gets the
  // production service: Qt dialogs, the shell launcher, our help window, and
  // the settings file where ov::SettingsFilePath() finds it afresh at each
  // use (the user's settings folder for an installed copy, beside the
  // executable for any other).
  struct Services {
    ov::Dialogs* dialogs = nullptr;
    ov::Launcher* launcher = nullptr;
    ov::HelpViewer* help = nullptr;
    std::string settingsPath;
  };

  explicit TfrmOctaview(QWidget* parent = nullptr);
  explicit TfrmOctaview(const Services& services, QWidget* parent = nullptr);
  ~TfrmOctaview() override;

  // Chooses `path` as the input exactly as Browse does once its dialog is
  // confirmed: measured and shown, or refused with the same message (a FIFO,
  // a device, a name with a line break). For a file named at the start.
  void ChooseInputFile(const std::string& path);

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The tests read the paths in use and the dialog's memory through it.
  friend class ov::test::WindowProbe;

  // How a close request ends: refused, or the window goes.
  enum CloseAction { caNone, caHide };

  // ---- Reactions (each runs inside the one exception boundary) ----
  void FormCreate();
  void FormShow();
  void FormClose(CloseAction& action);
  void cmdBrowseClick();
  void cmdBrowseOutClick();
  void cmdProcessClick();
  void cmdCloseClick();
  void rbUserClick();
  // First 1 Kb, First 8 Kb and Total File: the user size closes.
  void rbFixedSizeClick();
  void mnuK1Click();
  void mnuK8Click();
  void mnuUserSetClick();
  void mnuTotalFileClick();
  void mnuFileOpenClick();
  void mnuFileOutputClick();
  void mnuProcessClick();
  void mnuExitClick();
  void mnuAboutClick();
  void mnuSetEditorClick();
  void mnuContextHelpClick();
  void ShowHelp(int number);

  // `reaction` wrapped in the one exception boundary (ui/reaction.h): the
  // callable returns false when the reaction failed and its error was shown.
  template <class... Args>
  auto Guarded(void (TfrmOctaview::*reaction)(Args...)) {
    return ov::Guarded(*dialogs_, this, reaction);
  }
  // Connects a signal to a reaction through the exception boundary.
  template <class Sender, class Signal, class... Args>
  void Connect(Sender* sender, Signal signal, void (TfrmOctaview::*reaction)(Args...)) {
    connect(sender, signal, this, Guarded(reaction));
  }

  void ApplyFontSizes();
  // The desktop's keyboard, reading and look habits that Qt's controls lack.
  void ApplyDesktopHabits();
  void NameSeparators();
  void ConnectReactions();
  std::string SettingsPath() const;
  ov::SizeChoice SizeChoice() const;
  // The Windows directory's stand-in, ending in '/'.
  std::string GetWindowsDir() const;

  // The file choices (file_choice.cpp).
  void TakeInputFromCommandLine(const std::string& path);
  // Takes InputFileName as the chosen input: refused, or measured and shown.
  void TakeInputChoice();
  // Refuses a chosen name holding a line break with a message, emptying the
  // name and its field. True when refused.
  bool RefusedLineBreak(std::string& chosen, QLineEdit* field);
  // Empties a refused choice and its field, then shows why.
  void RefuseChoice(std::string& chosen, QLineEdit* field, const std::string& message);

  // The editor choice (editor_choice.cpp): the dialog steps both editor
  // reactions share; `initialDir` is null when the dialog keeps the folder
  // it has.
  void LocateEditor(ov::TIniFile& settings, const std::string* initialDir, const std::string& proposal);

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

  // The paths of the running program, empty at start. The file choices set
  // the first two (with their fields), the editor choice the third; the
  // Process command reads them.
  std::string InputFileName;
  std::string OutputFileName;
  std::string EditorFileName;

  bool formShown_ = false;
  bool arrowNavigation_ = false;     // an arrow key is moving through the size options
  QWidget* focusByReaction_ = nullptr;
};
