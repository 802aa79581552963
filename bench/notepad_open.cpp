// How fast the Notepad shows a file and how much memory it takes: the real
// window on Qt's offscreen platform. One file a run, in a process of its own,
// so that its peak memory is its own. Prints one line: time from exec (given
// by the caller) to the first painted screen, the time for the lines to be
// all found in the background, one screen down, the slowest of 20 jumps to
// random places, the jump to the end (Ctrl+End), each in wall-clock time and
// some also in processor time of the window's thread, and peak resident memory
// above that of the window open on nothing. An observation, not a test.
// With --bytes, FILE is shown as a live listing (octaview --bytes), and the
// jumps are Go To Byte to random bytes.
// Usage: octaview-notepad-bench [--bytes] FILE EXEC_REALTIME_NS
#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <time.h>

#include "ui/common/help_viewer.h"
#include "platform/launcher.h"
#include "ui/common/dialogs.h"
#include "ui/notepad/text_view.h"
#include "ui/notepad/notepad.h"
#include "document/live_listing.h"
#include "document/text_document.h"

namespace {

class NoHelp : public ov::HelpViewer {
 public:
  void WinHelp(const std::string&, int, int64_t) override {}
};

class NoLauncher : public ov::Launcher {
 public:
  ov::LaunchResult ShellExecute(const std::string&, const std::vector<std::string>&) override { return {}; }
};

double Seconds(std::chrono::steady_clock::time_point since) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Processor time of the window's thread: what the open costs it, whatever
// else the machine runs.
double ThreadCpuSeconds() {
  timespec t;
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

int64_t RealtimeNs() {
  timespec t;
  ::clock_gettime(CLOCK_REALTIME, &t);
  return int64_t{t.tv_sec} * 1000000000 + t.tv_nsec;
}

// VmRSS or VmHWM of this process, in KiB.
long StatusKiB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string key;
  long value = 0;
  while (status >> key) {
    if (key == field) {
      status >> value;
      return value;
    }
    status.ignore(1 << 10, '\n');
  }
  return 0;
}

void Paint(ov::TextView* view) {
  view->viewport()->repaint();
  QApplication::processEvents();
}

}  // namespace

int main(int argc, char** argv) {
  const bool bytes = argc > 1 && std::string(argv[1]) == "--bytes";
  if (argc < 3 + (bytes ? 1 : 0)) {
    std::fputs("usage: octaview-notepad-bench [--bytes] FILE EXEC_REALTIME_NS\n", stderr);
    return 2;
  }
  const int64_t execNs = std::atoll(argv[bytes ? 3 : 2]);
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const std::string path = argv[bytes ? 2 : 1];
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    std::fprintf(stderr, "notepad-bench: cannot stat %s\n", path.c_str());
    return 1;
  }
  NoHelp help;
  NoLauncher shell;
  ov::QtDialogs dialogs;
  NotepadWindow window("/dev/null/none.INI", help, shell, dialogs);  // settings read as all defaults
  window.resize(1180, 720);
  window.show();
  ov::TextView* view = window.Editor();
  Paint(view);
  const long emptyKiB = StatusKiB("VmRSS:");

  const auto opening = std::chrono::steady_clock::now();
  const double cpuStart = ThreadCpuSeconds();
  if (bytes) {
    window.OpenBytes(path);
  } else {
    window.Open(path);
  }
  Paint(view);
  const double firstPaint = static_cast<double>(RealtimeNs() - execNs) / 1e9;
  const double open = Seconds(opening);
  const double openCpu = ThreadCpuSeconds() - cpuStart;
  if (bytes) {
    static_cast<const ov::LiveListing&>(window.Shown()).WaitForLines(nullptr);
  } else {
    window.Document().WaitForLines(nullptr);
  }
  const double lines = Seconds(opening);
  QApplication::processEvents();

  // Forty screens down, each painted: one frame while scrolling.
  QScrollBar* bar = view->verticalScrollBar();
  auto paging = std::chrono::steady_clock::now();
  for (int k = 1; k <= 40; ++k) {
    bar->setValue(bar->value() + bar->pageStep());
    Paint(view);
  }
  const double page = Seconds(paging) / 40;

  // Twenty jumps to random places, each painted: the slowest.
  std::mt19937 random(7);
  double jump = 0;
  for (int k = 0; k < 20; ++k) {
    const auto start = std::chrono::steady_clock::now();
    if (bytes) {
      window.GoToByte(1 + static_cast<int64_t>(random() % static_cast<uint64_t>(std::max<off_t>(1, st.st_size))));
    } else {
      bar->setValue(static_cast<int>(random() % static_cast<unsigned>(std::max(1, bar->maximum()))));
    }
    Paint(view);
    jump = std::max(jump, Seconds(start));
  }

  const auto ending = std::chrono::steady_clock::now();
  const double endCpuStart = ThreadCpuSeconds();
  QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
  QApplication::sendEvent(view, &end);
  Paint(view);
  const double toEnd = Seconds(ending);
  const double toEndCpu = ThreadCpuSeconds() - endCpuStart;

  const long peakKiB = StatusKiB("VmHWM:");
  std::printf("%.1f MB %s%s: first paint %.3f s from exec (open %.3f s, %.3f s processor); lines all found %.3f s; "
              "screen down %.4f s; slowest jump %.4f s; Ctrl+End %.4f s (%.4f s processor); "
              "peak memory +%.1f MiB over an empty Notepad (%.1f MiB)\n",
              static_cast<double>(st.st_size) / 1e6, bytes ? "live listing " : "", std::string(ov::ListingEncodingName(window.Encoding())).c_str(),
              firstPaint, open, openCpu, lines, page, jump, toEnd, toEndCpu,
              static_cast<double>(peakKiB - emptyKiB) / 1024.0, static_cast<double>(emptyKiB) / 1024.0);
  return 0;
}
