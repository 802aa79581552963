// Which file a path or descriptor is and when it last changed: taken when a
// file is read, compared later to tell what another program did to it.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <string>

namespace ov {

struct FileIdentity {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  int64_t size = 0;
  int64_t mtimeNs = 0;
  int64_t ctimeNs = 0;
  bool operator==(const FileIdentity& other) const;
  bool operator!=(const FileIdentity& other) const { return !(*this == other); }
};

FileIdentity IdentityOfStat(const struct stat& st);
// The file open as `fd`; exists is false when fstat fails.
FileIdentity IdentityOfDescriptor(int fd);
// What `path` names now, its links followed; exists is false when nothing.
FileIdentity IdentityOfPath(const std::string& path);

// What became of the file read as `read`, now `now`.
enum class FileChange {
  kNone,       // as it was read
  kWritten,    // the same file, its contents written: size or modification time moved
  kAttributes, // the same file, only its status changed (mode, owner, links)
  kReplaced,   // another file under the name (mv new f, an editor's rename)
  kDeleted,    // nothing under the name
};
FileChange CompareIdentities(const FileIdentity& read, const FileIdentity& now);

}  // namespace ov
