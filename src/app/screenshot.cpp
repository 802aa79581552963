// Renders the main window into a PNG without a display, as it looks after
// listing a sample photo.jpg into Output.txt (or at start, with --start), or
// over it the About box (--about) or the help window at its first topic
// (--help-window):
//   octaview-screenshot [--start|--about|--help-window] [--folder DIR] docs/window.png
// --help (-h) prints that usage and writes nothing.
// The two files go into DIR (created if need be), whose name the picture
// shows: a folder such as /home/user/Documents, not a temporary one. Without
// --folder they go into a temporary folder.
// Qt's own options pick the look: -style Adwaita, or the desktop's settings
// through QT_QPA_PLATFORMTHEME (qt6ct, for example).
#include <QApplication>
#include <QEventLoop>
#include <QHelpContentModel>
#include <QHelpEngine>
#include <QPushButton>
#include <QRadioButton>
#include <QLineEdit>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <deque>
#include <string>

#include "app/startup.h"
#include "ui/main_window/Octaview.h"
#include "ui/about/TavrixAbout.h"
#include "ui/common/desktop_services.h"
#include "ui/help/help_window.h"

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
  ov::LaunchResult ShellExecute(const std::string&, const std::vector<std::string>&) override { return {}; }
};

// The help window builds its contents in QtHelp's threads: the picture waits
// for them, or for a few seconds at most.
void WaitForHelpContents(ov::HelpWindow& help) {
  QEventLoop loop;
  QTimer::singleShot(5000, &loop, &QEventLoop::quit);
  if (QHelpEngine* engine = help.HelpEngine())
    QObject::connect(engine->contentModel(), &QHelpContentModel::contentsCreated, &loop,
                     [&loop] { QTimer::singleShot(200, &loop, &QEventLoop::quit); });
  loop.exec();
}

bool Save(const QPixmap& picture, const char* output) {
  if (picture.save(QString::fromLocal8Bit(output), "PNG")) return true;
  std::fprintf(stderr, "cannot write %s\n", output);
  return false;
}
}  // namespace

int main(int argc, char* argv[]) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt takes its own options (-style) out of the arguments.
  QApplication app(argc, argv);
  const char kUsage[] = "usage: %s [--start|--about|--help-window] [--folder DIR] OUTPUT.png\n";
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == "--help" || std::string(argv[i]) == "-h") {
      std::printf(kUsage, argv[0]);
      std::printf("Renders the main window offscreen into OUTPUT.png, as it looks after a\n"
                  "listing of a sample photo.jpg in DIR (a temporary folder without --folder):\n"
                  "  --start        the window as it opens instead\n"
                  "  --about        the About box over it\n"
                  "  --help-window  the help window at its first topic over it\n");
      return 0;
    }
  }
  std::string mode;
  QString folder;
  int at = 1;
  for (; at < argc - 1; ++at) {
    const std::string arg = argv[at];
    if (mode.empty() && (arg == "--start" || arg == "--about" || arg == "--help-window")) {
      mode = arg;
    } else if (arg == "--folder" && at + 1 < argc - 1) {
      folder = QString::fromLocal8Bit(argv[++at]);
    } else {
      break;
    }
  }
  if (at != argc - 1) {
    std::fprintf(stderr, kUsage, argv[0]);
    return 2;
  }
  const bool atStart = mode == "--start";
  const char* output = argv[argc - 1];
  ov::SetApplicationTitle(ov::kApplicationTitle);
  ov::SetApplicationHelpFile(ov::kHelpFile);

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
    // List the first 300 bytes of a photo, as a user would: a JPEG's
    // opening bytes, then stand-in data up to its size.
    const QDir dir(folder.isEmpty() ? settingsDir.path() : folder);
    if (!dir.mkpath(QStringLiteral("."))) {
      std::fprintf(stderr, "cannot create %s\n", qPrintable(dir.path()));
      return 1;
    }
    const std::string sample = dir.absoluteFilePath(QStringLiteral("photo.jpg")).toStdString();
    QFile data(QString::fromStdString(sample));
    if (!data.open(QIODevice::WriteOnly)) return 1;
    data.write(QByteArray::fromHex("ffd8ffe000104a46494600010101004800480000ffdb0043"));
    for (int i = static_cast<int>(data.size()); i < 48213; ++i) data.putChar(static_cast<char>(i * 37 + i / 97));
    data.close();
    user.picks = {sample, dir.absoluteFilePath(QStringLiteral("Output.txt")).toStdString()};
    window.findChild<QPushButton*>(QStringLiteral("cmdBrowse"))->click();
    window.findChild<QPushButton*>(QStringLiteral("cmdBrowseOut"))->click();
    window.findChild<QRadioButton*>(QStringLiteral("rbUser"))->click();
    window.findChild<QLineEdit*>(QStringLiteral("txtUser"))->setText(QStringLiteral("300"));
    window.findChild<QPushButton*>(QStringLiteral("cmdProcess"))->click();
    QApplication::processEvents();
  }

  if (mode == "--about") {
    TTavrixAboutForm box(&window, noLaunch, &user);
    box.show();
    QApplication::processEvents();
    return Save(box.grab(), output) ? 0 : 1;
  }
  if (mode == "--help-window") {
    ov::HelpWindow viewer;
    viewer.WinHelp(ov::kHelpFile, ov::HelpViewer::HELP_CONTEXT, 10);
    WaitForHelpContents(viewer);
    return Save(viewer.grab(), output) ? 0 : 1;
  }
  return Save(window.grab(), output) ? 0 : 1;
}
