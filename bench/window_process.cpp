// The window's Process against the command line on the same file: the real
// main window on Qt's offscreen platform, its Process button clicked with
// the whole file chosen, alternating with whole runs of octaview-list.
// Prints the best time of each and their ratio. An observation, not a test.
// Usage: octaview-window-bench OCTAVIEW_LIST INPUT LISTING [RUNS]
#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>

#include "support/quiet_window.h"

extern char** environ;

namespace {

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// One whole run of the command line, start-up included.
double CommandLine(const std::string& lister, const std::string& input, const std::string& listing) {
  const char* argv[] = {lister.c_str(), "--size", "all", input.c_str(), listing.c_str(), nullptr};
  const auto start = std::chrono::steady_clock::now();
  pid_t pid;
  if (::posix_spawn(&pid, lister.c_str(), nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
    std::fprintf(stderr, "window-bench: cannot start %s\n", lister.c_str());
    std::exit(1);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  const double seconds = Seconds(start);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "window-bench: %s failed\n", lister.c_str());
    std::exit(1);
  }
  return seconds;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fputs("usage: octaview-window-bench OCTAVIEW_LIST INPUT LISTING [RUNS]\n", stderr);
    return 2;
  }
  const std::string lister = argv[1], input = argv[2], listing = argv[3];
  const int runs = argc > 4 ? std::max(1, std::atoi(argv[4])) : 5;

  qputenv("QT_QPA_PLATFORM", "offscreen");
  QTemporaryDir config;
  qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
  qputenv("XDG_RUNTIME_DIR", config.path().toLocal8Bit());
  int qtArgc = 1;
  QApplication app(qtArgc, argv);

  ov::test::QuietDialogs dialogs("window-bench");
  ov::test::NoLauncher launcher;
  const auto window = ov::test::OpenQuietWindow(dialogs, launcher, config.path().toStdString() + "/Octaview.INI",
                                                input, listing);
  window->findChild<QRadioButton*>("rbTotal")->setChecked(true);
  QPushButton* process = window->findChild<QPushButton*>("cmdProcess");

  double bestWindow = 1e9, bestLine = 1e9;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    process->click();
    bestWindow = std::min(bestWindow, Seconds(start));
    QApplication::processEvents();
    bestLine = std::min(bestLine, CommandLine(lister, input, listing));
  }
  std::printf("window Process   %6.3f s (best of %d, offscreen)\n", bestWindow, runs);
  std::printf("command line     %6.3f s (best of %d, whole process)\n", bestLine, runs);
  std::printf("ratio window/command line  %.2f  (target <= 1.10)\n", bestWindow / bestLine);
  return 0;
}
