#include "app/command_line.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "octaview_version.h"
#include "platform/text.h"

namespace ov {

namespace {

const char kUsageLine[] = "usage: octaview [FILE] | --notepad LISTING\n";
const char kHelp[] =
    "usage: octaview [FILE] | --notepad LISTING\n"
    "Opens the Octaview window, which writes a byte-by-byte listing of a file\n"
    "and opens it in an editor. With FILE, the window starts with FILE chosen\n"
    "as the file to list, as if picked with Browse.\n"
    "\n"
    "  -h, --help          show this text\n"
    "  -V, --version       show the version\n"
    "  --notepad LISTING   open LISTING in Octaview's Notepad, as Process does\n"
    "  --                  ends the options (for a FILE that begins with '-')\n"
    "\n"
    "Exit status: 0 when the window or the Notepad closes, or this text or the\n"
    "version is printed; 1 when no graphical display can be opened, LISTING\n"
    "cannot be opened or standard output cannot be written; 2 for a usage error.\n"
    "octaview-list writes the same listing without the window. See octaview(1).\n";

CommandLine Usage(const std::string& what) {
  CommandLine c;
  c.action = CommandLine::Action::UsageError;
  c.error = what;
  return c;
}

// The text on standard output, which may be closed or a pipe whose reader
// has gone (`octaview --help | head -1`): that is no failure.
int Print(const std::string& text) {
  std::signal(SIGPIPE, SIG_IGN);
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  if ((written && std::fflush(stdout) == 0) || errno == EPIPE) return 0;
  std::fprintf(stderr, "octaview: (standard output): %s\n", std::strerror(errno));
  return 1;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  CommandLine c;
  bool optionsDone = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (optionsDone || arg == "-" || arg.empty() || arg[0] != '-') {
      if (c.start.inputFile) return Usage("extra operand '" + Shown(arg) + "'");
      c.start.inputFile = arg;
    } else if (arg == "--") {
      optionsDone = true;
    } else if (arg == "--help" || arg == "-h") {
      c.action = CommandLine::Action::PrintHelp;
      return c;
    } else if (arg == "--version" || arg == "-V") {
      c.action = CommandLine::Action::PrintVersion;
      return c;
    } else if (arg == "--notepad") {
      if (i + 1 >= args.size()) return Usage("option '--notepad' needs a FILE");
      c.action = CommandLine::Action::RunNotepad;
      c.notepadFile = args[++i];
    } else {
      return Usage("unknown option '" + Shown(arg) + "'");
    }
  }
  if (c.action == CommandLine::Action::RunNotepad && c.start.inputFile)
    return Usage("extra operand '" + Shown(*c.start.inputFile) + "'");
  return c;
}

int AnswerWithoutWindow(const CommandLine& command) {
  switch (command.action) {
    case CommandLine::Action::PrintHelp: return Print(kHelp);
    case CommandLine::Action::PrintVersion: return Print("octaview " OCTAVIEW_VERSION "\n");
    case CommandLine::Action::UsageError:
      std::fprintf(stderr, "octaview: %s\n%sTry 'octaview --help' for more information.\n", command.error.c_str(),
                   kUsageLine);
      return 2;
    case CommandLine::Action::RunWindow:
    case CommandLine::Action::RunNotepad: break;
  }
  return 0;
}

}  // namespace ov
