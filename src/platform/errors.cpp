/*
 * Turns Linux errno values into the Windows-style codes that EInOutError carries, and those codes
 * into the texts the user sees. IoCodeForErrno picks the code and TextFor words it. RaiseIoError
 * joins the two and keeps the path outside the message. ENotAFile and ETemporaryFolder instead
 * write their own message through the OwnText constructor while still carrying a code.
 */
#include "platform/errors.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include "platform/text.h"

namespace ov {

// A code with no text of its own, such as 31 from IoCodeForErrno's default, falls through to the
// number: "I/O error 31".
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

ENotAFile::ENotAFile(const std::string& path, const std::string& kind)
    : EInOutError(OwnText{}, 5, Shown(path) + " is " + kind + ", not a file.") {}

// The code comes from the folder, so an ENOENT on a TMPDIR folder whose parent exists gives 2, and
// on one whose parent is missing gives 3.
ETemporaryFolder::ETemporaryFolder(int sysErrno, const std::string& folder, bool fromTmpdir)
    : EInOutError(OwnText{}, IoCodeForErrno(sysErrno, folder),
                  "temporary folder " + Shown(folder) +
                      (fromTmpdir ? " (from TMPDIR): " : " (set TMPDIR to choose another): ") +
                      std::strerror(sysErrno),
                  sysErrno) {}

std::string LineBreakInNameText(const std::string& path) {
  return Shown(path) + " has a line break in its name. Rename it to list it.";
}

std::string ErrorBoxText(const std::string& message) {
  // The unsigned cast makes every byte of a multibyte UTF-8 character sort after '.', so such an
  // ending gets a stop. "Disk full" becomes "Disk full.", while "done." and "(x)" stay as they
  // are, since ')' sorts before '.'.
  if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
  return message;
}

namespace {
// True when the folder that would hold `path` exists and is a folder.
bool FolderPartExists(const std::string& path) {
  // For "/a" the slash is at 0 and the folder is "/". For "a/b/c" it is "a/b".
  std::string::size_type slash = path.find_last_of('/');
  if (slash == std::string::npos) return true;  // the current folder
  std::string folder = slash == 0 ? "/" : path.substr(0, slash);
  struct stat st;
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
}  // namespace

int IoCodeForErrno(int err, const std::string& path) {
  switch (err) {
    // For example, "gone/x" with no folder "gone" gives 3 (Invalid filename), while a missing "x"
    // in an existing folder gives 2.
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
    // The rest take the nearest Windows system error code, so no Linux
    // number ever shows as if it were one.
    case ELOOP:
    case ENAMETOOLONG: return 3;
    case EBADF: return 6;            // ERROR_INVALID_HANDLE
    case ENOMEM: return 8;           // ERROR_NOT_ENOUGH_MEMORY
    case EXDEV: return 17;           // ERROR_NOT_SAME_DEVICE
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM: return 21;       // ERROR_NOT_READY
    case ESPIPE: return 25;          // ERROR_SEEK
    case ETXTBSY: return 32;         // ERROR_SHARING_VIOLATION
    case EAGAIN: return 33;          // ERROR_LOCK_VIOLATION
    case EOPNOTSUPP: return 50;      // ERROR_NOT_SUPPORTED
    case ESTALE:
    case ENOLINK:
    case ECOMM:
    case EREMOTEIO:
    case ECONNRESET:
    case ENOTCONN: return 59;        // ERROR_UNEXP_NET_ERR
    case EEXIST: return 80;          // ERROR_FILE_EXISTS
    case EINVAL: return 87;          // ERROR_INVALID_PARAMETER
    case EPIPE: return 109;          // ERROR_BROKEN_PIPE
    case ETIMEDOUT: return 121;      // ERROR_SEM_TIMEOUT
    case EBUSY: return 170;          // ERROR_BUSY
    case EFBIG:
    case EOVERFLOW: return 223;      // ERROR_FILE_TOO_LARGE
    default: return 31;              // ERROR_GEN_FAILURE, EIO among others
  }
}

// The message is TextFor's alone; the path is kept for Path().
void RaiseIoError(int err, const std::string& path) {
  throw EInOutError(IoCodeForErrno(err, path), err, path);
}

}  // namespace ov
