// The Notepad and the file on disk: a change made by someone else is never
// overwritten unasked, a watched file that changes is read again or
// reported, a second start on the same file reaches the window that shows
// it, and a file that cannot be opened is named.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QFileInfo>
#include <QProcess>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "ui/notepad/notepad_fixture.h"
#include "platform/errors.h"
#include "support/socket_file.h"
#include "support/file_changes.h"
#include "support/print_positions.h"
#include "support/temp_dir.h"
#include "ui/notepad/disk_bar.h"
#include "ui/notepad/disk_guard.h"
#include "ui/notepad/text_view.h"
#include "document/text_document.h"
#include "ui/notepad/notepad.h"
#include "ui/notepad/single_instance.h"

namespace ov {
namespace {

using test::Finish;

// Long enough for inotify and the settling of a burst on a loaded machine;
// each wait ends as soon as what it waits for is there.
constexpr int kWaitMs = 20000;

// The text as the editor shows it: lines, without their CR.
std::string Lines(std::string text) {
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  return text;
}

class DiskGuardTest : public test::NotepadWindowTest {
 protected:
  static std::string Shown(const NotepadWindow& window) {
    return Lines(window.Document().Bytes(Offset(0), window.Document().Size()));
  }
  static DiskBar* Bar(const NotepadWindow& window) { return window.findChild<DiskBar*>(); }
  static void Type(NotepadWindow& window, const QString& text) {
    window.Editor()->SetCursorOffset(window.Document().End());
    ASSERT_TRUE(window.Editor()->InsertText(text));
  }
};

// What another program does to the file between the Notepad's open and its
// Save. A file this small is held whole from the first edit, so the text
// shown is intact after a write in place too and Overwrite is offered; a
// larger one still reads the file (see the test after).
struct Change {
  const char* name;
  void (*apply)(const std::string& path, const std::string& folder);
  bool inPlace;
};

const Change kChanges[] = {
    {"append", [](const std::string& path, const std::string&) { test::AppendTo(path, "line 2\n"); }, true},
    {"rewrite in place, same size",
     [](const std::string& path, const std::string&) { test::RewriteStartInPlace(path, "ONE"); }, true},
    {"mv new f",
     [](const std::string& path, const std::string& folder) { test::ReplaceByRename(path, folder, "another\n"); },
     false},
};

const std::string kReplacedQuestion =
    " has been replaced by another file on disk since the Notepad last read or saved it.\r\n"
    "Overwrite it with this text, reload it from disk (the changes made here are lost), or cancel?";
const std::string kChangedQuestion =
    " has changed on disk since the Notepad last read or saved it.\r\n"
    "Overwrite it with this text, reload it from disk (the changes made here are lost), or cancel?";
const std::string kWrittenQuestion =
    " has been written to on disk by another program since the Notepad read it.\r\n"
    "The text not edited here is read from that file, so writing over it would mix the other program's "
    "bytes with these changes. Reload it from disk (the changes made here are lost), save this text under "
    "another name (its unedited parts as the file holds them now), or cancel?";

// Each change, each answer: the question comes before any byte is written,
// and the file holds the other program's bytes until the user says to
// overwrite them.
TEST_F(DiskGuardTest, ASaveAfterAChangeOnDiskAsksAndWritesNothingUntilAnswered) {
  enum Answer { kOverwrite, kReload, kCancel };
  const struct {
    const char* name;
    Answer answer;
  } answers[] = {{"Overwrite", kOverwrite}, {"Reload", kReload}, {"Cancel", kCancel}};
  for (const Change& change : kChanges) {
    for (const auto& answer : answers) {
      SCOPED_TRACE(std::string(change.name) + ", " + answer.name);
      const std::string path = Write("note.txt", "one\n");
      const auto window = OpenWindow(path);
      Type(*window, QStringLiteral("X"));
      change.apply(path, dir_.Path());
      const std::string theirs = test::ReadFile(path);
      ASSERT_NE(theirs, "one\n");

      dialogs_.choices.clear();
      dialogs_.buttons.clear();
      std::string onDiskWhileAsked;
      dialogs_.onChoice = [&] { onDiskWhileAsked = test::ReadFile(path); };
      // The button's index; Escape and the close box give Cancel's.
      const std::vector<std::string> buttons = {"&Overwrite", "&Reload", "Cancel"};
      const char* pressed = answer.answer == kOverwrite ? "&Overwrite" : answer.answer == kReload ? "&Reload" : "Cancel";
      dialogs_.choice = static_cast<int>(std::find(buttons.begin(), buttons.end(), pressed) - buttons.begin());
      const bool saved = Finish(*window, [&] { window->Save(); });

      ASSERT_EQ(dialogs_.choices.size(), 1u);
      EXPECT_EQ(dialogs_.choices[0], path + (change.inPlace ? kChangedQuestion : kReplacedQuestion));
      EXPECT_EQ(dialogs_.buttons[0], buttons);
      EXPECT_EQ(onDiskWhileAsked, theirs);
      EXPECT_EQ(saved, answer.answer == kOverwrite);
      switch (answer.answer) {
        case kOverwrite:
          EXPECT_EQ(test::ReadFile(path), "one\nX");
          EXPECT_FALSE(window->IsModified());
          break;
        case kReload:
          EXPECT_EQ(test::ReadFile(path), theirs);
          EXPECT_EQ(Shown(*window), theirs);
          EXPECT_FALSE(window->IsModified());
          break;
        case kCancel:
          EXPECT_EQ(test::ReadFile(path), theirs);
          EXPECT_EQ(Shown(*window), "one\nX");
          EXPECT_TRUE(window->IsModified());
      }
      // Once written or read again, the next Save asks nothing.
      if (answer.answer != kCancel) {
        Type(*window, QStringLiteral("Y"));
        EXPECT_TRUE(Finish(*window, [&] { window->Save(); }));
        EXPECT_EQ(dialogs_.choices.size(), 1u);
      }
      EXPECT_TRUE(dialogs_.errors.empty());
      std::remove(path.c_str());
    }
  }
}

// Another program cuts the file after the first edit: the text, held whole,
// loses nothing, and Overwrite writes all of it.
TEST_F(DiskGuardTest, AFileCutAfterTheFirstEditLosesNothing) {
  const std::string path = Write("note.txt", "one\ntwo\nthree\n");
  const auto window = OpenWindow(path);
  Type(*window, QStringLiteral("four\n"));
  ASSERT_EQ(::truncate(path.c_str(), 4), 0);
  EXPECT_EQ(Shown(*window), "one\ntwo\nthree\nfour\n");
  dialogs_.choice = 0;  // Overwrite
  EXPECT_TRUE(Finish(*window, [&] { window->Save(); }));
  ASSERT_EQ(dialogs_.choices.size(), 1u);
  EXPECT_EQ(dialogs_.choices[0], path + kChangedQuestion);
  EXPECT_EQ(test::ReadFile(path), "one\ntwo\nthree\nfour\n");
  EXPECT_TRUE(dialogs_.errors.empty());
}

// A file larger than 64 MiB is not held whole: after a write in place its
// unedited text reads as the file holds it now, so Overwrite is not offered.
TEST_F(DiskGuardTest, ALargeFileWrittenInPlaceOffersNoOverwrite) {
  const std::string path = dir_ / "large.txt";
  test::WriteFile(path, "");
  ASSERT_EQ(::truncate(path.c_str(), (int64_t{64} << 20) + 1), 0);
  const auto window = OpenWindow(path);
  Type(*window, QStringLiteral("X"));
  test::AppendTo(path, "line 2\n");
  dialogs_.choice = 2;  // Cancel
  EXPECT_FALSE(Finish(*window, [&] { window->Save(); }));
  ASSERT_EQ(dialogs_.choices.size(), 1u);
  EXPECT_EQ(dialogs_.choices[0], path + kWrittenQuestion);
  EXPECT_EQ(dialogs_.buttons[0], (std::vector<std::string>{"&Reload", "Save &As...", "Cancel"}));
  EXPECT_TRUE(window->IsModified());
}

TEST_F(DiskGuardTest, AFileDeletedSinceItWasReadIsWrittenAgainUnasked) {
  const std::string path = Write("note.txt", "one\n");
  const auto window = OpenWindow(path);
  ASSERT_EQ(std::remove(path.c_str()), 0);
  // The bar says so while the window stays as it was.
  ASSERT_TRUE(QTest::qWaitFor([&] { return Bar(*window)->isVisibleTo(window.get()); }, kWaitMs));
  EXPECT_EQ(Bar(*window)->Text().toStdString(), "note.txt has been deleted from disk. Save writes it again.");
  EXPECT_FALSE(Bar(*window)->findChild<QPushButton*>(QStringLiteral("cmdReload"))->isVisibleTo(window.get()));
  EXPECT_EQ(Shown(*window), "one\n");

  EXPECT_TRUE(Finish(*window, [&] { window->Save(); }));
  EXPECT_TRUE(dialogs_.choices.empty());
  EXPECT_EQ(test::ReadFile(path), "one\n");
  EXPECT_FALSE(Bar(*window)->isVisibleTo(window.get()));
}

// A log being appended to: the window follows it, the cursor on its byte.
// A replace (mv new f) moves the watch to the new file, whose own appends
// are followed too.
TEST_F(DiskGuardTest, AnUnmodifiedWindowFollowsItsFileKeepingTheCursorsByte) {
  const std::string listing = test::ListingOf(test::Counting(120));
  const std::string path = Write("listing.txt", listing);
  const auto window = OpenWindow(path);
  ASSERT_TRUE(window->GoToByte(53));
  const LineNumber line = window->Editor()->CursorLine();

  test::AppendTo(path, "more\r\n");
  ASSERT_TRUE(QTest::qWaitFor([&] { return Shown(*window) == Lines(listing + "more\r\n"); }, kWaitMs)) << Shown(*window);
  EXPECT_EQ(window->CellStatus().toStdString(), "Byte 53: decimal 52, hex 34");
  EXPECT_EQ(window->Editor()->CursorLine(), line);
  EXPECT_FALSE(window->IsModified());
  EXPECT_FALSE(Bar(*window)->isVisibleTo(window.get()));

  const std::string other = test::ListingOf(test::Counting(60));
  test::WriteFile(dir_ / "new", other);
  ASSERT_EQ(std::rename((dir_ / "new").c_str(), path.c_str()), 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Shown(*window) == Lines(other); }, kWaitMs)) << Shown(*window);
  EXPECT_EQ(window->CellStatus().toStdString(), "Byte 53: decimal 52, hex 34");
  test::AppendTo(path, "after the replace\r\n");
  ASSERT_TRUE(QTest::qWaitFor([&] { return Shown(*window) == Lines(other + "after the replace\r\n"); }, kWaitMs))
      << Shown(*window);
  EXPECT_TRUE(dialogs_.errors.empty());
}

