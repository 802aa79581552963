/*
 * Classifies a stat mode into a FileKind and words it. KindNoun gives the noun, and
 * KindWithArticle and KindTitle build on it. A mode that matches none of the six tests is a
 * "special file".
 */
#include "platform/file_kind.h"

#include <sys/stat.h>

namespace ov {

FileKind KindOfMode(mode_t mode) {
  if (S_ISREG(mode)) return FileKind::Regular;
  if (S_ISDIR(mode)) return FileKind::Folder;
  if (S_ISFIFO(mode)) return FileKind::Fifo;
  if (S_ISSOCK(mode)) return FileKind::Socket;
  if (S_ISCHR(mode)) return FileKind::CharacterDevice;
  if (S_ISBLK(mode)) return FileKind::BlockDevice;
  return FileKind::Other;
}

std::string KindNoun(FileKind kind) {
  switch (kind) {
    case FileKind::Regular: return "file";
    case FileKind::Folder: return "folder";
    case FileKind::Fifo: return "FIFO (named pipe)";
    case FileKind::Socket: return "socket";
    case FileKind::CharacterDevice: return "character device";
    case FileKind::BlockDevice: return "block device";
    case FileKind::Other: break;
  }
  return "special file";
}

// Every noun begins with a consonant sound, so "a" fits each one: "a socket", "a FIFO (named
// pipe)".
std::string KindWithArticle(FileKind kind) { return "a " + KindNoun(kind); }

std::string KindTitle(FileKind kind) {
  std::string noun = KindNoun(kind);
  // Only a leading ASCII lowercase letter is raised: "block device" becomes "Block device", while
  // "FIFO (named pipe)" stays as it is.
  if (!noun.empty() && noun[0] >= 'a' && noun[0] <= 'z') noun[0] = static_cast<char>(noun[0] - 'a' + 'A');
  return noun;
}

}  // namespace ov
