/*
 * Opens the folder (the current one for an empty name); only when that succeeds does it wait up to
 * kPatience for the lock. A failed open leaves it kUnlocked.
 */
#include "settings/folder_lock.h"

#include <fcntl.h>

namespace ov {

FolderLock::FolderLock(const std::string& folder)
    : fd_(::open(folder.empty() ? "." : folder.c_str(),
                 O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC)) {
  if (fd_) state_ = Wait();
}

FolderLock::State FolderLock::Wait() {
  switch (LockWithin(fd_.Get(), kPatience)) {
    case LockWait::kHeld: return State::kHeld;
    case LockWait::kBusy: return State::kBusy;
    case LockWait::kUnlocked: break;
  }
  // A file system without locks: unlocked, as ever.
  return State::kUnlocked;
}

}  // namespace ov
