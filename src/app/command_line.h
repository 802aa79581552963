// octaview's command line: a file to start with, --help and --version, read
// before Qt sees anything, so that the answers need no display.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "listing/encoding.h"

namespace ov {

// What the window starts with.
struct StartOptions {
  // Chosen as the input as if picked with Browse (a file manager's Open
  // With passes it); unset, the window starts with no input chosen.
  std::optional<std::string> inputFile;
};

struct CommandLine {
  // RunNotepad: `--notepad FILE`, Octaview's Notepad on one listing, the way
  // Process starts it for the Notepad stand-in.
  enum class Action { RunWindow, RunNotepad, PrintHelp, PrintVersion, UsageError };
  Action action = Action::RunWindow;
  StartOptions start;
  std::string notepadFile;  // for RunNotepad
  // `--bytes FILE`: the Notepad shows FILE's listing made from its bytes
  // (a live listing) in `encoding`, instead of FILE's text.
  bool notepadBytes = false;
  ListingEncoding encoding = ListingEncoding::Utf8;
  std::string error;  // for UsageError: what was wrong, names shown escaped
};

// `args` are the arguments after the program's name. "--" ends the options;
// a lone "-" is a file name.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// For every action but RunWindow: prints the help, the version or the usage
// message and returns the exit code (0, or 2 for a usage error; 1 when
// standard output cannot be written).
int AnswerWithoutWindow(const CommandLine& command);

}  // namespace ov
