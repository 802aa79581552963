// Another program holds the settings folder's lock (a window stopped with
// Ctrl+Z in the middle of a save, a stuck network file system): each save
// gives up after its short wait with the error box, and the window goes on.
#include <QLabel>
#include <QPushButton>
#include <QWindow>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/ui_doubles.h"
#include "platform/fileio.h"
#include "settings/inifile.h"
#include "support/lock_holder.h"

namespace ov::test {
namespace {

const char kTitle[] = "Locate Editor for displaying results...";

// A step that still blocks after 30 s ends the test process with a message,
// so a hang fails the test instead of holding up the run.
class HangGuard {
 public:
  HangGuard() {
    struct sigaction act = {};
    act.sa_handler = [](int) {
      static const char kSay[] = "\na step was still blocked after 30 s\n";
      (void)!::write(STDERR_FILENO, kSay, sizeof kSay - 1);
      ::_exit(1);
    };
    ::sigaction(SIGALRM, &act, &old_);
    ::alarm(30);
  }
  ~HangGuard() {
    ::alarm(0);
    ::sigaction(SIGALRM, &old_, nullptr);
  }
  HangGuard(const HangGuard&) = delete;
  HangGuard& operator=(const HangGuard&) = delete;

 private:
  struct sigaction old_ = {};
};

class HeldLockTest : public WindowTest {
 protected:
  std::string Unwritable() const { return "error: Unable to write to " + SettingsPath() + "."; }
  std::string Recorded(const char* section, const char* key) const {
    return TIniFile(SettingsPath()).ReadString(section, key, "<none>");
  }
};

TEST_F(HeldLockTest, FirstStartCancelEndsWithTheErrorBoxAndTheWindowOpens) {
  FolderLockHolder holder(dir.Path());
  ASSERT_TRUE(holder.Holding());
  dialogs.openScripts = {CancelDialog()};
  {
    HangGuard guard;
    Open();  // Cancel records the proposal: that save cannot get the lock
  }
  EXPECT_EQ(log.entries, (std::vector<std::string>{std::string("open: ") + kTitle, Unwritable()}));
  EXPECT_EQ(State().EditorFileName(), "NotePad.EXE");  // used for the rest of the run
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(window->windowHandle()->isExposed());
  struct stat st;
  EXPECT_NE(::stat(SettingsPath().c_str(), &st), 0) << "a settings file was written";

  // The window still answers, and records a choice once the lock is free.
  holder.Release();
  log.entries.clear();
  dialogs.openScripts = {ChooseFile("/opt/tools/ed")};
  {
    HangGuard guard;
    Find<QAction>("mnuSetEditor")->trigger();
  }
  EXPECT_EQ(log.entries, std::vector<std::string>{std::string("open: ") + kTitle});
  EXPECT_EQ(Recorded("Options", "Editor"), "/opt/tools/ed");
}

TEST_F(HeldLockTest, SetEditorAndProcessEndWithTheErrorBoxThenWorkOnceTheLockIsFree) {
  OpenWithEditor("/opt/tools/ed");
  const std::string settingsBefore = ReadFile(SettingsPath());
  const std::string input = dir / "input.bin";
  const std::string output = dir / "listing.txt";
  WriteFile(input, std::string(100, 'x'));
  dialogs.openScripts = {ChooseFile(input), ChooseFile(output)};
  Find<QPushButton>("cmdBrowse")->click();
  Find<QPushButton>("cmdBrowseOut")->click();  // neither choice saves anything
  log.entries.clear();

  FolderLockHolder holder(dir.Path());
  ASSERT_TRUE(holder.Holding());

  // Set Editor: the choice holds for this run, the file keeps the old one.
  dialogs.openScripts = {ChooseFile("/opt/tools/new")};
  {
    HangGuard guard;
    Find<QAction>("mnuSetEditor")->trigger();
  }
  EXPECT_EQ(log.entries, (std::vector<std::string>{std::string("open: ") + kTitle, Unwritable()}));
  EXPECT_EQ(State().EditorFileName(), "/opt/tools/new");

  // Process stops at its first save: no listing, no editor.
  log.entries.clear();
  {
    HangGuard guard;
    QTest::mouseClick(Find("cmdProcess"), Qt::LeftButton);
  }
  EXPECT_EQ(log.entries, std::vector<std::string>{Unwritable()});
  EXPECT_FALSE(FileExists(output));
  EXPECT_EQ(ReadFile(SettingsPath()), settingsBefore);
  EXPECT_TRUE(window->isVisible());

  // The lock freed, the same command goes through.
  holder.Release();
  log.entries.clear();
  {
    HangGuard guard;
    QTest::mouseClick(Find("cmdProcess"), Qt::LeftButton);
  }
  EXPECT_EQ(log.entries, (std::vector<std::string>{
                             "message: Done.\r\nWill now open with specified Editor....",
                             "launch: /opt/tools/new|" + output}));
  EXPECT_NE(ReadFile(output).find("Size : 100 of 100 Bytes\r\n"), std::string::npos);
  EXPECT_EQ(Recorded("Files", "Input"), input);
  EXPECT_EQ(Recorded("Files", "Output"), output);
}

// A run that gave up must not leave the last run's "Complete" on show, or a
// user would take the old listing for a new one.
TEST_F(HeldLockTest, ProcessThatCannotSaveTheSettingsLeavesNoCompleteInTheStatusBar) {
  OpenWithEditor("/opt/tools/ed");
  const std::string input = dir / "input.bin";
  const std::string output = dir / "listing.txt";
  WriteFile(input, std::string(100, 'x'));
  dialogs.openScripts = {ChooseFile(input), ChooseFile(output)};
  Find<QPushButton>("cmdBrowse")->click();
  Find<QPushButton>("cmdBrowseOut")->click();
  QTest::mouseClick(Find("cmdProcess"), Qt::LeftButton);
  ASSERT_EQ(Find<QLabel>("ssbPanel0")->text(), QStringLiteral("Complete"));

  FolderLockHolder holder(dir.Path());
  ASSERT_TRUE(holder.Holding());
  log.entries.clear();
  {
    HangGuard guard;
    QTest::mouseClick(Find("cmdProcess"), Qt::LeftButton);
  }
  EXPECT_EQ(log.entries, std::vector<std::string>{Unwritable()});
  EXPECT_EQ(Find<QLabel>("ssbPanel0")->text().toStdString(), "");
}

}  // namespace
}  // namespace ov::test
