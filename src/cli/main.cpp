// octaview-list: the Process command from the command line.
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/listing_job.h"
#include "listing/listing.h"
#include "engine/progress_state.h"
#include "platform/errors.h"
#include "platform/fileio.h"
#include "platform/strtoint.h"
#include "platform/text.h"
#include "octaview_version.h"

namespace {

const char kUsageLine[] = "usage: octaview-list [--skip OFFSET] [--size SIZE] [--encoding ENCODING] INPUT LISTING\n";
const char kHelp[] =
    "usage: octaview-list [--skip OFFSET] [--size SIZE] [--encoding ENCODING] INPUT LISTING\n"
    "Writes a byte-by-byte listing of SIZE bytes of INPUT, from its start or\n"
    "after OFFSET bytes, to LISTING.\n"
    "INPUT - reads standard input to its end; LISTING - writes to standard output.\n"
    "\n"
    "  -s, --size SIZE      how much to list (default 1k):\n"
    "                         all           the whole input\n"
    "                         COUNT[UNIT]   at most COUNT bytes; COUNT in decimal\n"
    "                                       (300) or hexadecimal ($40, 0x40, x40),\n"
    "                                       UNIT k or K (1024), m or M (1024^2),\n"
    "                                       g or G (1024^3): 1k, 8k, 4k, 16m; at\n"
    "                                       most 2147483647 bytes; leading blanks\n"
    "                                       and a + are taken, as in the window's\n"
    "                                       size field (' 12', +12)\n"
    "  -j, --skip OFFSET    start after OFFSET bytes (default 0), in the words of\n"
    "                       COUNT[UNIT] above; the header then says \"from byte\n"
    "                       OFFSET+1\"; past the end nothing is listed. Standard\n"
    "                       input reads the skipped bytes and drops them.\n"
    "  --encoding ENCODING  how bytes 127-255 and the input's name are written:\n"
    "                         utf-8         (the default) as their Windows-1252\n"
    "                                       characters in UTF-8 (E9 as \u00e9), seven\n"
    "                                       invisible ones by name (DEL, SHY, ...),\n"
    "                                       so that any editor shows one column\n"
    "                                       per byte\n"
    "                         windows-1252  every byte as itself, one byte per\n"
    "                                       character, for tools and editors that\n"
    "                                       read Windows-1252; editors may\n"
    "                                       misalign the rows\n"
    "  -h, --help           show this text\n"
    "  -V, --version        show the version\n"
    "\n"
    "Exit status: 0 done, 1 a file could not be read or written, 2 usage error.\n"
    "When INPUT cannot be read to the end, a LISTING file is left empty; standard\n"
    "output holds what was sent before.\n"
    "The settings file is neither read nor written. See octaview-list(1).\n";

// How the header and the messages name a hyphen.
const char kStdinName[] = "(standard input)";
const char kStdoutName[] = "(standard output)";

// Set while a progress line stands on the terminal, for the signal handler.
volatile std::sig_atomic_t gProgressShown = 0;

// Interrupted (Ctrl-C, kill): clear the progress line, then die of the
// signal as if it had not been caught.
extern "C" void ClearProgressAndDie(int sig) {
  if (gProgressShown) (void)!::write(STDERR_FILENO, "\r\033[K", 4);
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

// Progress on a terminal: one line on standard error, redrawn when the
// shown value grows, and cleared at the end whatever happens. A position
// that drops under the same status is the reset before the next status
// and is not drawn; nor is anything before the first status.
class TerminalProgress : public ov::ProgressState {
 public:
  explicit TerminalProgress(bool enabled) : enabled_(enabled) {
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
  ~TerminalProgress() override { Clear(); }

  void SetStatus(const std::string& text) override {
    ProgressState::SetStatus(text);
    shownPercent_ = -1;
  }
  void SetPosition(int64_t value) override {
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
  // For a stream of unknown length: the bytes read so far, in whole MiB.
  void ShowBytesRead(int64_t bytes) override {
    if (!enabled_ || Status().empty()) return;
    const int mib = static_cast<int>(std::min<int64_t>(bytes >> 20, INT_MAX));
    if (mib <= shownPercent_) return;
    shownPercent_ = mib;
    std::fprintf(stderr, "\r%s %d MiB", Status().c_str(), mib);
    drawn_ = true;
    gProgressShown = 1;
  }
  void Clear() {
    if (drawn_) std::fputs("\r\033[K", stderr);
    drawn_ = false;
    gProgressShown = 0;
  }

 private:
  bool enabled_;
  bool drawn_ = false;
  int shownPercent_ = -1;
};

int Usage(const std::string& what) {
  std::fprintf(stderr, "octaview-list: %s\n%sTry 'octaview-list --help' for more information.\n",
               what.c_str(), kUsageLine);
  return 2;
}

int Fail(const std::string& path, const std::string& message) {
  if (path.empty()) {
    std::fprintf(stderr, "octaview-list: %s\n", message.c_str());
  } else {
    std::fprintf(stderr, "octaview-list: %s: %s\n", ov::Shown(path).c_str(), message.c_str());
  }
  return 1;
}

// The window's text for an I/O error, with a reason after the codes that
// say nothing to a Unix user ("I/O error 32").
std::string IoMessage(const ov::EInOutError& e) {
  std::string text = e.Message();
  if (text.rfind("I/O error ", 0) != 0) return text;
  std::string reason;
  if (e.SysErrno() != 0) {
    reason = std::strerror(e.SysErrno());
    if (!reason.empty() && reason[0] >= 'A' && reason[0] <= 'Z') reason[0] = static_cast<char>(reason[0] - 'A' + 'a');
  } else if (e.ErrorCode() == 32) {
    reason = "the listing is the input file, or another program is writing it";
  }
  return reason.empty() ? text : text + " (" + reason + ")";
}

// --help and --version: the text on standard output, which may be closed.
int Print(const std::string& text) {
  std::signal(SIGPIPE, SIG_IGN);
  try {
    std::unique_ptr<ov::BufferedWriter> out = ov::StandardOutputFile();
    out->Write(text);
    out->Close();
    return 0;
  } catch (const ov::EInOutError& e) {
    return e.SysErrno() == EPIPE ? 0 : Fail(kStdoutName, IoMessage(e));
  }
}

// A skip option as a count of bytes, in the words of a size; any count from
// 0. Returns the usage message in `error` when the text is wrong.
int64_t ParseSkip(const std::string& text, std::string& error) {
  const ov::SizeText skip = ov::ReadSizeText(text);
  if (skip.reading == ov::SizeText::Reading::Count && skip.count >= 0) return skip.count;
  const std::string shown = ov::Shown(text);
  error = skip.reading == ov::SizeText::Reading::TooLarge
              ? "offset '" + shown + "' is too large"
              : "invalid offset '" + shown + "' (use a count such as 36, 0x24 or 4k)";
  return 0;
}

// A size option as a limit in bytes; std::nullopt (with `all` set) for the
// whole input. Takes every count the window's typed size takes, with a unit.
// Returns the usage message in `error` when the text is wrong.
std::optional<int64_t> ParseSize(const std::string& text, bool& all, std::string& error) {
  all = text == "all";
  if (all) return std::nullopt;
  const ov::SizeText size = ov::ReadSizeText(text);
  const std::string shown = ov::Shown(text);
  if (size.reading == ov::SizeText::Reading::NotANumber ||
      (size.reading == ov::SizeText::Reading::Count && size.count < 0)) {
    error = "invalid size '" + shown + "' (use all, or a count such as 300, 0x40 or 4k)";
  } else if (size.reading == ov::SizeText::Reading::Count && size.count == 0) {
    error = "invalid size '" + shown + "': list at least 1 byte";
  } else if (size.reading == ov::SizeText::Reading::TooLarge || size.count > INT32_MAX) {
    error = "size '" + shown + "' is too large: at most 2147483647 bytes (all lists any length)";
  } else {
    return size.count;
  }
  return std::nullopt;
}

// The listing goes to a regular file: named (and so created as one), or
// standard output redirected to a file. Never a terminal or a pipe.
bool ListingIsAFile(const std::string& listing) {
  struct stat st;
  if (listing == "-") return ::fstat(STDOUT_FILENO, &st) == 0 && S_ISREG(st.st_mode);
  if (::stat(listing.c_str(), &st) != 0) return errno == ENOENT;
  return S_ISREG(st.st_mode);
}

// Whether argv[i] is the option `longName` (or `shortName`, when given),
// as "--name VALUE", "--name=VALUE", "-c VALUE" or "-cVALUE". Its value goes
// to `value`, which stays empty when a separate value is missing; i moves
// past a separate value.
bool TakeOption(int argc, char** argv, int& i, const std::string& longName, const std::string& shortName,
                std::optional<std::string>& value) {
  const std::string arg = argv[i];
  value.reset();
  if (arg == longName || (!shortName.empty() && arg == shortName)) {
    if (i + 1 < argc) value = argv[++i];
    return true;
  }
  if (arg.rfind(longName + "=", 0) == 0) {
    value = arg.substr(longName.size() + 1);
    return true;
  }
  if (!shortName.empty() && arg.rfind(shortName, 0) == 0) {
    value = arg.substr(shortName.size());
    return true;
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  std::string sizeText = "1k";
  bool all = false;
  int64_t limit = 1024;  // the window's first choice, First 1K
  ov::ListingEncoding encoding = ov::ListingEncoding::Utf8;
  int64_t skip = 0;
  std::string paths[2];
  int pathCount = 0;
  bool optionsDone = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (optionsDone || arg == "-" || arg.empty() || arg[0] != '-') {
      if (pathCount == 2) return Usage("extra operand '" + ov::Shown(arg) + "'");
      paths[pathCount++] = arg;
      continue;
    }
    if (arg == "--") {
      optionsDone = true;
    } else if (arg == "--help" || arg == "-h") {
      return Print(kHelp);
    } else if (arg == "--version" || arg == "-V") {
      return Print("octaview-list " OCTAVIEW_VERSION "\n");
    } else if (std::optional<std::string> value; TakeOption(argc, argv, i, "--skip", "-j", value)) {
      if (!value) return Usage("option '" + arg + "' needs an OFFSET");
      std::string error;
      skip = ParseSkip(*value, error);
      if (!error.empty()) return Usage(error);
    } else if (TakeOption(argc, argv, i, "--size", "-s", value)) {
      if (!value) return Usage("option '" + arg + "' needs a SIZE");
      sizeText = *value;
      std::string error;
      std::optional<int64_t> parsed = ParseSize(sizeText, all, error);
      if (!error.empty()) return Usage(error);
      if (parsed) limit = *parsed;
    } else if (TakeOption(argc, argv, i, "--encoding", "", value)) {
      if (!value) return Usage("option '--encoding' needs an ENCODING");
      const std::optional<ov::ListingEncoding> named = ov::ListingEncodingNamed(*value);
      if (!named) return Usage("invalid encoding '" + ov::Shown(*value) + "' (use utf-8 or windows-1252)");
      encoding = *named;
    } else {
      return Usage("unknown option '" + ov::Shown(arg) + "'");
    }
  }
  if (pathCount == 0) return Usage("missing INPUT and LISTING operands");
  if (pathCount == 1) return Usage("missing LISTING operand after '" + ov::Shown(paths[0]) + "'");
  for (const std::string& path : paths) {
    if (ov::IsBlank(path)) return Usage("blank operand '" + ov::Shown(path) + "'");
  }
  const std::string& inputPath = paths[0];
  const std::string& listingPath = paths[1];

  // A closed pipe shows up as EPIPE from write, handled below.
  std::signal(SIGPIPE, SIG_IGN);
  // Past the file-size limit (ulimit -f) a write then fails with EFBIG:
  // "I/O error 223" and exit 1, the listing holding what was written, as on
  // a full disk, instead of the program being killed.
  std::signal(SIGXFSZ, SIG_IGN);

  ov::ListingJob job;
  job.fromStandardInput = inputPath == "-";
  job.inputPath = job.fromStandardInput ? std::string() : inputPath;
  job.toStandardOutput = listingPath == "-";
  job.listingPath = job.toStandardOutput ? std::string() : listingPath;
  if (!all) job.limit = limit;
  job.skip = skip;
  job.shownName = job.fromStandardInput ? kStdinName : inputPath;
  job.encoding = encoding;

  TerminalProgress progress(::isatty(STDERR_FILENO) == 1 && ListingIsAFile(listingPath));
  try {
    ov::RunListingJob(job, progress);
    progress.Clear();
    return 0;
  } catch (const ov::EInOutError& e) {
    progress.Clear();
    if (e.SysErrno() == EPIPE) {
      // The reader has gone (e.g. `| head`): end as quietly as cat would.
      std::signal(SIGPIPE, SIG_DFL);
      std::raise(SIGPIPE);
      return 141;
    }
    return Fail(e.Path() == "-" ? kStdoutName : e.Path(), IoMessage(e));
  } catch (const ov::EOutOfMemory& e) {
    progress.Clear();
    return Fail(inputPath == "-" ? kStdinName : inputPath, e.Message());
  } catch (const std::bad_alloc&) {
    progress.Clear();
    return Fail(inputPath == "-" ? kStdinName : inputPath, ov::EOutOfMemory().Message());
  } catch (const ov::Exception& e) {
    progress.Clear();
    return Fail("", e.Message());
  }
}
