// Starting programs the way the desktop shell does, without a shell command
// line: the program and its arguments go to exec as they are.
#pragma once

#include <string>
#include <vector>

#include "platform/launcher.h"

namespace ov {

// The program and arguments that would start `file` with `arguments`, or an
// empty list when nothing can be started. A bare name is looked up in PATH;
// a file or address that is not a program, given no arguments, is opened with
// the desktop's default handler (xdg-open).
std::vector<std::string> ShellCommandFor(const std::string& file, const std::vector<std::string>& arguments);

// Starts argv[0] with the given arguments, detached: not waited for, and
// reaped so it never lingers as a zombie. Returns whether exec was reached:
// it went through, or had not answered after 2 s (an exec hanging on a stuck
// file system, which is not waited out). When not, `error` (if given)
// receives the errno of the failed step (0 for an empty argv).
bool StartDetached(const std::vector<std::string>& argv, int* error = nullptr);

// Full path of an executable file named `name` (through PATH when the name
// holds no '/'), or empty.
std::string FindProgram(const std::string& name);

class ShellLauncher : public Launcher {
 public:
  // Not started: the reason names what is missing or the system's error
  // from exec.
  LaunchResult ShellExecute(const std::string& file, const std::vector<std::string>& arguments) override;
};

}  // namespace ov
