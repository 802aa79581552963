// The Notepad on the desktops people run, each set up by CTest as a run of
// its own (OCTAVIEW_DESKTOP_RUN) before the application starts: qt6ct with
// no fixed font set, whose "fixed" font is DejaVu Sans; a 1024x768 screen;
// the same at scale factors 1.5 and 2. The listing is in a fixed-pitch font
// and no window is larger than the screen's free area.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <string>

#include "ui/notepad/text_view.h"
#include "ui/notepad/notepad_fixture.h"
#include "ui/common/help_viewer.h"
#include "support/temp_dir.h"
#include "support/ui_doubles.h"
#include "ui/common/desktop_services.h"
#include "ui/help/help_window.h"
#include "ui/notepad/listing_font.h"
#include "ui/notepad/notepad.h"

namespace ov::test {
namespace {

struct DesktopRun {
  const char* name;
  bool qt6ct;
  const char* scale;       // QT_SCALE_FACTOR, or null
  QSize available;         // the screen's free area the run must give, in Qt's pixels
};

const DesktopRun kRuns[] = {
    {"qt6ct", true, nullptr, QSize(800, 800)},  // the offscreen platform's own screen
    {"small", false, nullptr, QSize(1024, 768)},
    {"scale15", false, "1.5", QSize(683, 512)},
    {"scale2", false, "2", QSize(512, 384)},
};

const DesktopRun* ThisRun() {
  const QByteArray name = qgetenv("OCTAVIEW_DESKTOP_RUN");
  // Listing the tests (CTest's discovery) is done without a run.
  for (const DesktopRun& run : kRuns)
    if (name.isEmpty() ? run.name == kRuns[0].name : name == run.name) return &run;
  return nullptr;
}

// A window and its frame wholly on the free area.
void ExpectOnScreen(QWidget* window, const char* what) {
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window)) << what;
  const QRect area = window->screen()->availableGeometry();
  const QRect frame = window->frameGeometry();
  EXPECT_TRUE(area.contains(frame)) << what << ": frame " << frame.x() << "," << frame.y() << " " << frame.width()
                                    << "x" << frame.height() << " on " << area.width() << "x" << area.height();
}

class DesktopTest : public NotepadWindowTest {
 protected:
  void SetUp() override {
    run_ = ThisRun();
    ASSERT_NE(run_, nullptr) << "unknown OCTAVIEW_DESKTOP_RUN";
    // Each run's setting must be in force, or it proves nothing.
    QScreen* screen = QApplication::primaryScreen();
    const QSize available = screen->availableGeometry().size();
    ASSERT_LE(std::abs(available.width() - run_->available.width()), 1) << available.width();
    ASSERT_LE(std::abs(available.height() - run_->available.height()), 1) << available.height();
    if (run_->qt6ct) {
      ASSERT_FALSE(QFontInfo(QFontDatabase::systemFont(QFontDatabase::FixedFont)).fixedPitch())
          << "qt6ct's fixed font is fixed-pitch here: "
          << QFontInfo(QFontDatabase::systemFont(QFontDatabase::FixedFont)).family().toStdString();
    }
    SetApplicationTitle("Octaview Notepad");
  }

  std::unique_ptr<NotepadWindow> OpenNotepad() {
    auto window = OpenWindow(Write("listing.txt", ListingOf(Counting(200))));
    window->show();
    return window;
  }

  const DesktopRun* run_ = nullptr;
};

TEST_F(DesktopTest, TheListingIsInAFixedPitchFont) {
  const auto window = OpenNotepad();
  const QFont font = window->Editor()->font();
  EXPECT_TRUE(QFontInfo(font).fixedPitch()) << QFontInfo(font).family().toStdString();
  // Every column as wide as the next: a RAW row and a HEX row line up.
  const QFontMetricsF metrics(font);
  EXPECT_DOUBLE_EQ(metrics.horizontalAdvance(QStringLiteral("iiiiii")), metrics.horizontalAdvance(QStringLiteral("MMMMMM")));
  // The desktop's size is kept.
  const QFont desktop = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  if (desktop.pointSizeF() > 0) {
    EXPECT_DOUBLE_EQ(font.pointSizeF(), desktop.pointSizeF());
  }
}