// A log read far down: the reload after an append leaves the view where it
// was, not at the first line with the cursor off screen.
TEST_F(DiskGuardTest, AReloadAfterAnAppendKeepsTheTopLineAndTheCursor) {
  std::string log;
  for (int i = 1; i <= 3000; ++i) log += "line " + std::to_string(i) + "\n";
  const std::string path = Write("log.txt", log);
  const auto window = OpenWindow(path);
  window->resize(800, 600);
  window->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  ASSERT_TRUE(window->GoToLine(1500));
  window->Editor()->CenterCursor();
  const LineNumber top = window->Editor()->TopLine();
  const LineNumber line = window->Editor()->CursorLine();
  ASSERT_GT(top.Get(), 1000);

  test::AppendTo(path, "line 3001\n");
  ASSERT_TRUE(QTest::qWaitFor([&] { return Shown(*window) == log + "line 3001\n"; }, kWaitMs));
  EXPECT_EQ(window->Editor()->TopLine(), top);
  EXPECT_EQ(window->Editor()->CursorLine(), line);
  EXPECT_TRUE(dialogs_.errors.empty());
}

// A window with changes of its own is never read over: the bar offers the
// choice, and the user's text stays until Reload is pressed.
TEST_F(DiskGuardTest, AModifiedWindowShowsTheBarAndKeepsItsText) {
  const std::string path = Write("note.txt", "one\n");
  const auto window = OpenWindow(path);
  window->show();
  Type(*window, QStringLiteral("mine"));
  DiskBar* bar = Bar(*window);

  test::AppendTo(path, "theirs\n");
  ASSERT_TRUE(QTest::qWaitFor([&] { return bar->isVisible(); }, kWaitMs));
  EXPECT_EQ(bar->Text().toStdString(), "note.txt has changed on disk.");
  EXPECT_EQ(QAccessible::queryAccessibleInterface(bar)->text(QAccessible::Name).toStdString(),
            "note.txt has changed on disk.");
  EXPECT_EQ(Shown(*window), "one\nmine");

  // Keep Mine: the bar goes, the text stays, and Save still asks.
  bar->findChild<QPushButton*>(QStringLiteral("cmdKeep"))->click();
  EXPECT_FALSE(bar->isVisible());
  EXPECT_EQ(Shown(*window), "one\nmine");
  dialogs_.choice = 2;
  EXPECT_FALSE(Finish(*window, [&] { window->Save(); }));
  EXPECT_EQ(dialogs_.choices.size(), 1u);
  EXPECT_EQ(test::ReadFile(path), "one\ntheirs\n");

  // A further change brings the bar back; Reload reads the file.
  test::AppendTo(path, "again\n");
  ASSERT_TRUE(QTest::qWaitFor([&] { return bar->isVisible(); }, kWaitMs));
  bar->findChild<QPushButton*>(QStringLiteral("cmdReload"))->click();
  EXPECT_FALSE(bar->isVisible());
  EXPECT_EQ(Shown(*window), "one\ntheirs\nagain\n");
  EXPECT_FALSE(window->IsModified());
}

