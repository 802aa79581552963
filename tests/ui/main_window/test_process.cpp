// The Process command through the window, and errors that escape a reaction.
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include <cstdio>

#include "support/ui_doubles.h"
#include "platform/fileio.h"
#include "settings/inifile.h"

namespace ov::test {
namespace {

class ProcessTest : public WindowTest {
 protected:
  // Both files chosen through their Browse buttons (an existing listing
  // overwritten); the choices' own dialogs are left out of the log.
  void Choose(const std::string& input, const std::string& output) {
    dialogs.openScripts = {ChooseFile(input), ChooseFile(output)};
    if (FileExists(output)) dialogs.answers = {mrYes};
    Find<QPushButton>("cmdBrowse")->click();
    Find<QPushButton>("cmdBrowseOut")->click();
    log.entries.clear();
  }
};

TEST_F(ProcessTest, ListsTheFileThenStartsTheEditorOnlyAfterTheCompletionBoxIsClosed) {
  OpenWithEditor("/opt/my tools/editor");
  const std::string input = dir / "input.bin";
  const std::string output = dir / "my listing.txt";
  WriteFile(input, std::string(100, 'x'));
  Choose(input, output);

  std::string listingWhenBoxShown;
  std::size_t entriesWhenBoxShown = 0;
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
  Choose(input, output);
  Find<QRadioButton>("rbUser")->setChecked(true);
  Find<QLineEdit>("txtUser")->setText("$40");  // 64 bytes

  Find<QAction>("mnuProcess")->trigger();
  EXPECT_EQ(log.entries.back(), "launch: \"/opt/tools/ed\"|" + output);
  EXPECT_NE(ReadFile(output).find("Size : 64 of 300 Bytes"), std::string::npos);
  EXPECT_EQ(Find<QProgressBar>("pgb")->maximum(), 2);
}

TEST_F(ProcessTest, WithoutAnInputFileItSaysSoAndTouchesNoSettings) {
  OpenWithEditor();
  const std::string before = ReadFile(SettingsPath());
  QTest::mouseClick(Find("cmdProcess"), Qt::LeftButton);
  EXPECT_EQ(log.entries, std::vector<std::string>{"message: No File to Process."});
  EXPECT_EQ(ReadFile(SettingsPath()), before);
}

TEST_F(ProcessTest, AnErrorEscapingTheCommandIsShownWithItsFullStopAndTheWindowRunsOn) {
  OpenWithEditor("/opt/tools/ed");
  const std::string output = dir / "out.txt";
  WriteFile(dir / "vanished.bin", std::string(10, 'v'));
  Choose(dir / "vanished.bin", output);
  std::remove((dir / "vanished.bin").c_str());
  QTest::mouseClick(Find("cmdProcess"), Qt::LeftButton);
  EXPECT_EQ(log.entries, std::vector<std::string>{"error: File not found."});

  // A conversion error names the text, and gets its full stop.
  log.entries.clear();
  const std::string input = dir / "input.bin";
  WriteFile(input, "abc");
  Choose(input, output);
  Find<QAction>("mnuUserSet")->trigger();
  Find<QLineEdit>("txtUser")->setText("12 ");
  Find<QAction>("mnuProcess")->trigger();
  EXPECT_EQ(log.entries, std::vector<std::string>{"error: '12 ' is not a valid integer value."});

  // The window runs on: the next command works.
  log.entries.clear();
  Find<QAction>("mnuTotalFile")->trigger();
  Find<QAction>("mnuProcess")->trigger();
  EXPECT_EQ(log.entries.back(), "launch: \"/opt/tools/ed\"|" + output);
  EXPECT_NE(ReadFile(output).find("Size : 3 of 3 Bytes"), std::string::npos);
}

}  // namespace
}  // namespace ov::test
