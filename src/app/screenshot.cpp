// Renders the main window as it looks at start into a PNG, without a display:
//   octaview-screenshot docs/window.png
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPixmap>
#include <QTemporaryDir>

#include <cstdio>

#include "app/startup.h"
#include "ui/Octaview.h"
#include "ui/qt_platform.h"

namespace {
// The window's first showing asks for nothing when an editor is recorded;
// nothing else is looked up in a screenshot.
class NoHelp : public ov::HelpViewer {
 public:
  void WinHelp(const std::string&, int, int64_t) override {}
};
}  // namespace

int main(int argc, char* argv[]) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
    return 2;
  }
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
  TfrmOctaview::Services services;
  services.help = &help;
  services.settingsPath = settingsPath.toStdString();
  TfrmOctaview window(services);
  window.show();
  window.activateWindow();
  QApplication::processEvents();

  const QPixmap picture = window.grab();
  if (!picture.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
