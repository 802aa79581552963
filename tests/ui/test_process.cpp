// The Process command through the window, and errors that escape a reaction.
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>

#include "doubles.h"
#include "settings/inifile.h"

namespace ov::test {
namespace {

class ProcessTest : public WindowTest {
 protected:
  // What the file choices leave: each path in its field and its string.
  void Choose(const std::string& input, const std::string& output, const std::string& total) {
    Find<QLineEdit>("txtOpenFile")->setText(QString::fromStdString(input));
    State().InputFileName() = input;
    Find<QLineEdit>("txtOutFile")->setText(QString::fromStdString(output));
    State().OutputFileName() = output;
    Find<QLineEdit>("txtTotal")->setText(QString::fromStdString(total));
  }
};

TEST_F(ProcessTest, ListsTheFileThenStartsTheEditorOnlyAfterTheCompletionBoxIsClosed) {
  // The editor path has a space: the launch entry below quotes it and joins the output path with
  // "|" unquoted.
  OpenWithEditor("/opt/my tools/editor");
  const std::string input = dir / "input.bin";
  const std::string output = dir / "my listing.txt";
  WriteFile(input, std::string(100, 'x'));
  Choose(input, output, "100");

  std::string listingWhenBoxShown;
  std::size_t entriesWhenBoxShown = 0;
  // Captures the listing and the number of log entries at the moment the completion box shows.
  dialogs.onMessage = [&](const std::string&) {
    listingWhenBoxShown = ReadFile(output);
    entriesWhenBoxShown = log.entries.size();
  };
  QTest::mouseClick(Find("cmdProcess"), Qt::LeftButton);

  EXPECT_EQ(log.entries, (std::vector<std::string>{
                             "message: Done.\r\nWill now open with specified Editor....",
                             "launch: \"/opt/my tools/editor\"|" + output}));
  // The box came before the launch, with the listing already complete.
  EXPECT_EQ(entriesWhenBoxShown, 1u);
  EXPECT_EQ(listingWhenBoxShown, ReadFile(output));
  // The listing's header has the name, the processed and the total size, ended by CR LF.
  EXPECT_NE(listingWhenBoxShown.find("File Name : " + input + " Size : 100 of 100 Bytes\r\n"), std::string::npos);

  // Both fields recorded; progress and status as a complete run leaves them.
  TIniFile settings(SettingsPath());
  EXPECT_EQ(settings.ReadString("Files", "Input", ""), input);
  EXPECT_EQ(settings.ReadString("Files", "Output", ""), output);
  auto* bar = Find<QProgressBar>("pgb");
  EXPECT_EQ(bar->minimum(), 0);
  EXPECT_EQ(bar->maximum(), 2);  // 100 bytes: 2 segments
  EXPECT_EQ(bar->value(), 2);
  EXPECT_EQ(Find<QLabel>("ssbPanel0")->text(), QStringLiteral("Complete"));
}

TEST_F(ProcessTest, FileProcessClicksTheButtonWithTheChosenSizeOption) {
  OpenWithEditor("/opt/tools/ed");
  const std::string input = dir / "input.bin";
  const std::string output = dir / "out.txt";
  WriteFile(input, std::string(300, 'y'));
  Choose(input, output, "300");
  Find<QRadioButton>("rbUser")->setChecked(true);
  // With the user option chosen, "$40" sets the size processed.
  Find<QLineEdit>("txtUser")->setText("$40");  // 64 bytes

  Find<QAction>("mnuProcess")->trigger();
  EXPECT_EQ(log.entries.back(), "launch: \"/opt/tools/ed\"|" + output);
  EXPECT_NE(ReadFile(output).find("Size : 64 of 300 Bytes"), std::string::npos);
  EXPECT_EQ(Find<QProgressBar>("pgb")->maximum(), 2);
}

TEST_F(ProcessTest, WithoutAnInputFileItSaysSoAndTouchesNoSettings) {
  OpenWithEditor();
  // The settings file is read before so an unchanged file shows nothing was written.
  const std::string before = ReadFile(SettingsPath());
  QTest::mouseClick(Find("cmdProcess"), Qt::LeftButton);
  EXPECT_EQ(log.entries, std::vector<std::string>{"message: No File to Process."});
  EXPECT_EQ(ReadFile(SettingsPath()), before);
}

TEST_F(ProcessTest, AnErrorEscapingTheCommandIsShownWithItsFullStopAndTheWindowRunsOn) {
  OpenWithEditor("/opt/tools/ed");
  const std::string output = dir / "out.txt";
  // A missing input file gives "File not found." as an error, not a crash.
  Choose(dir / "vanished.bin", output, "10");
  QTest::mouseClick(Find("cmdProcess"), Qt::LeftButton);
  EXPECT_EQ(log.entries, std::vector<std::string>{"error: File not found."});

  // A conversion error names the text, and gets its full stop.
  log.entries.clear();
  const std::string input = dir / "input.bin";
  WriteFile(input, "abc");
  Choose(input, output, "3");
  Find<QAction>("mnuUserSet")->trigger();
  // The trailing blank makes "12 " fail to convert; the message quotes the text with the blank.
  Find<QLineEdit>("txtUser")->setText("12 ");
  Find<QAction>("mnuProcess")->trigger();
  EXPECT_EQ(log.entries, std::vector<std::string>{"error: '12 ' is not a valid integer value."});

  // The window runs on: the next command works.
  log.entries.clear();
  // Back to the total size, so the 3-byte file is processed whole.
  Find<QAction>("mnuTotalFile")->trigger();
  Find<QAction>("mnuProcess")->trigger();
  EXPECT_EQ(log.entries.back(), "launch: \"/opt/tools/ed\"|" + output);
  EXPECT_NE(ReadFile(output).find("Size : 3 of 3 Bytes"), std::string::npos);
}

}  // namespace
}  // namespace ov::test