// ---- One window per file ------------------------------------------------------------------

// A runtime folder of the test's own, as the desktop makes one: the user's
// alone.
class SingleInstanceTest : public DiskGuardTest {
 protected:
  void SetUp() override {
    const std::string run = dir_ / "run";
    ASSERT_EQ(::mkdir(run.c_str(), 0700), 0);
    saved_ = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(run));
  }
  void TearDown() override { qputenv("XDG_RUNTIME_DIR", saved_); }

  // HandOver from another thread, as a second process would, while this
  // one's event loop answers.
  static bool HandOverFromAnotherThread(const std::string& path) {
    std::atomic<bool> done{false};
    bool handed = false;
    std::thread second([&] {
      NotepadInstance later(path);
      handed = later.HandOver();
      done = true;
    });
    const bool ended = QTest::qWaitFor([&] { return done.load(); }, kWaitMs);
    second.join();
    EXPECT_TRUE(ended);
    return handed;
  }

  QByteArray saved_;
};

TEST_F(SingleInstanceTest, ASecondStartRaisesAndReloadsTheOpenWindow) {
  const std::string path = Write("listing.txt", "one\n");
  NotepadInstance first(path);
  ASSERT_FALSE(first.HandOver());
  const auto window = OpenWindow(path);
  window->show();
  first.Listen([&] { return window->RaiseAndReload(); });
  ASSERT_TRUE(first.Listening());

  // Written in place with the window looking away: the second start's
  // reload is what brings it in.
  test::WriteFile(path, "two\n");
  // The same file by another name: a link to it.
  ASSERT_EQ(::symlink(path.c_str(), (dir_ / "link").c_str()), 0);
  EXPECT_TRUE(HandOverFromAnotherThread(dir_ / "link"));
  EXPECT_EQ(Shown(*window), "two\n");

  // Another file is not this window's: that start becomes its own.
  EXPECT_FALSE(HandOverFromAnotherThread(Write("other.txt", "x")));
}

