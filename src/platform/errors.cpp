#include "platform/errors.h"

#include <cerrno>
#include <sys/stat.h>

namespace ov {

std::string EInOutError::TextFor(int code) {
  switch (code) {
    case 2: return "File not found";
    case 3: return "Invalid filename";
    case 4: return "Too many open files";
    case 5: return "File access denied";
    case 100: return "Read beyond end of file";
    case 101: return "Disk full";
    case 106: return "Invalid numeric input";
    default: return "I/O error " + std::to_string(code);
  }
}

std::string LineBreakInNameText(const std::string& path) {
  std::string shown;
  for (char c : path) {
    if (c == '\r')
      shown += "\\r";
    else if (c == '\n')
      shown += "\\n";
    else
      shown += c;
  }
  return shown + " has a line break in its name. Rename it to list it.";
}

std::string ErrorBoxText(const std::string& message) {
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
  return message;
}

namespace {
// True when the folder that would hold `path` exists and is a folder.
bool FolderPartExists(const std::string& path) {
  std::string::size_type slash = path.find_last_of('/');
  if (slash == std::string::npos) return true;  // the current folder
  std::string folder = slash == 0 ? "/" : path.substr(0, slash);
  struct stat st;
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
}  // namespace

int IoCodeForErrno(int err, const std::string& path) {
  switch (err) {
    case ENOENT: return FolderPartExists(path) ? 2 : 3;
    case ENOTDIR: return 3;
    case EMFILE:
    case ENFILE: return 4;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR: return 5;
    case ENOSPC:
    case EDQUOT: return 101;
    default: return EInOutError::kErrnoCodeBase + err;
  }
}

void RaiseIoError(int err, const std::string& path) {
  throw EInOutError(IoCodeForErrno(err, path), err);
}

}  // namespace ov
