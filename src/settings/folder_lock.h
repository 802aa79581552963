// Writers of one folder's settings files take turns, as Windows serialises
// its profile functions system-wide.
#pragma once

#include <string>

#include "platform/fd.h"

namespace ov {

// An exclusive lock on a folder, held from construction to destruction
// (closing the folder's descriptor releases it). The lock is taken on the
// folder, not on the file: the durable replace renames a new inode over the
// file, so a second writer would lock the old inode and then read a content
// that is already gone. A lock file would need a writable folder and would
// be left lying about; the folder is there whenever the file is.
// Where the folder cannot be opened for reading (mode -r) nothing is locked
// and the write goes on unlocked; nothing else could be done there.
class FolderLock {
 public:
  // `folder` ends in "/", or is empty for the current folder.
  explicit FolderLock(const std::string& folder);

  // True when the lock is held.
  bool Held() const { return held_; }

  // The folder, open for reading; -1 when it could not be opened.
  int FolderFd() const { return fd_.Get(); }

 private:
  // The one place a writer waits for the others: blocks until the lock is
  // free. True when it was taken.
  bool Wait();

  UniqueFd fd_;
  bool held_ = false;
};

}  // namespace ov
