// Starting another program, as the desktop shell does. It lives with the
// platform stand-ins so the shell's implementation needs nothing from above.
#pragma once

#include <string>
#include <vector>

namespace ov {

// Whether a program was started, and if not, why, in words for the user
// ("it does not exist").
struct LaunchResult {
  bool started = true;
  std::string reason;
};

// `file` is a program (a path, or a name looked up in PATH) started with
// `arguments`, or, given no arguments, a document or address to open. What the
// started program does afterwards is not followed.
class Launcher {
 public:
  virtual ~Launcher() = default;
  virtual LaunchResult ShellExecute(const std::string& file, const std::vector<std::string>& arguments) = 0;
};

}  // namespace ov
