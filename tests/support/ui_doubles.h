// Scriptable stand-ins for the desktop (dialogs, shell, help viewer) that
// write one shared log, and a fixture that builds the main window on them.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "ui/main_window/Octaview.h"
#include "ui/main_window/help_routing.h"
#include "ui/common/desktop_services.h"

namespace ov::test {

// Everything the window asked of its surroundings, in order.
struct EventLog {
  std::vector<std::string> entries;
  void Add(std::string e) { entries.push_back(std::move(e)); }
};

using OpenScript = std::function<bool(OpenDialogState&)>;

// The user confirms `path` in the open dialog.
inline OpenScript ChooseFile(const std::string& path) {
  return [path](OpenDialogState& s) {
    s.FileName = path;
    return true;
  };
}
// The user cancels the open dialog.
inline OpenScript CancelDialog() {
  return [](OpenDialogState&) { return false; };
}

class ScriptedDialogs : public Dialogs {
 public:
  explicit ScriptedDialogs(EventLog& log) : log_(log) {}

  std::deque<int> answers;               // for the questions, in order
  std::deque<OpenScript> openScripts;    // for the open dialogs, in order
  std::vector<OpenDialogState> openSeen; // each open dialog as it was shown
  std::function<void(const std::string&)> onMessage;  // runs while a message is "open"
  std::function<void()> onOpen;                       // runs while an open dialog is "open"

  void ShowMessage(const std::string& text) override {
    log_.Add("message: " + text);
    if (onMessage) onMessage(text);
  }
  int MessageDlg(const std::string& text) override {
    log_.Add("question: " + text);
    if (answers.empty()) {
      ADD_FAILURE() << "unexpected question: " << text;
      return mrNo;
    }
    const int answer = answers.front();
    answers.pop_front();
    return answer;
  }
  void ShowError(const std::string& text) override { log_.Add("error: " + text); }
  bool ExecuteOpenDialog(OpenDialogState& state) override {
    log_.Add("open: " + state.Title);
    openSeen.push_back(state);
    if (onOpen) onOpen();
    if (openScripts.empty()) {
      ADD_FAILURE() << "unexpected open dialog: " << state.Title;
      return false;
    }
    OpenScript script = openScripts.front();
    openScripts.pop_front();
    OpenDialogState changed = state;
    if (!script(changed)) return false;  // a cancel leaves everything as it was
    state = changed;
    return true;
  }

 private:
  EventLog& log_;
};

class RecordingLauncher : public Launcher {
 public:
  explicit RecordingLauncher(EventLog& log) : log_(log) {}
  LaunchResult ShellExecute(const std::string& file, const std::string& parameters) override {
    log_.Add("launch: " + file + "|" + parameters);
    return {};
  }

 private:
  EventLog& log_;
};

class RecordingHelp : public HelpViewer {
 public:
  explicit RecordingHelp(EventLog& log) : log_(log) {}
  void WinHelp(const std::string& helpFile, int command, int64_t data) override {
    log_.Add("help: " + helpFile + "|" + std::to_string(command) + "|" + std::to_string(data));
  }

 private:
  EventLog& log_;
};

// Answers the next application-modal window of type T from the event loop
// that the modal window runs: `answer` gets it once it is the active modal
// widget. Stops when destroyed, so it never outlives its test.
template <class T>
class ModalAnswerer {
 public:
  explicit ModalAnswerer(std::function<void(T*)> answer) : answer_(std::move(answer)) {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      if (T* modal = qobject_cast<T*>(QApplication::activeModalWidget())) {
        timer_.stop();
        answered_ = true;
        answer_(modal);
      }
    });
    timer_.start(10);
  }
  bool Answered() const { return answered_; }

 private:
  std::function<void(T*)> answer_;
  QTimer timer_;
  bool answered_ = false;
};

// The window's private state, for the tests that check what a choice left
// behind or forge a state no control can reach.
class WindowProbe {
 public:
  explicit WindowProbe(TfrmOctaview& window) : w_(window) {}
  std::string& InputFileName() { return w_.InputFileName; }
  std::string& OutputFileName() { return w_.OutputFileName; }
  std::string& EditorFileName() { return w_.EditorFileName; }
  TOpenDialog& dlgOpen() { return w_.dlgOpen_; }
  SizeChoice Size() const { return w_.SizeChoice(); }
  std::string GetWindowsDir() const { return w_.GetWindowsDir(); }

 private:
  TfrmOctaview& w_;
};

// A main window on scripted services, with its settings file in a fresh
// folder. By default an editor is recorded there, so showing the window asks
// nothing.
class WindowTest : public ::testing::Test {
 protected:
  static constexpr const char* kHelpFile = "D:\\NonWork\\Octaview\\OCTAVIEW.HLP";

  void SetUp() override {
    SetApplicationHelpFile(kHelpFile);
    SetApplicationTitle("Octaview File reader");
  }
  void TearDown() override { window.reset(); }

  std::string SettingsPath() const { return dir / "Octaview.INI"; }
  void RecordSettings(const std::string& text) { WriteFile(SettingsPath(), text); }

  // Builds the window (not shown) on the scripted services.
  TfrmOctaview& Build(std::string settingsPath = "") {
    TfrmOctaview::Services s;
    s.dialogs = &dialogs;
    s.launcher = &launcher;
    s.help = &help;
    s.settingsPath = settingsPath.empty() ? SettingsPath() : settingsPath;
    window = std::make_unique<TfrmOctaview>(s);
    return *window;
  }
  // Builds, shows and activates the window; its first showing runs the
  // editor check against the settings file as the test left it.
  TfrmOctaview& Open(std::string settingsPath = "") {
    Build(std::move(settingsPath));
    window->show();
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
    return *window;
  }
  // The usual start: an editor recorded, the window open.
  TfrmOctaview& OpenWithEditor(const std::string& editor = "/opt/tools/editor") {
    RecordSettings("[Options]\r\nEditor=" + editor + "\r\n");
    return Open();
  }

  WindowProbe State() { return WindowProbe(*window); }

  template <class T = QWidget>
  T* Find(const char* name) const {
    T* found = window->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }

  TempDir dir;
  EventLog log;
  ScriptedDialogs dialogs{log};
  RecordingLauncher launcher{log};
  RecordingHelp help{log};
  std::unique_ptr<TfrmOctaview> window;
};

}  // namespace ov::test
