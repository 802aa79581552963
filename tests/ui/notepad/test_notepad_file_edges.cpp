// The Notepad and its file at the edges: a folder renamed under an open
// file, a save that was interrupted part-way, and a save that recreates a
// deleted file as it was or says what it could not keep.
#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "document/text_document.h"
#include "support/as_nobody.h"
#include "support/file_changes.h"
#include "ui/notepad/disk_bar.h"
#include "ui/notepad/notepad.h"
#include "ui/notepad/notepad_fixture.h"
#include "ui/notepad/text_view.h"

namespace ov {
namespace {

using test::Finish;

constexpr int kWaitMs = 20000;

class FileEdgesTest : public test::NotepadWindowTest {
 protected:
  static std::string Shown(const NotepadWindow& window) {
    return window.Document().Bytes(Offset(0), window.Document().Size());
  }
  static DiskBar* Bar(const NotepadWindow& window) { return window.findChild<DiskBar*>(); }
  static void Type(NotepadWindow& window, const QString& text) {
    window.Editor()->SetCursorOffset(window.Document().End());
    ASSERT_TRUE(window.Editor()->InsertText(text));
  }
};

// The folder renamed: the file is intact but its name leads nowhere. The bar
// says the file moved, and Save says where it cannot write and offers Save As
// instead of failing.
TEST_F(FileEdgesTest, AFolderRenamedUnderItsFileShowsTheBarAndSaveSaysSo) {
  const std::string folder = dir_ / "notes";
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  const std::string path = folder + "/note.txt";
  test::WriteFile(path, "one\n");
  const auto window = OpenWindow(path);
  Type(*window, QStringLiteral("mine"));

  ASSERT_EQ(std::rename(folder.c_str(), (dir_ / "renamed").c_str()), 0);
  ASSERT_TRUE(QTest::qWaitFor([&] { return Bar(*window)->isVisibleTo(window.get()); }, kWaitMs));
  EXPECT_EQ(Bar(*window)->Text().toStdString(),
            "The file moved: the folder of note.txt is no longer there (moved, renamed or deleted). Save As writes "
            "this text elsewhere.");
  EXPECT_FALSE(Bar(*window)->findChild<QPushButton*>(QStringLiteral("cmdReload"))->isVisibleTo(window.get()));

  dialogs_.choice = 1;  // Cancel
  EXPECT_FALSE(Finish(*window, [&] { window->Save(); }));
  ASSERT_EQ(dialogs_.choices.size(), 1u);
  EXPECT_EQ(dialogs_.choices[0], path +
                                     " cannot be saved where it was: its folder is no longer there (moved, renamed "
                                     "or deleted).\r\nSave this text under another name, or cancel?");
  EXPECT_EQ(dialogs_.buttons[0], (std::vector<std::string>{"Save &As...", "Cancel"}));
  EXPECT_TRUE(window->IsModified());
  EXPECT_EQ(Shown(*window), "one\nmine");
  EXPECT_EQ(test::ReadFile(dir_ / "renamed/note.txt"), "one\n");
  EXPECT_TRUE(dialogs_.errors.empty());
}

// A rewrite in place stopped part-way: the file is half new, and the whole
// new text is kept beside it. Yes opens that text as unsaved changes, which
// Save completes (the kept copy then goes); No opens the file as it is and
// leaves the copy.
TEST_F(FileEdgesTest, AnInterruptedSaveIsOfferedOnOpen) {
  const char kQuestion[] = "A save of this file was interrupted; open the complete text that was being saved?";
  for (const bool yes : {true, false}) {
    SCOPED_TRACE(yes ? "Yes" : "No");
    const std::string path = Write("note.txt", "NEW TEXT, old text\n");
    const std::string kept = Write(".note.txt.interrupted-save", "NEW TEXT, NEW TEXT\n");
    dialogs_.questions.clear();
    dialogs_.answer = yes ? mrYes : mrNo;
    NotepadWindow window(dir_ / "Octaview.INI", help_, shell_, dialogs_);
    window.OpenOfferingInterruptedSave(path);
    ASSERT_EQ(dialogs_.questions, std::vector<std::string>{kQuestion});
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.Document().LinesComplete(); }, kWaitMs));
    EXPECT_EQ(Shown(window), yes ? "NEW TEXT, NEW TEXT\n" : "NEW TEXT, old text\n");
    EXPECT_EQ(window.IsModified(), yes);
    EXPECT_EQ(window.isWindowModified(), yes);

