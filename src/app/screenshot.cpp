// Renders the main window into a PNG without a display, as it looks after
// listing a sample file (or at start, with --start):
//   octaview-screenshot [--start] docs/window.png
#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QLineEdit>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QTemporaryDir>

#include <cstdio>
#include <deque>
#include <string>

#include "app/startup.h"
#include "ui/Octaview.h"
#include "ui/desktop_services.h"

namespace {
// The window's first showing asks for nothing when an editor is recorded;
// nothing else is looked up in a screenshot.
class NoHelp : public ov::HelpViewer {
 public:
  void WinHelp(const std::string&, int, int64_t) override {}
};

// The user's answers for the sample run: the files to pick, Yes to every
// question, messages read and closed.
class SampleUser : public ov::Dialogs {
 public:
  std::deque<std::string> picks;
  void ShowMessage(const std::string&) override {}
  int MessageDlg(const std::string&) override { return ov::mrYes; }
  void ShowError(const std::string& text) override { std::fprintf(stderr, "error: %s\n", text.c_str()); }
  bool ExecuteOpenDialog(ov::OpenDialogState& state) override {
    if (picks.empty()) return false;
    state.FileName = picks.front();
    picks.pop_front();
    return true;
  }
};

// No editor is started for a picture.
class NoLaunch : public ov::Launcher {
 public:
  ov::LaunchResult ShellExecute(const std::string&, const std::string&) override { return {}; }
};
}  // namespace

int main(int argc, char* argv[]) {
  const bool atStart = argc == 3 && std::string(argv[1]) == "--start";
  if (argc != 2 && !atStart) {
    std::fprintf(stderr, "usage: %s [--start] OUTPUT.png\n", argv[0]);
    return 2;
  }
  const char* output = argv[argc - 1];
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ov::SetApplicationTitle(ov::kApplicationTitle);
  ov::SetApplicationHelpFile(ov::kHelpFile);
  ov::InstallFontSubstitutes();

  // A settings file of its own, with an editor recorded, so the real one is
  // neither read nor written.
  QTemporaryDir settingsDir;
  const QString settingsPath = settingsDir.filePath(QStringLiteral("Octaview.INI"));
  QFile settings(settingsPath);
  if (!settingsDir.isValid() || !settings.open(QIODevice::WriteOnly)) {
    std::fprintf(stderr, "cannot create a settings file in %s\n", qPrintable(QDir::tempPath()));
    return 1;
  }
  settings.write("[Options]\r\nEditor=NotePad.EXE\r\n");
  settings.close();

  NoHelp help;
  SampleUser user;
  NoLaunch noLaunch;
  TfrmOctaview::Services services;
  services.help = &help;
  services.dialogs = &user;
  services.launcher = &noLaunch;
  services.settingsPath = settingsPath.toStdString();
  TfrmOctaview window(services);
  window.show();
  window.activateWindow();
  QApplication::processEvents();

  if (!atStart) {
    // List the first 300 bytes of a 1536-byte sample, as a user would.
    const std::string sample = settingsDir.filePath(QStringLiteral("sample.bin")).toStdString();
    QFile data(QString::fromStdString(sample));
    if (!data.open(QIODevice::WriteOnly)) return 1;
    for (int i = 0; i < 1536; ++i) data.putChar(static_cast<char>(i * 37));
    data.close();
    user.picks = {sample, settingsDir.filePath(QStringLiteral("sample.txt")).toStdString()};
    window.findChild<QPushButton*>(QStringLiteral("cmdBrowse"))->click();
    window.findChild<QPushButton*>(QStringLiteral("cmdBrowseOut"))->click();
    window.findChild<QRadioButton*>(QStringLiteral("rbUser"))->click();
    window.findChild<QLineEdit*>(QStringLiteral("txtUser"))->setText(QStringLiteral("300"));
    window.findChild<QPushButton*>(QStringLiteral("cmdProcess"))->click();
    QApplication::processEvents();
  }

  const QPixmap picture = window.grab();
  if (!picture.save(QString::fromLocal8Bit(output), "PNG")) {
    std::fprintf(stderr, "cannot write %s\n", output);
    return 1;
  }
  return 0;
}
