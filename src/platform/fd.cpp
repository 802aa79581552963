#include "platform/fd.h"

#include <algorithm>
#include <cerrno>
#include <sys/file.h>
#include <thread>
#include <unistd.h>

namespace ov {

void UniqueFd::Reset(int fd) {
  if (fd_ >= 0) ::close(fd_);
  fd_ = fd;
}

int UniqueFd::Close() {
  const int fd = Release();
  if (fd < 0) return 0;
  // Linux frees the descriptor even when close fails, so it is never retried.
  return ::close(fd) == 0 ? 0 : errno;
}

ssize_t ReadRetrying(int fd, void* buf, std::size_t n) {
  ssize_t got;
  do {
    got = ::read(fd, buf, n);
  } while (got < 0 && errno == EINTR);
  return got;
}

int WriteAll(int fd, const void* data, std::size_t n) {
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    const ssize_t put = ::write(fd, p, n);
    if (put < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    p += put;
    n -= static_cast<std::size_t>(put);
  }
  return 0;
}

ssize_t PreadAll(int fd, void* buf, std::size_t n, int64_t offset) {
  char* p = static_cast<char*>(buf);
  std::size_t done = 0;
  while (done < n) {
    const ssize_t got = ::pread(fd, p + done, n - done, static_cast<off_t>(offset + static_cast<int64_t>(done)));
    if (got < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<ssize_t>(done);
}

int PwriteAll(int fd, const void* data, std::size_t n, int64_t offset, std::size_t* written) {
  const char* p = static_cast<const char*>(data);
  std::size_t done = 0;
  int error = 0;
  while (done < n) {
    const ssize_t put = ::pwrite(fd, p + done, n - done, static_cast<off_t>(offset + static_cast<int64_t>(done)));
    if (put < 0) {
      if (errno == EINTR) continue;
      error = errno;
      break;
    }
    // No progress and no error: the device takes no more.
    if (put == 0) {
      error = ENOSPC;
      break;
    }
    done += static_cast<std::size_t>(put);
  }
  if (written) *written = done;
  return error;
}

namespace {

// The pause between tries: short, since a holder is usually done within
// milliseconds, and a waiter that sleeps long keeps missing the brief moments
// the lock is free between another holder's turns. A thousand tries a second
// cost next to nothing.
constexpr std::chrono::milliseconds kLockPause{1};

}  // namespace

LockWait LockWithin(int fd, std::chrono::milliseconds patience) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + patience;
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return LockWait::kHeld;
    if (errno == EINTR) continue;
    // A file system without locks (ENOLCK, EINVAL ...).
    if (errno != EWOULDBLOCK) return LockWait::kUnlocked;
    const Clock::time_point now = Clock::now();
    if (now >= deadline) return LockWait::kBusy;
    std::this_thread::sleep_for(std::min<Clock::duration>(kLockPause, deadline - now));
  }
}

}  // namespace ov
