#include "platform/file_identity.h"

namespace ov {

namespace {

int64_t Ns(const timespec& t) { return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec; }

}  // namespace

bool FileIdentity::operator==(const FileIdentity& o) const {
  if (exists != o.exists) return false;
  return !exists || (device == o.device && inode == o.inode && size == o.size && mtimeNs == o.mtimeNs &&
                     ctimeNs == o.ctimeNs);
}

FileIdentity IdentityOfStat(const struct stat& st) {
  FileIdentity id;
  id.exists = true;
  id.device = st.st_dev;
  id.inode = st.st_ino;
  id.size = static_cast<int64_t>(st.st_size);
  id.mtimeNs = Ns(st.st_mtim);
  id.ctimeNs = Ns(st.st_ctim);
  return id;
}

FileIdentity IdentityOfDescriptor(int fd) {
  struct stat st;
  return ::fstat(fd, &st) == 0 ? IdentityOfStat(st) : FileIdentity();
}

FileIdentity IdentityOfPath(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? IdentityOfStat(st) : FileIdentity();
}

FileChange CompareIdentities(const FileIdentity& read, const FileIdentity& now) {
  if (!now.exists) return read.exists ? FileChange::kDeleted : FileChange::kNone;
  if (!read.exists || read.device != now.device || read.inode != now.inode) return FileChange::kReplaced;
  // Size and modification time are what a write moves. The change time
  // moves with them, and alone with a chmod or a rename over the file (its
  // link count drops): the bytes are then as they were.
  if (read.size != now.size || read.mtimeNs != now.mtimeNs) return FileChange::kWritten;
  return read.ctimeNs != now.ctimeNs ? FileChange::kAttributes : FileChange::kNone;
}

}  // namespace ov
