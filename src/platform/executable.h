// The running program's own executable, as /proc/self/exe names it.
#pragma once

#include <string>

namespace ov {

// The executable's full path with its links resolved, or empty when the link
// cannot be read.
std::string ExecutablePath();

}  // namespace ov
