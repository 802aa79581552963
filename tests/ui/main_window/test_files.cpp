// The input and output file choices, with scripted and with real dialogs.
#include <QFileDialog>
#include <QAction>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <sys/stat.h>

#include "support/ui_doubles.h"
#include "settings/appdir.h"
#include "settings/inifile.h"

namespace ov::test {
namespace {

class FileChoiceTest : public WindowTest {
 protected:
  QString Field(const char* name) const { return Find<QLineEdit>(name)->text(); }
  void Browse() { Find<QPushButton>("cmdBrowse")->click(); }
  void BrowseOut() { Find<QPushButton>("cmdBrowseOut")->click(); }
  std::vector<std::string> Entries() const { return log.entries; }
};

TEST_F(FileChoiceTest, WithoutSettingsTheInputProposesNothingAndTheOutputOutputTxt) {
  // No settings file: the editor prompt comes first, then the two choices.
  dialogs.openScripts = {ChooseFile("/opt/ed"), CancelDialog(), CancelDialog()};
  Open(dir / "Octaview.INI");
  Browse();
  BrowseOut();
  ASSERT_EQ(dialogs.openSeen.size(), 3u);
  EXPECT_EQ(dialogs.openSeen[1].FileName, "");
  // A copy that is not installed proposes it beside itself.
  EXPECT_EQ(dialogs.openSeen[2].FileName, ExecutableDir() + "Output.txt");
}

TEST_F(FileChoiceTest, CancellingEachChoice) {
  WriteFile(dir / "data.bin", std::string(1536, 'x'));
  RecordSettings("[Options]\r\nEditor=/opt/ed\r\n[Files]\r\nInput=" + (dir / "data.bin") + "\r\nOutput=" +
                 (dir / "out.txt") + "\r\n");
  Open();
  dialogs.openScripts = {ChooseFile(dir / "data.bin")};
  Browse();
  EXPECT_EQ(Field("txtTotal"), "1536");

  // Input: the field and the path empty, the message, the size kept.
  log.entries.clear();
  dialogs.openScripts = {CancelDialog()};
  Browse();
  EXPECT_EQ(Field("txtOpenFile"), "");
  EXPECT_EQ(State().InputFileName(), "");
  EXPECT_EQ(Field("txtTotal"), "1536");
  EXPECT_EQ(Entries(), (std::vector<std::string>{"open: ", "message: No File to Process."}));

  // Output: empty and silent.
  log.entries.clear();
  dialogs.openScripts = {CancelDialog()};
  BrowseOut();
  EXPECT_EQ(Field("txtOutFile"), "");
  EXPECT_EQ(State().OutputFileName(), "");
  EXPECT_EQ(Entries(), std::vector<std::string>{"open: "});
}

TEST_F(FileChoiceTest, TheChosenInputIsMeasured) {
  OpenWithEditor();
  const std::pair<std::size_t, const char*> sizes[] = {{0, "0"}, {1536, "1536"}};
  for (auto [size, shown] : sizes) {
    const std::string path = dir / ("in" + std::to_string(size));
    WriteFile(path, std::string(size, 'a'));
    dialogs.openScripts = {ChooseFile(path)};
    Browse();
    EXPECT_EQ(Field("txtOpenFile").toStdString(), path);
    EXPECT_EQ(State().InputFileName(), path);
    EXPECT_EQ(Field("txtTotal"), shown);
  }
}

TEST_F(FileChoiceTest, AFileThatCannotBeMeasuredKeepsThePathAndTheOldSize) {
  OpenWithEditor();
  const struct {
    std::string path, error;
  } cases[] = {{dir / "vanished.bin", "error: File not found."},
               {dir / "gone/vanished.bin", "error: Invalid filename."}};
  for (const auto& c : cases) {
    log.entries.clear();
    dialogs.openScripts = {ChooseFile(c.path)};
    Browse();
    EXPECT_EQ(Entries(), (std::vector<std::string>{"open: ", c.error}));
    EXPECT_EQ(Field("txtOpenFile").toStdString(), c.path);
    EXPECT_EQ(State().InputFileName(), c.path);
    EXPECT_EQ(Field("txtTotal"), "0");
  }
}

TEST_F(FileChoiceTest, AnExistingListingIsTakenOnlyAfterTheQuestion) {
  OpenWithEditor();
  const std::string existing = dir / "earlier listing.txt";
  WriteFile(existing, "old");
  const std::string question = "question: File " + existing + " Exists.\r\nOverwrite?";
  const std::pair<int, std::string> answers[] = {{mrYes, existing}, {mrCancel, existing}, {mrNo, ""}};
  for (const auto& [answer, kept] : answers) {
    log.entries.clear();
    dialogs.openScripts = {ChooseFile(existing)};
    dialogs.answers = {answer};
    BrowseOut();
    EXPECT_EQ(Entries(), (std::vector<std::string>{"open: ", question}));
    EXPECT_EQ(State().OutputFileName(), kept);
    EXPECT_EQ(Field("txtOutFile").toStdString(), kept);
  }
  EXPECT_EQ(ReadFile(existing), "old");

  // After No, Process reports the missing destination.
  log.entries.clear();
  WriteFile(dir / "in.bin", "abc");
  dialogs.openScripts = {ChooseFile(dir / "in.bin")};
  Browse();
  Find<QPushButton>("cmdProcess")->click();
  EXPECT_EQ(log.entries.back(), "message: No Destination File for Results.");

  // A new file, or a folder, asks nothing.
  for (const std::string& path : {dir / "new.txt", dir.Path()}) {
    log.entries.clear();
    dialogs.openScripts = {ChooseFile(path)};
    BrowseOut();
    EXPECT_EQ(Entries(), std::vector<std::string>{"open: "}) << path;
    EXPECT_EQ(State().OutputFileName(), path);
  }
}

TEST_F(FileChoiceTest, DialogPropertiesCarryOverBetweenUses) {
  // The start-up prompt sets title, folder and name only.
  dialogs.openScripts = {ChooseFile("/opt/ed")};
  Open(dir / "Octaview.INI");
  const OpenDialogState prompt = dialogs.openSeen.at(0);
  EXPECT_EQ(prompt.Title, "Locate Editor for displaying results...");
  EXPECT_EQ(prompt.InitialDir, "/usr/bin");
  EXPECT_EQ(prompt.Filter, "");
  EXPECT_EQ(prompt.FilterIndex, 1);
  EXPECT_EQ(prompt.Options, 0u);

  WriteFile(dir / "a.bin", "a");
  dialogs.openScripts = {ChooseFile(dir / "a.bin")};
  Browse();
  const OpenDialogState input = dialogs.openSeen.at(1);
  EXPECT_EQ(input.Title, "");                  // the prompt's title does not carry over
  EXPECT_EQ(input.InitialDir, "/usr/bin");     // the prompt's folder does
  EXPECT_EQ(input.Filter, "All Files (*.*)|*.*");
  EXPECT_EQ(input.Options, ofPathMustExist | ofFileMustExist);
  EXPECT_EQ(input.DefaultExt, "");

  // The user picks the second file type in the output dialog.
  dialogs.openScripts = {[&](OpenDialogState& s) {
    s.FileName = dir / "out.txt";
    s.FilterIndex = 2;
    return true;
  }};
  BrowseOut();
  std::string appDir = AppDir();
  appDir.pop_back();  // stored without its final separator
  const OpenDialogState output = dialogs.openSeen.at(2);
  EXPECT_EQ(output.InitialDir, appDir);
  EXPECT_EQ(output.DefaultExt, ".txt");
  EXPECT_EQ(output.Filter, "TextFiles (*.txt)|*.txt|All Files (*.*)|*.*");
  EXPECT_EQ(output.Options, ofPathMustExist);
  EXPECT_EQ(output.FilterIndex, 1);

  dialogs.openScripts = {CancelDialog()};
  Browse();
  const OpenDialogState again = dialogs.openSeen.at(3);
  EXPECT_EQ(again.InitialDir, appDir);
  EXPECT_EQ(again.DefaultExt, ".txt");
  EXPECT_EQ(again.FilterIndex, 2);
  EXPECT_EQ(again.Title, "");

  // Set Editor finds what the last file choice left, with its own title.
  dialogs.openScripts = {CancelDialog()};
  Find<QAction>("mnuSetEditor")->trigger();
  const OpenDialogState setEditor = dialogs.openSeen.at(4);
  EXPECT_EQ(setEditor.Title, "Locate Editor for displaying results...");
  EXPECT_EQ(setEditor.Filter, "All Files (*.*)|*.*");
  EXPECT_EQ(setEditor.Options, ofPathMustExist | ofFileMustExist);
  EXPECT_EQ(setEditor.InitialDir, appDir);
  EXPECT_EQ(setEditor.FileName, "/opt/ed");
}

TEST_F(FileChoiceTest, ChoosingAgainProposesTheProcessedPathNotTheLastPick) {
  WriteFile(dir / "first.bin", "1");
  WriteFile(dir / "second.bin", "22");
  RecordSettings("[Options]\r\nEditor=/opt/ed\r\n[Files]\r\nInput=" + (dir / "first.bin") + "\r\n");
  Open();
  dialogs.openScripts = {ChooseFile(dir / "second.bin"), CancelDialog()};
  Browse();
  EXPECT_EQ(Field("txtTotal"), "2");
  Browse();
  EXPECT_EQ(dialogs.openSeen.at(0).FileName, dir / "first.bin");
  EXPECT_EQ(dialogs.openSeen.at(1).FileName, dir / "first.bin");
  // Neither choice writes the settings file.
  EXPECT_EQ(TIniFile(SettingsPath()).ReadString("Files", "Input", ""), dir / "first.bin");
}

// Accepts the dialog with `typed` in its name field; when the dialog refuses
// it with a warning box, closes the box and returns its text.
QString AcceptTyped(QFileDialog* d, const std::string& typed) {
  auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  if (name == nullptr) return QStringLiteral("<no name field>");
  name->setText(QString::fromStdString(typed));
  QString refusal;
  ModalAnswerer<QMessageBox> warning([&](QMessageBox* box) {
    refusal = box->text();
    box->accept();
  });
  static_cast<QDialog*>(d)->accept();  // the dialog's own OK
  return refusal;
}

TEST(RealFileDialog, RefusesNamesInsideTheDialogAndAddsTheDefaultExtension) {
  TempDir dir;
  QtDialogs dialogs;
  OpenDialogState state;
  state.InitialDir = dir.Path();
  state.Filter = "TextFiles (*.txt)|*.txt|All Files (*.*)|*.*";
  state.Options = ofPathMustExist;
  state.DefaultExt = ".txt";

  // The output rules: a folder that does not exist is refused, the dialog
  // stays open; a new name without extension gets ".txt".
  QString refusal;
  bool stayedOpen = false;
  {
    ModalAnswerer<QFileDialog> answerer([&](QFileDialog* d) {
      refusal = AcceptTyped(d, dir / "no-folder/x.txt");
      stayedOpen = d->isVisible();
      AcceptTyped(d, "fresh");
    });
    EXPECT_TRUE(dialogs.ExecuteOpenDialog(state));
  }
  EXPECT_TRUE(stayedOpen);
  EXPECT_NE(refusal.indexOf(QStringLiteral("no-folder")), -1) << refusal.toStdString();
  EXPECT_EQ(state.FileName, dir / "fresh.txt");

  // The input rules: only an existing file is taken.
  state.Options = ofPathMustExist | ofFileMustExist;
  state.DefaultExt.clear();
  WriteFile(dir / "exists.bin", "x");
  refusal.clear();
  stayedOpen = false;
  {
    ModalAnswerer<QFileDialog> answerer([&](QFileDialog* d) {
      refusal = AcceptTyped(d, dir / "missing.bin");
      stayedOpen = d->isVisible();
      AcceptTyped(d, dir / "exists.bin");
    });
    EXPECT_TRUE(dialogs.ExecuteOpenDialog(state));
  }
  EXPECT_TRUE(stayedOpen);
  EXPECT_FALSE(refusal.isEmpty());
  EXPECT_EQ(state.FileName, dir / "exists.bin");
}

}  // namespace
}  // namespace ov::test
