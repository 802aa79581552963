// Starting another program, as the desktop shell does. It lives with the
// platform stand-ins so the shell's implementation needs nothing from above.
#pragma once

#include <string>

namespace ov {

// Whether a program was started, and if not, why, in words for the user
// ("it does not exist").
struct LaunchResult {
  bool started = true;
  std::string reason;
};

// `file` is the program or document (a program's path may be enclosed in
// double quotation marks), `parameters` its one argument. What the started
// program does afterwards is not followed.
class Launcher {
 public:
  virtual ~Launcher() = default;
  virtual LaunchResult ShellExecute(const std::string& file, const std::string& parameters) = 0;
};

}  // namespace ov
