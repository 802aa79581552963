// Starting another program, as the desktop shell does. It lives with the
// platform stand-ins so the shell's implementation needs nothing from above.
#pragma once

#include <string>

namespace ov {

// `file` is the program or document (a program's path may be enclosed in
// double quotation marks), `parameters` its one argument. The outcome is not
// reported.
class Launcher {
 public:
  virtual ~Launcher() = default;
  virtual void ShellExecute(const std::string& file, const std::string& parameters) = 0;
};

}  // namespace ov
