// The program's run: title, help file, the window's place, the editor check
// before it is seen, the close, the help viewer's close, the exit code.
#include <QTimer>
#include <QWindow>

#include "app/startup.h"
#include "support/ui_doubles.h"

namespace ov::test {
namespace {

TEST(Startup, RunsTheWindowAndClosesTheHelpViewerAtShutDown) {
  TempDir dir;  // no settings file: the editor check asks
  EventLog log;
  ScriptedDialogs dialogs(log);
  RecordingLauncher launcher(log);
  RecordingHelp help(log);
  dialogs.openScripts = {CancelDialog()};
  // The two "Confirm Close?" questions are answered No, then Yes, so the first close must leave
  // the window open and the second ends the run.
  dialogs.answers = {mrNo, mrYes};

  TfrmOctaview* window = nullptr;
  bool visibleDuringCheck = true;
  // Runs when the editor-locate dialog opens, before the event loop shows anything; it finds the
  // window among the top-level widgets and records its visibility.
  dialogs.onOpen = [&] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* found = qobject_cast<TfrmOctaview*>(w)) window = found;
    ASSERT_NE(window, nullptr);
    // A window with no native handle yet counts as not visible.
    visibleDuringCheck = window->windowHandle() != nullptr && window->windowHandle()->isVisible();
  };
  QPoint place;
  QSize client;
  bool stillOpenAfterNo = false;
  // A zero timeout fires only once RunOctaview's event loop is running, after the editor check.
  QTimer::singleShot(0, [&] {
    ASSERT_NE(window, nullptr);
    place = window->pos();
    client = window->centralWidget()->size();
    log.Add("title: " + ApplicationTitle());
    window->close();  // No: runs on
    stillOpenAfterNo = window->isVisible();
    window->close();  // Yes: the end
  });

  TfrmOctaview::Services services;
  services.dialogs = &dialogs;
  services.launcher = &launcher;
  services.settingsPath = dir / "Octaview.INI";
  auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  const int code = RunOctaview(*app, help, services);

  EXPECT_EQ(code, 0);
  EXPECT_FALSE(visibleDuringCheck);
  EXPECT_TRUE(stillOpenAfterNo);
  EXPECT_EQ(place, QPoint(192, 138));
  EXPECT_EQ(client, QSize(422, 230));
  EXPECT_EQ(ApplicationHelpFile(), "D:\\NonWork\\Octaview\\OCTAVIEW.HLP");
  // The help viewer's close is logged after both questions, at shutdown.
  EXPECT_EQ(log.entries, (std::vector<std::string>{
                             "open: Locate Editor for displaying results...",
                             "title: Octaview File reader",
                             "question: Confirm Close?",
                             "question: Confirm Close?",
                             "help: D:\\NonWork\\Octaview\\OCTAVIEW.HLP|2|0",
                         }));
  // With the locate dialog cancelled, NotePad.EXE is saved as the editor, with CRLF line ends.
  EXPECT_EQ(ReadFile(dir / "Octaview.INI"), "[Options]\r\nEditor=NotePad.EXE\r\n");
}

}  // namespace
}  // namespace ov::test
