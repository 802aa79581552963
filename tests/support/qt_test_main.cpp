// The Qt tests run on Qt's offscreen platform: no display needed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include "ui/common/desktop_services.h"

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt's file dialog keeps a history in the user's configuration folder;
  // the tests' dialogs keep theirs in a folder of their own.
  QTemporaryDir config;
  qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  ov::InstallFontSubstitutes();
  return RUN_ALL_TESTS();
}
