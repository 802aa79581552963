// The editor: the start-up check and Set Editor, with scripted dialog answers.
#include <QWindow>

#include <sys/stat.h>

#include "support/ui_doubles.h"
#include "settings/inifile.h"
#include "ui/main_window/editor_choice.h"

namespace ov::test {
namespace {

const char kTitle[] = "Locate Editor for displaying results...";
const char kFallbackMessage[] = "message: No Editor chosen, Defaulting to Notepad";
// A folder no one can create, root included: every settings write fails.
const char kUnwritableSettings[] = "/proc/octaview-no-such-folder/Octaview.INI";

bool Exists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

class EditorTest : public WindowTest {
 protected:
  std::string Recorded(const std::string& path = "") const {
    return TIniFile(path.empty() ? SettingsPath() : path).ReadString("Options", "Editor", "<none>");
  }
};

// ---- The start-up check -----------------------------------------------------------------

struct StartupCase {
  const char* title;
  const char* settings;  // the settings file's text; null: no file
  bool dialog;           // whether the editor dialog opens
  const char* chosen;    // what the user confirms; null: Cancel
  const char* editor;    // EditorFileName afterwards
  const char* recorded;  // the Editor key afterwards
};

const StartupCase kStartupCases[] = {
    {"no settings file, a program chosen: it is recorded and becomes the editor",
     nullptr, true, "/opt/tools/myedit", "/opt/tools/myedit", "/opt/tools/myedit"},
    {"no settings file, Cancel: the proposal is recorded, no message",
     nullptr, true, nullptr, "NotePad.EXE", "NotePad.EXE"},
    {"an editor recorded as blanks counts as none",
     "[Options]\r\nEditor=\"   \"\r\n", true, nullptr, "NotePad.EXE", "NotePad.EXE"},
    {"a recorded editor: no dialog, taken as it is, untrimmed",
     "[Options]\r\nEditor=\" /opt/my tools/ed \"\r\n", false, nullptr, " /opt/my tools/ed ", " /opt/my tools/ed "},
};

void PrintTo(const StartupCase& c, std::ostream* os) { *os << c.title; }

class StartupCheckTest : public EditorTest, public ::testing::WithParamInterface<StartupCase> {};

TEST_P(StartupCheckTest, DecidesTheEditorBeforeTheWindowIsSeen) {
  const StartupCase& c = GetParam();
  if (c.settings != nullptr) RecordSettings(c.settings);
  dialogs.openScripts = {c.chosen != nullptr ? ChooseFile(c.chosen) : CancelDialog()};
  bool windowSeenDuringDialog = true;
  dialogs.onOpen = [&] {
    windowSeenDuringDialog = window->windowHandle() != nullptr && window->windowHandle()->isVisible();
  };
  Open();

  EXPECT_EQ(State().EditorFileName(), c.editor);
  EXPECT_EQ(Recorded(), c.recorded);
  if (!c.dialog) {
    EXPECT_TRUE(log.entries.empty()) << log.entries.front();
    return;
  }
  EXPECT_EQ(log.entries, std::vector<std::string>{std::string("open: ") + kTitle});
  EXPECT_FALSE(windowSeenDuringDialog);
  ASSERT_EQ(dialogs.openSeen.size(), 1u);
  const OpenDialogState& seen = dialogs.openSeen[0];
  EXPECT_EQ(seen.Title, kTitle);
  EXPECT_EQ(seen.InitialDir, "/usr/bin");  // the Windows directory's stand-in, as the dialog keeps it
  EXPECT_EQ(seen.FileName, "NotePad.EXE");
  EXPECT_EQ(seen.Filter, "");  // all files
  EXPECT_EQ(seen.FilterIndex, 1);
  EXPECT_EQ(seen.Options, 0u);
  EXPECT_EQ(seen.DefaultExt, "");
}

INSTANTIATE_TEST_SUITE_P(Cases, StartupCheckTest, ::testing::ValuesIn(kStartupCases),
                         [](const ::testing::TestParamInfo<StartupCase>& info) {
                           return "Case" + std::to_string(info.index);
                         });

TEST_F(EditorTest, StartupCheckRunsAtTheFirstShowingOnly) {
  dialogs.openScripts = {CancelDialog()};
  Open();
  window->hide();
  window->show();
  EXPECT_EQ(dialogs.openSeen.size(), 1u);
}

// The stand-in for the Windows directory, as the editor choice and the
// window's GetWindowsDir give it: one folder, ending in one slash.
TEST_F(EditorTest, WindowsDirectoryEndsInOneSlash) {
  EXPECT_EQ(WindowsDirectory(), "/usr/bin/");
  Build();
  EXPECT_EQ(State().GetWindowsDir(), "/usr/bin/");
}

// ---- Set Editor ---------------------------------------------------------------------------

TEST_F(EditorTest, SetEditorCancelWritesTheRecordedEditorBackUnchanged) {
  // Written in another spelling by hand: the write-back rewrites the line.
  RecordSettings("[Options]\r\neditor = /opt/tools/ed\r\n");
  Open();
  dialogs.openScripts = {CancelDialog()};
  Find<QAction>("mnuSetEditor")->trigger();

  EXPECT_EQ(log.entries, std::vector<std::string>{std::string("open: ") + kTitle});
  ASSERT_EQ(dialogs.openSeen.size(), 1u);
  EXPECT_EQ(dialogs.openSeen[0].FileName, "/opt/tools/ed");
  EXPECT_EQ(dialogs.openSeen[0].InitialDir, "");  // not set by Set Editor
  EXPECT_EQ(State().EditorFileName(), "/opt/tools/ed");
  EXPECT_EQ(ReadFile(SettingsPath()), "[Options]\r\neditor=/opt/tools/ed\r\n");
}

TEST_F(EditorTest, SetEditorChoosingAnotherProgramRecordsItAndProcessStartsIt) {
  OpenWithEditor("/opt/tools/ed");
  dialogs.openScripts = {ChooseFile("/opt/tools/other ed")};
  Find<QAction>("mnuSetEditor")->trigger();
  EXPECT_EQ(State().EditorFileName(), "/opt/tools/other ed");
  EXPECT_EQ(Recorded(), "/opt/tools/other ed");

  // A second use proposes the first use's choice.
  dialogs.openScripts = {CancelDialog()};
  Find<QAction>("mnuSetEditor")->trigger();
  EXPECT_EQ(dialogs.openSeen.back().FileName, "/opt/tools/other ed");
}

TEST_F(EditorTest, SetEditorCancelWithNothingRecordedFallsBackToNotepadForThisRunOnly) {
  OpenWithEditor("/opt/tools/ed");
  ASSERT_EQ(::unlink(SettingsPath().c_str()), 0);  // deleted while the program runs
  dialogs.openScripts = {CancelDialog()};
  Find<QAction>("mnuSetEditor")->trigger();

  EXPECT_EQ(log.entries, (std::vector<std::string>{std::string("open: ") + kTitle, kFallbackMessage}));
  EXPECT_EQ(dialogs.openSeen[0].FileName, "");
  EXPECT_EQ(State().EditorFileName(), "/usr/bin/Notepad.EXE");
  EXPECT_FALSE(Exists(SettingsPath()));  // nothing recorded

  // The next use reads the file again: a recorded editor replaces the fallback.
  RecordSettings("[Options]\r\nEditor=/opt/tools/new\r\n");
  dialogs.openScripts = {CancelDialog()};
  Find<QAction>("mnuSetEditor")->trigger();
  EXPECT_EQ(State().EditorFileName(), "/opt/tools/new");
}

TEST_F(EditorTest, SetEditorFindsTheDialogAsTheStartupPromptLeftIt) {
  dialogs.openScripts = {CancelDialog()};
  Open();
  State().dlgOpen().SetFilter("All Files (*.*)|*.*");  // as a file choice leaves it
  dialogs.openScripts = {CancelDialog()};
  Find<QAction>("mnuSetEditor")->trigger();
  ASSERT_EQ(dialogs.openSeen.size(), 2u);
  EXPECT_EQ(dialogs.openSeen[1].InitialDir, "/usr/bin");
  EXPECT_EQ(dialogs.openSeen[1].Filter, "All Files (*.*)|*.*");
  EXPECT_EQ(dialogs.openSeen[1].FileName, "NotePad.EXE");
  EXPECT_EQ(State().dlgOpen().Title(), kTitle);  // left on the dialog
}

// ---- A settings folder that cannot be written ------------------------------------------------

TEST_F(EditorTest, UnwritableSettingsAtStartupShowTheErrorAndTheWindowStillOpens) {
  dialogs.openScripts = {ChooseFile("/opt/tools/ed")};
  Open(kUnwritableSettings);
  EXPECT_EQ(log.entries, (std::vector<std::string>{std::string("open: ") + kTitle,
                                                   std::string("error: Unable to write to ") + kUnwritableSettings + "."}));
  EXPECT_EQ(State().EditorFileName(), "/opt/tools/ed");  // used for the rest of the run
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(window->windowHandle()->isExposed());
  EXPECT_FALSE(Exists(kUnwritableSettings));
}

TEST_F(EditorTest, UnwritableSettingsUnderSetEditor) {
  dialogs.openScripts = {CancelDialog()};
  Open(kUnwritableSettings);
  log.entries.clear();

  // A choice cannot be recorded: the error box, and the choice holds.
  dialogs.openScripts = {ChooseFile("/opt/tools/x")};
  Find<QAction>("mnuSetEditor")->trigger();
  EXPECT_EQ(log.entries, (std::vector<std::string>{std::string("open: ") + kTitle,
                                                   std::string("error: Unable to write to ") + kUnwritableSettings + "."}));
  EXPECT_EQ(State().EditorFileName(), "/opt/tools/x");

  // Nothing is recorded there, so Cancel proposes nothing and falls back.
  log.entries.clear();
  dialogs.openScripts = {CancelDialog()};
  Find<QAction>("mnuSetEditor")->trigger();
  EXPECT_EQ(log.entries, (std::vector<std::string>{std::string("open: ") + kTitle, kFallbackMessage}));
  EXPECT_EQ(State().EditorFileName(), "/usr/bin/Notepad.EXE");
}

}  // namespace
}  // namespace ov::test
