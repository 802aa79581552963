// What the Notepad tests share: a listing of known bytes written by the
// listing code itself, dialogs that record instead of showing, and a help
// viewer and shell that do nothing, and a fixture that opens windows on
// them.
#pragma once

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "listing/listing.h"
#include "ui/common/help_viewer.h"
#include "platform/launcher.h"
#include "support/string_output.h"
#include "support/temp_dir.h"
#include "ui/common/dialogs.h"
#include "ui/notepad/notepad.h"
#include "document/text_document.h"

namespace ov::test {

// The listing of `bytes`, as the program writes it.
inline std::string ListingOf(const std::vector<uint8_t>& bytes) {
  StringOutput out;
  const auto n = static_cast<int64_t>(bytes.size());
  WriteListingHeader(out, "/data/input.bin", n, std::to_string(n));
  for (int64_t k = 1; k <= SegmentCount(n); ++k) WriteSegment(out, bytes.data(), n, k);
  return out.Text();
}

// Bytes 0, 1, ... n-1: each byte's value is its number in the file less one.
inline std::vector<uint8_t> Counting(int n) {
  std::vector<uint8_t> bytes;
  for (int i = 0; i < n; ++i) bytes.push_back(static_cast<uint8_t>(i));
  return bytes;
}

// The help viewer and the desktop, recording what was asked of them.
class NoHelp : public HelpViewer {
 public:
  std::vector<int64_t> topics;
  void WinHelp(const std::string&, int command, int64_t data) override {
    if (command == HELP_CONTEXT) topics.push_back(data);
  }
};

class NoShell : public Launcher {
 public:
  LaunchResult ShellExecute(const std::string&, const std::vector<std::string>&) override { return {}; }
};

class RecordingDialogs : public Dialogs {
 public:
  std::vector<std::string> messages;
  std::vector<std::string> errors;
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  std::vector<std::string> questions;
  int answer = mrNo;  // to every question
  int MessageDlg(const std::string& text) override {
    questions.push_back(text);
    return answer;
  }
  void ShowError(const std::string& text) override { errors.push_back(text); }
  // The open dialog: confirms `chosen` when set, else is cancelled; the
  // titles it was shown with are kept.
  std::string chosen;
  std::vector<std::string> openTitles;
  bool ExecuteOpenDialog(OpenDialogState& state) override;
  std::vector<std::string> choices;
  std::vector<std::vector<std::string>> buttons;  // each choice's, in order
  int choice = 0;                  // the button pressed in every choice
  std::function<void()> onChoice;  // runs while a choice is "open"
  int AskChoice(const std::string& text, const std::vector<std::string>& offered) override {
    choices.push_back(text);
    buttons.push_back(offered);
    if (onChoice) onChoice();
    return choice;
  }
};

// Runs one of the window's long operations (`start`) and lets the event
// loop run until it ends, as a user waits: true when it did what was asked.
template <class Start>
bool Finish(NotepadWindow& window, Start start) {
  QSignalSpy ended(&window, &NotepadWindow::operationEnded);
  start();
  if (ended.isEmpty() && !ended.wait(120'000)) {
    ADD_FAILURE() << "the operation did not end";
    return false;
  }
  return ended.first().at(0).toBool();
}

// Notepad windows on files of a fresh folder, with the doubles above.
class NotepadWindowTest : public ::testing::Test {
 protected:
  std::unique_ptr<NotepadWindow> OpenWindow(const std::string& path) {
    auto window = std::make_unique<NotepadWindow>(dir_ / "Octaview.INI", help_, shell_, dialogs_);
    window->Open(path);
    // The lines are found in the background; Go To Byte looks at those found.
    for (int i = 0; i < 6000 && !window->Document().LinesComplete(); ++i) QTest::qWait(10);
    EXPECT_TRUE(window->Document().LinesComplete());
    return window;
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    const std::string path = dir_ / name;
    WriteFile(path, bytes);
    return path;
  }

  TempDir dir_;
  NoHelp help_;
  NoShell shell_;
  RecordingDialogs dialogs_;
};

}  // namespace ov::test

#include "ui/common/open_dialog.h"

inline bool ov::test::RecordingDialogs::ExecuteOpenDialog(OpenDialogState& state) {
  openTitles.push_back(state.Title);
  if (chosen.empty()) return false;
  state.FileName = chosen;
  return true;
}
