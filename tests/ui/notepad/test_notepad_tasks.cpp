// The Notepad's long operations in the window: the text re-opened while
// each one runs (the reload a change on disk or a second start asks for),
// stopping the wait for the lines, closing while a save runs, and Undo and
// Redo greyed when there is nothing to undo or redo.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

#include "listing/byte_search.h"
#include "platform/fileio.h"
#include "ui/notepad/background_task.h"
#include "ui/notepad/notepad_fixture.h"
#include "document/text_document.h"

namespace ov {
namespace {

using test::Finish;

class NotepadTasksTest : public test::NotepadWindowTest {
 protected:
  // A file of `size` bytes, lines of 1 MiB of zero bytes, that takes little
  // room: its lines take a while to find.
  std::string Sparse(const std::string& name, int64_t size) {
    const std::string path = dir_ / name;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::ftruncate(fd, size), 0);
    for (int64_t at = (int64_t{1} << 20) - 1; at < size; at += int64_t{1} << 20) {
      EXPECT_EQ(::pwrite(fd, "\n", 1, at), 1);
    }
    ::close(fd);
    return path;
  }
  // A window on `path`, its lines still being found.
  std::unique_ptr<NotepadWindow> OpenNow(const std::string& path) {
    auto window = std::make_unique<NotepadWindow>(dir_ / "Octaview.INI", help_, shell_, dialogs_);
    window->Open(path);
    window->show();
    return window;
  }
  static QAction* Action(const NotepadWindow& window, const char* name) {
    return window.findChild<QAction*>(QString::fromLatin1(name));
  }
};

// Large enough that each job is still reading when the reload comes.
std::vector<uint8_t> ManyBytes() {
  std::vector<uint8_t> bytes(256 * 1024);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 % 251);
  return bytes;
}

