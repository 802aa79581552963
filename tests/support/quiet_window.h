// The real main window on Qt's offscreen platform, on desktop services that
// answer at once, for the programs that drive many Process commands in a row
// (the window bench, the window's long run). Its message boxes are quiet, an
// error box ends the program, the open dialog confirms queued picks in order,
// and nothing is launched.
#pragma once

#include <QApplication>
#include <QPushButton>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "ui/main_window/Octaview.h"
#include "ui/common/desktop_services.h"

namespace ov::test {

class QuietDialogs : public ov::Dialogs {
 public:
  explicit QuietDialogs(std::string program) : program_(std::move(program)) {}
  std::deque<std::string> picks;
  std::function<void(const std::string&)> onMessage;

  void ShowMessage(const std::string& text) override {
    if (onMessage) onMessage(text);
  }
  int MessageDlg(const std::string&) override { return ov::mrYes; }
  void ShowError(const std::string& text) override {
    std::fprintf(stderr, "%s: error box: %s\n", program_.c_str(), text.c_str());
    std::exit(1);
  }
  bool ExecuteOpenDialog(ov::OpenDialogState& state) override {
    if (picks.empty()) return false;
    state.FileName = picks.front();
    picks.pop_front();
    return true;
  }

 private:
  std::string program_;
};

class NoLauncher : public ov::Launcher {
 public:
  ov::LaunchResult ShellExecute(const std::string&, const std::string&) override { return {}; }
};

// The window shown, with a settings file of its own at `settings` (an editor
// recorded, so the first showing asks nothing), and `input` and `listing`
// chosen through the Browse buttons.
inline std::unique_ptr<TfrmOctaview> OpenQuietWindow(QuietDialogs& dialogs, NoLauncher& launcher,
                                                     const std::string& settings,
                                                     const std::string& input,
                                                     const std::string& listing) {
  std::ofstream(settings, std::ios::binary) << "[Options]\r\nEditor=/bin/true\r\n";
  TfrmOctaview::Services services;
  services.dialogs = &dialogs;
  services.launcher = &launcher;
  services.settingsPath = settings;
  auto window = std::make_unique<TfrmOctaview>(services);
  window->show();
  QApplication::processEvents();
  dialogs.picks = {input, listing};
  window->findChild<QPushButton*>("cmdBrowse")->click();
  window->findChild<QPushButton*>("cmdBrowseOut")->click();
  return window;
}

}  // namespace ov::test