    EXPECT_TRUE(Finish(window, [&] { window.Save(); }));
    EXPECT_EQ(test::ReadFile(path), yes ? "NEW TEXT, NEW TEXT\n" : "NEW TEXT, old text\n");
    EXPECT_FALSE(window.IsModified());
    // The save names the file, not the copy, and the copy is gone after it.
    EXPECT_EQ(window.Document().Path(), path);
    struct stat st;
    EXPECT_NE(::stat(kept.c_str(), &st), 0);
    EXPECT_TRUE(dialogs_.errors.empty());
    std::remove(kept.c_str());
  }
  // Without a kept copy nothing is asked.
  dialogs_.questions.clear();
  NotepadWindow window(dir_ / "Octaview.INI", help_, shell_, dialogs_);
  window.OpenOfferingInterruptedSave(Write("plain.txt", "plain\n"));
  EXPECT_TRUE(dialogs_.questions.empty());
}

// Deleted while open, then saved: the file comes back with the mode and
// extended attributes it had, not as a new file would be made.
TEST_F(FileEdgesTest, AFileDeletedWhileOpenComesBackAsItWasRecorded) {
  const std::string path = Write("secret.txt", "one\n");
  ASSERT_EQ(::chmod(path.c_str(), 0600), 0);
  ASSERT_EQ(::setxattr(path.c_str(), "user.origin", "kept", 4, 0), 0) << "the test folder takes no user xattrs";
  const auto window = OpenWindow(path);
  ASSERT_EQ(::unlink(path.c_str()), 0);
  Type(*window, QStringLiteral("two\n"));
  const mode_t mask = ::umask(022);
  EXPECT_TRUE(Finish(*window, [&] { window->Save(); }));
  ::umask(mask);
  EXPECT_EQ(test::ReadFile(path), "one\ntwo\n");
  struct stat st;
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  char value[16] = {};
  EXPECT_EQ(::getxattr(path.c_str(), "user.origin", value, sizeof value), 4);
  EXPECT_STREQ(value, "kept");
  EXPECT_TRUE(dialogs_.messages.empty());
}

// What the save could not keep is said: the owner, outside the file's
// group, cannot set its set-group-ID bit again after writing over it.
TEST_F(FileEdgesTest, SaveSaysWhatItCouldNotKeep) {
  OV_NEEDS_ROOT();
  const std::string folder = dir_ / "nobodys";
  ASSERT_EQ(::chmod(dir_.Path().c_str(), 0755), 0);
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  ASSERT_EQ(::chown(folder.c_str(), test::kNobody, test::kNobody), 0);
  const std::string path = folder + "/tool";
  test::WriteFile(path, "as it was\n");
  ASSERT_EQ(::chown(path.c_str(), test::kNobody, 0), 0);
  ASSERT_EQ(::chmod(path.c_str(), 02775), 0);
  const std::string said = test::AsNobody([&] {
    test::RecordingDialogs dialogs;
    NotepadWindow window(folder + "/Octaview.INI", help_, shell_, dialogs);
    window.Open(path);
    if (!QTest::qWaitFor([&] { return window.Document().LinesComplete(); }, kWaitMs)) return std::string("no lines");
    window.Editor()->SetCursorOffset(window.Document().End());
    if (!window.Editor()->InsertText(QStringLiteral("new\n"))) return std::string("not typed");
    if (!Finish(window, [&] { window.Save(); })) return "not saved: " + (dialogs.errors.empty() ? "" : dialogs.errors[0]);
    std::string messages;
    for (const std::string& m : dialogs.messages) messages += m + "|";
    return messages;
  });
  EXPECT_EQ(said,
            "Its set-group-ID bit could not be kept: writing over a file clears them, and only its owner "
            "(set-user-ID) or a member of its group (set-group-ID) may set them again.|");
  EXPECT_EQ(test::ReadFile(path), "as it was\nnew\n");
}

}  // namespace
}  // namespace ov
