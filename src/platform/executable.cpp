#include "platform/executable.h"

#include <unistd.h>

#include <vector>

namespace ov {

std::string ExecutablePath() {
  // readlink() does not say whether it cut the name short, so grow the
  // buffer until the answer leaves room to spare.
  std::vector<char> buf(256);
  for (;;) {
    const ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) return std::string();
    if (static_cast<std::size_t>(n) < buf.size()) return std::string(buf.data(), static_cast<std::size_t>(n));
    buf.resize(buf.size() * 2);
  }
}

}  // namespace ov