TEST_F(NotepadTasksTest, AReloadWhileAnOperationRunsDropsItsResultAndFreesNothingItReads) {
  const std::string listing = Write("listing.txt", test::ListingOf(ManyBytes()));
  const std::string other = Write("other.bin", std::string(256 * 1024, 'x'));
  struct Case {
    const char* name;
    std::function<void(NotepadWindow&)> start;
    // What shows when the result was dropped.
    std::function<void(NotepadWindow&)> check;
  };
  const std::string written = dir_ / "written.bin";
  const std::string saved = dir_ / "saved.txt";
  const Case cases[] = {
      {"Find", [](NotepadWindow& w) { w.mnuFindNextClick(); },
       [&](NotepadWindow& w) {
         EXPECT_FALSE(w.Editor()->HasSelection());
         EXPECT_TRUE(dialogs_.messages.empty());
       }},
      {"Find Bytes", [](NotepadWindow& w) { w.FindBytes({0xEE, 0xEE, 0xEE, 0xEE}, true, {}); },
       [](NotepadWindow& w) { EXPECT_EQ(w.MatchStatus().toStdString(), ""); }},
      {"Compare With", [&](NotepadWindow& w) { w.CompareWith(other); },
       [](NotepadWindow& w) { EXPECT_EQ(w.DifferenceStatus().toStdString(), ""); }},
      {"Save Bytes As", [&](NotepadWindow& w) { w.SaveBytesAs(written); },
       [&](NotepadWindow& w) {
         EXPECT_EQ(w.DifferenceStatus().toStdString(), "");
         // Stopped while reading the listing, or past that point and then whole.
         if (FileExists(written)) {
           EXPECT_EQ(test::ReadFile(written).size(), ManyBytes().size());
         }
       }},
      {"Save As", [&](NotepadWindow& w) { w.SaveAs(saved); },
       [&](NotepadWindow&) {
         // A save runs to its end: every byte of the text it began with.
         EXPECT_EQ(test::ReadFile(saved), test::ReadFile(listing));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dialogs_.messages.clear();
    dialogs_.errors.clear();
    auto window = OpenWindow(listing);
    bool ended = false;
    QObject::connect(window.get(), &NotepadWindow::operationEnded, [&] { ended = true; });
    // Find of a text that is nowhere: it reads the whole text.
    if (std::string(c.name) == "Find") {
      QTimer::singleShot(0, [] {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!box) return;
        box->findChild<QLineEdit*>()->setText(QStringLiteral("nowhere in it"));
        box->accept();
      });
    }
    c.start(*window);
    EXPECT_TRUE(window->Busy());
    // What the disk watch does when the file changes: the text re-opened.
    window->Reload();
    QTRY_VERIFY_WITH_TIMEOUT(!window->Busy(), 60'000);
    // Whatever was still queued for the old text comes and goes now.
    QTest::qWait(50);
    c.check(*window);
    EXPECT_TRUE(dialogs_.errors.empty()) << dialogs_.errors.front();
    if (std::string(c.name) != "Save As") {
      EXPECT_FALSE(ended);
    }
  }
}

TEST_F(NotepadTasksTest, StoppingTheWaitForTheLinesNeverWaitsForThemAndDropsWhatWasToFollow) {
  // 8 GiB: seconds to go through.
  const std::string big = Sparse("big.txt", int64_t{8} << 30);
  auto window = OpenNow(big);
  ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
  // Go To Byte 5: the prompt answered, then the wait for the lines.
  QTimer::singleShot(0, [] {
    if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      box->findChild<QLineEdit*>()->setText(QStringLiteral("5"));
      box->accept();
    }
  });
  window->mnuGoToByteClick();
  ASSERT_TRUE(window->Busy());
  QTRY_VERIFY(window->Task().Progress() != nullptr && window->Task().Progress()->isVisible());
  QTest::keyClick(window->Task().Progress(), Qt::Key_Escape);
  // Back at once: the lines are still being found, and Go To Byte said nothing.
  EXPECT_FALSE(window->Busy());
  EXPECT_FALSE(window->Document().LinesComplete());
  QTest::qWait(50);
  EXPECT_TRUE(dialogs_.messages.empty());

  // The wait re-opened under it: what was to follow never runs.
  bool followed = false;
  window->WhenLinesReady([&] { followed = true; });
  ASSERT_TRUE(window->Busy());
  window->Open(big);
  QTRY_VERIFY(!window->Busy());
  QTest::qWait(50);
  EXPECT_FALSE(followed);
}

TEST_F(NotepadTasksTest, KeysTypedWhileTheLinesAreFoundAreAllKeptInOrder) {
  auto window = OpenNow(Sparse("big.txt", int64_t{2} << 30));
  ASSERT_FALSE(window->Document().LinesComplete());
  // Each edit waits for the lines; none pushes another aside.
  for (const char* key : {"a", "b", "c"}) window->Editor()->InsertText(QString::fromLatin1(key));
  QTRY_VERIFY_WITH_TIMEOUT(window->Document().LinesComplete() && !window->Busy(), 60'000);
  EXPECT_EQ(window->Document().Bytes(Offset(0), 4), std::string("abc") + '\0');
}

TEST_F(NotepadTasksTest, ClosingWhileASaveRunsWaitsForItThenCloses) {
  const std::string path = Write("listing.txt", test::ListingOf(ManyBytes()));
  auto window = OpenWindow(path);
  window->show();
  // A note after the listing: its header and cells are not typed over.
  window->Editor()->SetCursorOffset(window->Document().End());
  window->Editor()->InsertText(QStringLiteral("kept "));
  window->Save();
  EXPECT_FALSE(window->close());
  EXPECT_TRUE(window->isVisible());
  QTRY_VERIFY_WITH_TIMEOUT(!window->isVisible(), 60'000);
  EXPECT_EQ(test::ReadFile(path), test::ListingOf(ManyBytes()) + "kept ");
  EXPECT_TRUE(dialogs_.errors.empty());
}

TEST_F(NotepadTasksTest, UndoAndRedoAreGreyedWhenThereIsNothingToUndoOrRedo) {
  auto window = OpenWindow(Write("notes.txt", "abc\n"));
  QAction* undo = Action(*window, "mnuUndo");
  QAction* redo = Action(*window, "mnuRedo");
  EXPECT_FALSE(undo->isEnabled());
  EXPECT_FALSE(redo->isEnabled());
  window->Editor()->SetCursorOffset(Offset(3));
  window->Editor()->InsertText(QStringLiteral("d"));
  EXPECT_TRUE(undo->isEnabled());
  EXPECT_FALSE(redo->isEnabled());
  undo->trigger();
  EXPECT_FALSE(undo->isEnabled());
  EXPECT_TRUE(redo->isEnabled());
  redo->trigger();
  EXPECT_TRUE(undo->isEnabled());
  EXPECT_FALSE(redo->isEnabled());
  // A file opened anew has no history.
  window->Open(window->Document().Path());
  EXPECT_FALSE(undo->isEnabled());
  EXPECT_FALSE(redo->isEnabled());
}

}  // namespace
}  // namespace ov
