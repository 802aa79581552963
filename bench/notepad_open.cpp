// How long the Notepad takes to open a listing and to scroll through it: the
// real window on Qt's offscreen platform, timed from reading the file to the
// first painted screen, then frames painted while paging down and jumping to
// the end. Best of several runs. An observation, not a test.
// Usage: octaview-notepad-bench LISTING [RUNS]
#include <QApplication>
#include <QPlainTextEdit>
#include <QScrollBar>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <time.h>

#include "platform/help.h"
#include "platform/launcher.h"
#include "ui/common/dialogs.h"
#include "ui/notepad/notepad.h"

namespace {

class NoHelp : public ov::HelpViewer {
 public:
  void WinHelp(const std::string&, int, int64_t) override {}
};

class NoLauncher : public ov::Launcher {
 public:
  ov::LaunchResult ShellExecute(const std::string&, const std::string&) override { return {}; }
};

// Processor time of this process: what the open costs on an idle machine,
// whatever else the machine is running.
double CpuSeconds() {
  timespec t;
  ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs("usage: octaview-notepad-bench LISTING [RUNS]\n", stderr);
    return 2;
  }
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const std::string listing = argv[1];
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 3;
  struct stat st;
  if (::stat(listing.c_str(), &st) != 0) {
    std::fprintf(stderr, "notepad-bench: cannot stat %s\n", listing.c_str());
    return 1;
  }
  NoHelp help;
  NoLauncher shell;
  ov::QtDialogs dialogs;
  const std::string settings = "/dev/null/none.INI";  // read as all defaults

  ov::TextEncoding encoding = ov::TextEncoding::kUtf8;
  double open = 1e9, openCpu = 1e9, page = 1e9, end = 1e9;
  for (int i = 0; i < runs; ++i) {
    NotepadWindow window(settings, help, shell, dialogs);
    const auto start = std::chrono::steady_clock::now();
    const double cpuStart = CpuSeconds();
    window.Open(listing);
    window.show();
    window.Editor()->viewport()->repaint();
    QApplication::processEvents();
    open = std::min(open, Seconds(start));
    encoding = window.Encoding();
    openCpu = std::min(openCpu, CpuSeconds() - cpuStart);

    // Forty screens down, each painted: the cost of one frame while scrolling.
    QScrollBar* bar = window.Editor()->verticalScrollBar();
    const auto paging = std::chrono::steady_clock::now();
    for (int k = 1; k <= 40; ++k) {
      bar->setValue(bar->value() + bar->pageStep());
      window.Editor()->viewport()->repaint();
    }
    page = std::min(page, Seconds(paging) / 40);

    const auto jump = std::chrono::steady_clock::now();
    window.Editor()->moveCursor(QTextCursor::End);
    window.Editor()->viewport()->repaint();
    QApplication::processEvents();
    end = std::min(end, Seconds(jump));
  }
  std::printf("Notepad, listing of %.1f MB (%s), best of %d:\n"
              "  open to first screen  %.3f s wall, %.3f s processor\n"
              "  one screen down       %.4f s\n"
              "  jump to the end       %.4f s\n",
              static_cast<double>(st.st_size) / 1e6,
              ov::EncodingName(encoding).toStdString().c_str(), runs, open, openCpu, page, end);
  return 0;
}
