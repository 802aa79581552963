#include "cli/terminal_progress.h"

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace ov {

namespace {

// Set while a progress line stands on the terminal, for the signal handler.
volatile std::sig_atomic_t gProgressShown = 0;

// Interrupted (Ctrl-C, kill): clear the progress line, then die of the
// signal as if it had not been caught.
extern "C" void ClearProgressAndDie(int sig) {
  if (gProgressShown) (void)!::write(STDERR_FILENO, "\r\033[K", 4);
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

}  // namespace

TerminalProgress::TerminalProgress(bool enabled) : enabled_(enabled) {
  if (!enabled_) return;
  for (int sig : {SIGINT, SIGTERM}) {
    struct sigaction old {};
    // A signal ignored by whoever started us (nohup, a background job)
    // stays ignored.
    if (::sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    struct sigaction sa {};
    sa.sa_handler = ClearProgressAndDie;
    sigemptyset(&sa.sa_mask);
    ::sigaction(sig, &sa, nullptr);
  }
}

TerminalProgress::~TerminalProgress() { Clear(); }

void TerminalProgress::SetStatus(const std::string& text) {
  ProgressState::SetStatus(text);
  shownPercent_ = -1;
}

void TerminalProgress::SetPosition(int64_t value) {
  ProgressState::SetPosition(value);
  if (!enabled_ || Status().empty()) return;
  int64_t span = GetMax() - GetMin();
  int percent = span <= 0 ? 100 : static_cast<int>((ShownPosition() - GetMin()) * 100 / span);
  if (percent <= shownPercent_) return;
  shownPercent_ = percent;
  std::fprintf(stderr, "\r%s %3d%%", Status().c_str(), percent);
  drawn_ = true;
  gProgressShown = 1;
}

void TerminalProgress::ShowBytesRead(int64_t bytes) {
  if (!enabled_ || Status().empty()) return;
  const int mib = static_cast<int>(std::min<int64_t>(bytes >> 20, INT_MAX));
  if (mib <= shownPercent_) return;
  shownPercent_ = mib;
  std::fprintf(stderr, "\r%s %d MiB", Status().c_str(), mib);
  drawn_ = true;
  gProgressShown = 1;
}

void TerminalProgress::Clear() {
  if (drawn_) std::fputs("\r\033[K", stderr);
  drawn_ = false;
  gProgressShown = 0;
}

bool OutputIsAFile(const std::string& path) {
  struct stat st;
  if (path == "-") return ::fstat(STDOUT_FILENO, &st) == 0 && S_ISREG(st.st_mode);
  if (::stat(path.c_str(), &st) != 0) return errno == ENOENT;
  return S_ISREG(st.st_mode);
}

}  // namespace ov
