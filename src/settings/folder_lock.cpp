#include "settings/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>

#include <algorithm>
#include <cerrno>
#include <thread>

namespace ov {

namespace {

// The pause between tries: short, since the other writer is usually done
// within milliseconds, and a waiter that sleeps long keeps missing the brief
// moments the lock is free between another writer's saves. A thousand tries
// a second cost next to nothing.
constexpr std::chrono::milliseconds kPause{1};

}  // namespace

FolderLock::FolderLock(const std::string& folder)
    : fd_(::open(folder.empty() ? "." : folder.c_str(),
                 O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC)) {
  if (fd_) state_ = Wait();
}

FolderLock::State FolderLock::Wait() {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + kPatience;
  for (;;) {
    if (::flock(fd_.Get(), LOCK_EX | LOCK_NB) == 0) return State::kHeld;
    if (errno == EINTR) continue;
    // A file system without locks (ENOLCK, EINVAL ...): unlocked, as ever.
    if (errno != EWOULDBLOCK) return State::kUnlocked;
    const Clock::time_point now = Clock::now();
    if (now >= deadline) return State::kBusy;
    std::this_thread::sleep_for(std::min<Clock::duration>(kPause, deadline - now));
  }
}

}  // namespace ov
