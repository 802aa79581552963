// The help viewer's entry point, in the shape of the Windows WinHelp call:
// every request names the help file, a command and its data.
#pragma once

#include <cstdint>
#include <string>

namespace ov {

class HelpViewer {
 public:
  static constexpr int HELP_CONTEXT = 1;  // data: the topic's help number
  static constexpr int HELP_QUIT = 2;     // data: 0
  static constexpr int HELP_FINDER = 11;  // data: 0; the topics window

  virtual ~HelpViewer() = default;
  virtual void WinHelp(const std::string& helpFile, int command, int64_t data) = 0;
};

}  // namespace ov
