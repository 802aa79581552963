// octaview-list: the Process command from the command line.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <unistd.h>

#include "engine/process_command.h"
#include "engine/progress_state.h"
#include "platform/errors.h"
#include "platform/fileio.h"

namespace {

const char kUsage[] =
    "usage: octaview-list [--size 1k|8k|all|COUNT] INPUT LISTING\n"
    "  Writes the listing of INPUT's first 1 KB (default), 8 KB, COUNT bytes or\n"
    "  all of it to LISTING (\"-\" for standard output).\n";

// Progress on a terminal: one line on standard error, redrawn when the
// percentage changes.
class TerminalProgress : public ov::ProgressState {
 public:
  explicit TerminalProgress(bool enabled) : enabled_(enabled) {}
  ~TerminalProgress() override { Clear(); }

  void SetStatus(const std::string& text) override {
    ProgressState::SetStatus(text);
    shownPercent_ = -1;
  }
  void SetPosition(int64_t value) override {
    ProgressState::SetPosition(value);
    if (!enabled_) return;
    int64_t span = GetMax() - GetMin();
    int percent = span <= 0 ? 100 : static_cast<int>((ShownPosition() - GetMin()) * 100 / span);
    if (percent == shownPercent_) return;
    shownPercent_ = percent;
    std::fprintf(stderr, "\r%s %3d%%", Status().c_str(), percent);
    drawn_ = true;
  }
  void Clear() {
    if (drawn_) std::fputs("\r\033[K", stderr);
    drawn_ = false;
  }

 private:
  bool enabled_;
  bool drawn_ = false;
  int shownPercent_ = -1;
};

class RecordedMessage : public ov::MessageSink {
 public:
  void ShowMessage(const std::string& text) override { last = text; }
  std::string last;
};

int Fail(const std::string& message) {
  std::fprintf(stderr, "octaview-list: %s\n", message.c_str());
  return 1;
}

int Usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::string size = "1k";
  std::string paths[2];
  int pathCount = 0;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (arg == "--size") {
      if (++i >= argc) return Usage();
      size = argv[i];
    } else if (arg.rfind("--size=", 0) == 0) {
      size = arg.substr(7);
    } else if (arg.size() > 1 && arg[0] == '-' && arg != "-" && pathCount < 2 && arg != "--") {
      return Usage();
    } else if (arg == "--") {
      for (++i; i < argc; ++i) {
        if (pathCount == 2) return Usage();
        paths[pathCount++] = argv[i];
      }
    } else {
      if (pathCount == 2) return Usage();
      paths[pathCount++] = arg;
    }
  }
  if (pathCount != 2) return Usage();

  ov::ProcessRequest request;
  request.openFileText = request.inputFileName = paths[0];
  request.outFileText = request.outputFileName = paths[1];
  request.listingToStdout = paths[1] == "-";
  if (size == "1k" || size == "1K") {
    request.sizeChoice = ov::SizeChoice::First1K;
  } else if (size == "8k" || size == "8K") {
    request.sizeChoice = ov::SizeChoice::First8K;
  } else if (size == "all") {
    request.sizeChoice = ov::SizeChoice::TotalFile;
  } else {
    request.sizeChoice = ov::SizeChoice::UserSpecified;
    request.userText = size;
  }

  // A closed pipe shows up as EPIPE from write, handled below.
  std::signal(SIGPIPE, SIG_IGN);

  TerminalProgress progress(::isatty(STDERR_FILENO) == 1);
  RecordedMessage messages;
  try {
    request.totalText = std::to_string(ov::MeasureFile(request.inputFileName));
    ov::ProcessOutcome outcome = ov::RunProcessCommand(request, progress, messages, nullptr);
    progress.Clear();
    if (outcome == ov::ProcessOutcome::Stopped) return Fail(messages.last);
    return 0;
  } catch (const ov::EInOutError& e) {
    progress.Clear();
    if (e.SysErrno() == EPIPE) {
      // The reader has gone (e.g. `| head`): end as quietly as cat would.
      std::signal(SIGPIPE, SIG_DFL);
      std::raise(SIGPIPE);
      return 141;
    }
    return Fail(e.Message());
  } catch (const ov::Exception& e) {
    progress.Clear();
    return Fail(e.Message());
  } catch (const std::bad_alloc&) {
    progress.Clear();
    return Fail(ov::EOutOfMemory().Message());
  }
}
