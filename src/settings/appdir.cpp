#include "settings/appdir.h"

#include <fcntl.h>
#include <limits.h>
#include <pwd.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "platform/executable.h"
#include "platform/file_kind.h"
#include "settings/bounded_read.h"

#if !defined(OV_INSTALLED_MARKER) || !defined(OV_MARKER_TO_BINDIR)
#error "the build sets OV_INSTALLED_MARKER and OV_MARKER_TO_BINDIR from the install layout"
#endif

namespace ov {

const char* const kInstalledMarker = OV_INSTALLED_MARKER;
const char* const kMarkerToBinDir = OV_MARKER_TO_BINDIR;

std::string ExecutableDir() {
  const std::string exe = ExecutablePath();
  const std::size_t slash = exe.rfind('/');
  if (slash == std::string::npos) return "./";
  return exe.substr(0, slash + 1);
}

namespace {

// The path with every link and "..", resolved; empty when it does not exist.
// realpath() only looks names up, so nothing can block.
std::string Resolved(const std::string& path) {
  char buf[PATH_MAX];
  return ::realpath(path.c_str(), buf) != nullptr ? std::string(buf) : std::string();
}

}  // namespace

bool IsInstalledCopy(const std::string& exeDir) {
  // stat() opens nothing, so a FIFO or device planted there cannot block;
  // only a regular file counts.
  const std::string marker = exeDir + kInstalledMarker;
  struct stat st {};
  if (::stat(marker.c_str(), &st) != 0 || KindOfMode(st.st_mode) != FileKind::Regular) return false;
  // The marker must lead back to this very folder: beside an install into
  // ~/bin, a build in ~/build reaches ~/share/octaview/installed as well.
  const std::string markerDir = marker.substr(0, marker.rfind('/') + 1);
  const std::string self = Resolved(exeDir);
  return !self.empty() && Resolved(markerDir + kMarkerToBinDir) == self;
}

namespace {

bool IsAbsolute(const char* path) { return path != nullptr && path[0] == '/'; }

// "/a/b//" -> "/a/b"; "/" stays "" so that appending "/x" gives "/x".
std::string WithoutTrailingSlashes(std::string path) {
  while (!path.empty() && path.back() == '/') path.pop_back();
  return path;
}

std::string HomeFromPasswordDatabase() {
  long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buf(size > 0 ? static_cast<std::size_t>(size) : 16384);
  struct passwd pw {};
  struct passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) != 0 || found == nullptr) return "";
  return found->pw_dir != nullptr ? found->pw_dir : "";
}

}  // namespace

std::string UserSettingsDir(const char* xdgConfigHome, const char* home) {
  if (IsAbsolute(xdgConfigHome)) return WithoutTrailingSlashes(xdgConfigHome) + "/octaview/";
  if (IsAbsolute(home)) return WithoutTrailingSlashes(home) + "/.config/octaview/";
  return "";
}

std::string AppDir() {
  const std::string exeDir = ExecutableDir();
  if (!IsInstalledCopy(exeDir)) return exeDir;
  const char* home = ::getenv("HOME");
  std::string dir = UserSettingsDir(::getenv("XDG_CONFIG_HOME"), home);
  if (dir.empty()) {
    const std::string fromDatabase = HomeFromPasswordDatabase();
    dir = UserSettingsDir(nullptr, fromDatabase.c_str());
  }
  // No home folder at all: stay beside the executable, where a write then
  // fails with the usual message naming the file.
  return dir.empty() ? exeDir : dir;
}

std::string DocumentsDirFromUserDirs(const std::string& text, const std::string& home) {
  static const std::string kKey = "XDG_DOCUMENTS_DIR=";
  std::string found;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::size_t at = text.find_first_not_of(" \t", start);
    const bool named = at < end && text.compare(at, kKey.size(), kKey) == 0;
    start = end + 1;
    if (!named) continue;
    at += kKey.size();
    // A double-quoted value, in which a backslash keeps the next character.
    if (at >= end || text[at] != '"') continue;
    std::string value;
    bool closed = false;
    for (++at; at < end; ++at) {
      if (text[at] == '\\' && at + 1 < end) {
        value += text[++at];
      } else if (text[at] == '"') {
        closed = true;
        break;
      } else {
        value += text[at];
      }
    }
    if (!closed) continue;
    if (value.rfind("$HOME", 0) == 0 && (value.size() == 5 || value[5] == '/')) {
      found = home + value.substr(5);
    } else if (value[0] == '/') {
      found = value;
    } else {
      continue;  // neither form the file allows
    }
    found = WithoutTrailingSlashes(found);
    if (found.empty()) found = "/";
  }
  return found;
}

std::string ListingDir() {
  const std::string exeDir = ExecutableDir();
  if (!IsInstalledCopy(exeDir)) return exeDir;
  const char* homeVar = ::getenv("HOME");
  std::string home = IsAbsolute(homeVar) ? std::string(homeVar) : HomeFromPasswordDatabase();
  if (!IsAbsolute(home.c_str())) return exeDir;  // as AppDir() without a home folder
  home = WithoutTrailingSlashes(home);
  const char* xdg = ::getenv("XDG_CONFIG_HOME");
  const std::string config = IsAbsolute(xdg) ? WithoutTrailingSlashes(xdg) : home + "/.config";
  std::string documents;
  struct stat st {};
  const UniqueFd fd = OpenSettingsFile(config + "/user-dirs.dirs", O_RDONLY, st);
  std::string text;
  if (fd && ReadAllBounded(fd.Get(), text, st.st_size)) documents = DocumentsDirFromUserDirs(text, home);
  // The home folder itself, or a folder that is not there (yet), would make
  // the listing fail or land where nobody looks: the home folder then.
  struct stat dir {};
  if (documents.empty() || documents == home || ::stat(documents.c_str(), &dir) != 0 ||
      KindOfMode(dir.st_mode) != FileKind::Folder) {
    return home + "/";
  }
  return documents + "/";
}

std::string SettingsFilePath() { return AppDir() + "Octaview.INI"; }

}  // namespace ov