// A proportional font handed in is replaced by an installed monospace one;
// a fixed-pitch one is kept as it is.
TEST_F(DesktopTest, FixedPitchFromKeepsAFixedFontAndReplacesAProportionalOne) {
  QFont sans(QStringLiteral("DejaVu Sans"));
  sans.setPointSize(13);
  ASSERT_FALSE(QFontInfo(sans).fixedPitch());
  const QFont fixed = FixedPitchFrom(sans);
  EXPECT_TRUE(QFontInfo(fixed).fixedPitch()) << QFontInfo(fixed).family().toStdString();
  EXPECT_EQ(fixed.pointSize(), 13);
  QFont mono(QStringLiteral("Liberation Mono"));
  mono.setPointSize(11);
  ASSERT_TRUE(QFontInfo(mono).fixedPitch());
  EXPECT_EQ(FixedPitchFrom(mono), mono);
}

TEST_F(DesktopTest, TheNotepadFitsTheScreen) {
  const auto window = OpenNotepad();
  ExpectOnScreen(window.get(), "Notepad");
  // As wide as the screen allows, up to its designed width.
  EXPECT_GE(window->frameGeometry().width(), std::min(1180, run_->available.width() - 16));
}

TEST_F(DesktopTest, TheMainWindowAndHelpFitTheScreen) {
  HelpWindow help;
  help.WinHelp("D:\\NonWork\\Octaview\\OCTAVIEW.HLP", HelpViewer::HELP_FINDER, 0);
  ExpectOnScreen(&help, "help");

  EventLog log;
  ScriptedDialogs dialogs(log);
  RecordingLauncher launcher(log);
  RecordingHelp recorded(log);
  WriteFile(dir_ / "main.INI", "[Options]\r\nEditor=/opt/tools/editor\r\n");
  TfrmOctaview::Services services;
  services.dialogs = &dialogs;
  services.launcher = &launcher;
  services.help = &recorded;
  services.settingsPath = dir_ / "main.INI";
  TfrmOctaview main(services);
  main.show();
  ExpectOnScreen(&main, "main window");
}

}  // namespace
}  // namespace ov::test

int main(int argc, char** argv) {
  const ov::test::DesktopRun* run = ov::test::ThisRun();
  if (run == nullptr) {
    std::fprintf(stderr, "OCTAVIEW_DESKTOP_RUN is none of qt6ct, small, scale15, scale2\n");
    return 2;
  }
  // Qt's file dialog and qt6ct read the user's configuration folder: a fresh one.
  QTemporaryDir config;
  qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
  if (run->qt6ct) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_QPA_PLATFORMTHEME", "qt6ct");
    if (!QDir(config.path()).mkdir(QStringLiteral("qt6ct")) ||
        !QFile::copy(QStringLiteral(OCTAVIEW_QT6CT_DARK_CONF), config.filePath(QStringLiteral("qt6ct/qt6ct.conf")))) {
      std::fprintf(stderr, "cannot set up qt6ct in %s\n", qPrintable(config.path()));
      return 1;
    }
  } else {
    // The offscreen platform's screen as the run wants it.
    QFile screens(config.filePath(QStringLiteral("screens.json")));
    if (!screens.open(QIODevice::WriteOnly) ||
        screens.write(R"({"screens": [{"name": "small", "x": 0, "y": 0, "width": 1024, "height": 768,)"
                      R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})") < 0) {
      std::fprintf(stderr, "cannot write %s\n", qPrintable(screens.fileName()));
      return 1;
    }
    screens.close();
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screens.fileName().toLocal8Bit());
    if (run->scale != nullptr) qputenv("QT_SCALE_FACTOR", run->scale);
  }
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
