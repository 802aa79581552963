/*
 * Reads octaview's arguments into a CommandLine and answers the actions that need no window.
 * ParseCommandLine walks OptionReader's items in order. It returns early with PrintHelp or
 * PrintVersion at the first such option, or with a UsageError at the first bad item. Checks that
 * involve several options run after the loop. AnswerWithoutWindow then prints the help, the
 * version or the usage message and gives the exit code; for the two run actions it prints nothing
 * and returns 0.
 */
#include "app/command_line.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "octaview_version.h"
#include "platform/options.h"
#include "platform/text.h"

namespace ov {

namespace {

// The short form printed after every usage error's own message; it is also the first line of
// kHelp.
const char kUsageLine[] = "usage: octaview [FILE] | --notepad FILE | --bytes FILE [--encoding ENCODING]\n";
const char kHelp[] =
    "usage: octaview [FILE] | --notepad FILE | --bytes FILE [--encoding ENCODING]\n"
    "Opens the Octaview window, which writes a byte-by-byte listing of a file\n"
    "and opens it in an editor. With FILE, the window starts with FILE chosen\n"
    "as the file to list, as if picked with Browse.\n"
    "\n"
    "  -h, --help          show this text\n"
    "  -V, --version       show the version\n"
    "  --notepad FILE      open FILE in Octaview's Notepad, as Process does with\n"
    "                      the listing\n"
    "  --bytes FILE        show FILE's listing in the Notepad, made from its bytes\n"
    "                      as they are shown, at any size; no listing file is\n"
    "                      written (File > Save Listing As... writes one)\n"
    "  --encoding ENCODING with --bytes: utf-8 (the default) or windows-1252, as\n"
    "                      octaview-list --encoding\n"
    "  --                  ends the options (for a FILE that begins with '-')\n"
    "\n"
    "Exit status: 0 when the window or the Notepad closes, or this text or the\n"
    "version is printed; 1 when no graphical display can be opened, the\n"
    "Notepad's FILE cannot be opened or standard output cannot be written;\n"
    "2 for a usage error.\n"
    "octaview-list writes the same listing without the window. See octaview(1).\n";

// Every usage error goes through here; the other fields keep their defaults, since only action and
// error are read for it.
CommandLine Usage(const std::string& what) {
  CommandLine c;
  c.action = CommandLine::Action::UsageError;
  c.error = what;
  return c;
}

// The text on standard output, which may be closed or a pipe whose reader
// has gone (`octaview --help | head -1`): that is no failure.
int Print(const std::string& text) {
  // With SIGPIPE ignored, a write to a pipe whose reader has gone fails with EPIPE instead of
  // killing the process.
  std::signal(SIGPIPE, SIG_IGN);
  const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
  // A failed write or flush still counts as success when errno is EPIPE; any other failure is
  // reported with strerror and gives 1.
  if ((written && std::fflush(stdout) == 0) || errno == EPIPE) return 0;
  std::fprintf(stderr, "octaview: (standard output): %s\n", std::strerror(errno));
  return 1;
}

}  // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args) {
  // item.option is compared with these values, so their order must match the table's order.
  enum OptionIndex { kHelpOption, kVersionOption, kNotepadOption, kBytesOption, kEncodingOption };
  OptionReader reader(args, {{"--help", "-h", false},
                             {"--version", "-V", false},
                             {"--notepad", "", true},
                             {"--bytes", "", true},
                             {"--encoding", "", true}});
  // Kept apart from c.encoding, which defaults to Utf8, so that an explicit "--encoding utf-8"
  // without --bytes is still refused.
  bool encodingGiven = false;
  CommandLine c;
  for (OptionReader::Item item = reader.Next(); item.kind != OptionReader::Kind::End; item = reader.Next()) {
    switch (item.kind) {
      case OptionReader::Kind::End: break;
      case OptionReader::Kind::Operand:
        // A second operand, as in "octaview a b", is an error.
        if (c.start.inputFile) return Usage("extra operand '" + Shown(item.word) + "'");
        c.start.inputFile = item.word;
        break;
      case OptionReader::Kind::Unknown: return Usage("unknown option '" + Shown(item.word) + "'");
      case OptionReader::Kind::MissingValue:
        // Only three options take a value, so any option other than --encoding is asking for a
        // FILE.
        return Usage("option '" + item.word + "' needs " + (item.word == "--encoding" ? "an ENCODING" : "a FILE"));
      case OptionReader::Kind::Option:
        switch (item.option) {
          // These return at once, so later words are never read: "octaview --help --bogus" prints
          // the help, but "octaview --bogus --help" is a usage error.
          case kHelpOption: c.action = CommandLine::Action::PrintHelp; return c;
          case kVersionOption: c.action = CommandLine::Action::PrintVersion; return c;
          case kNotepadOption:
          case kBytesOption:
            // --notepad and --bytes share one action, so "--notepad a --bytes b" is refused;
            // notepadBytes records which of the two was given.
            if (c.action == CommandLine::Action::RunNotepad) return Usage("one FILE for the Notepad");
            c.action = CommandLine::Action::RunNotepad;
            c.notepadFile = item.value;
            c.notepadBytes = item.option == kBytesOption;
            break;
          case kEncodingOption: {
            const auto encoding = ListingEncodingNamed(item.value);
            if (!encoding) return Usage("unknown encoding '" + Shown(item.value) + "' (utf-8 or windows-1252)");
            c.encoding = *encoding;
            encodingGiven = true;
            break;
          }
        }
        break;
    }
  }
  // Checked after the loop because the operand may come on either side: "octaview x --notepad y"
  // and "octaview --notepad y x" both fail here.
  if (c.action == CommandLine::Action::RunNotepad && c.start.inputFile)
    return Usage("extra operand '" + Shown(*c.start.inputFile) + "'");
  // Also after the loop, so "--encoding windows-1252 --bytes f" is accepted in either order, but
  // --encoding with --notepad or alone is refused.
  if (encodingGiven && !c.notepadBytes) return Usage("option '--encoding' goes with --bytes");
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
    // main calls this only for the other actions; these fall through to 0.
    case CommandLine::Action::RunWindow:
    case CommandLine::Action::RunNotepad: break;
  }
  return 0;
}

}  // namespace ov
