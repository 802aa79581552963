// Writers of one folder's settings files take turns, as Windows serialises
// its profile functions system-wide.
#pragma once

#include <chrono>
#include <string>

#include "platform/fd.h"

namespace ov {

// An exclusive lock on a folder, held from construction to destruction
// (closing the folder's descriptor releases it). The lock is taken on the
// folder, not on the file: the durable replace renames a new inode over the
// file, so a second writer would lock the old inode and then read a content
// that is already gone. A lock file would need a writable folder and would
// be left lying about; the folder is there whenever the file is.
// Where the folder cannot be opened for reading (mode -r) or its file system
// keeps no locks, nothing is locked and the write goes on unlocked; nothing
// else could be done there.
class FolderLock {
 public:
  // How long a writer waits for another one. A save holds the lock for the
  // few milliseconds of one read, write and fsync, so 2 s is far beyond any
  // honest holder, and still short enough that the user who clicked is not
  // left without an answer: a holder that keeps it longer is stopped (Ctrl+Z,
  // a debugger) or stuck (a hung network file system).
  static constexpr std::chrono::milliseconds kPatience{2000};

  // `folder` ends in "/", or is empty for the current folder.
  explicit FolderLock(const std::string& folder);

  // True when the lock is held.
  bool Held() const { return state_ == State::kHeld; }

  // True when another holder kept the lock for all of kPatience: the write
  // must fail rather than go on unlocked.
  bool Busy() const { return state_ == State::kBusy; }

  // The folder, open for reading; -1 when it could not be opened.
  int FolderFd() const { return fd_.Get(); }

 private:
  enum class State { kUnlocked, kHeld, kBusy };

  // The one place a writer waits for the others: tries the lock without
  // blocking, again and again, for at most kPatience. The window's thread
  // calls this, and a blocking flock() would freeze it for as long as the
  // other holder pleases.
  State Wait();

  UniqueFd fd_;
  State state_ = State::kUnlocked;
};

}  // namespace ov