TEST_F(SingleInstanceTest, ASocketLeftByANotepadThatDiedIsTakenOver) {
  const std::string path = Write("listing.txt", "one\n");
  const QString socket = NotepadSocketPath(path);
  EXPECT_EQ(QFileInfo(socket).absolutePath().toStdString(), dir_ / "run");
  ASSERT_TRUE(test::MakeSocketFile(socket.toStdString()));
  NotepadInstance first(path);
  EXPECT_FALSE(first.HandOver());
  first.Listen([] { return false; });
  EXPECT_TRUE(first.Listening());
  // A Notepad that does not take the file (it failed to show it) leaves
  // the later start to open a window of its own.
  EXPECT_FALSE(HandOverFromAnotherThread(path));
}

// The real program: a second `octaview --notepad FILE` ends at once with
// exit code 0, and the first keeps running.
TEST_F(SingleInstanceTest, TheProgramsSecondStartEndsAfterReachingTheFirst) {
  const std::string path = Write("listing.txt", "one\n");
  const QStringList arguments = {QStringLiteral("--notepad"), QString::fromStdString(path)};
  QProcess first;
  first.start(QStringLiteral(OCTAVIEW), arguments);
  ASSERT_TRUE(first.waitForStarted());
  // The first listens once its window shows the file.
  ASSERT_TRUE(QTest::qWaitFor([&] { return QFileInfo::exists(NotepadSocketPath(path)); }, kWaitMs));
  QProcess second;
  second.start(QStringLiteral(OCTAVIEW), arguments);
  EXPECT_TRUE(second.waitForFinished(kWaitMs));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
  EXPECT_EQ(first.state(), QProcess::Running);
  first.terminate();
  EXPECT_TRUE(first.waitForFinished(kWaitMs));
}

// ---- Messages -------------------------------------------------------------------------------

TEST_F(DiskGuardTest, AFileThatCannotBeOpenedIsNamed) {
  const std::string missing = dir_ / "missing.txt";
  const struct {
    std::string path;
    std::string message;
  } cases[] = {
      {dir_.Path(), dir_.Path() + " is a folder, not a file."},
      {missing, missing + ": File not found."},
      {dir_ / "no folder/x.txt", dir_ / "no folder/x.txt: Invalid filename."},
      {dir_ / "tab\there", dir_ / "tab\\there: File not found."},
  };
  for (const auto& c : cases) {
    NotepadWindow window(dir_ / "Octaview.INI", help_, shell_, dialogs_);
    try {
      window.Open(c.path);
      ADD_FAILURE() << c.path << " opened";
    } catch (const Exception& e) {
      EXPECT_EQ(ErrorBoxText(e.Message()), c.message);
    }
  }
}

}  // namespace
}  // namespace ov
