#include "settings/appdir.h"

#include <unistd.h>

#include <vector>

namespace ov {

std::string AppDir() {
  // readlink() does not say whether it cut the name short, so grow the
  // buffer until the answer leaves room to spare.
  std::vector<char> buf(256);
  for (;;) {
    const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) return "./";
    if (static_cast<std::size_t>(n) < buf.size()) {
      const std::string exe(buf.data(), static_cast<std::size_t>(n));
      const std::size_t slash = exe.rfind('/');
      if (slash == std::string::npos) return "./";
      return exe.substr(0, slash + 1);
    }
    buf.resize(buf.size() * 2);
  }
}

std::string SettingsFilePath() { return AppDir() + "Octaview.INI"; }

}  // namespace ov
