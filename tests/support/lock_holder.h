// Another process holding a settings folder's lock, as a writer stopped with
// Ctrl+Z or by a debugger in the middle of a save would.
#pragma once

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace ov::test {

class FolderLockHolder {
 public:
  // Returns once the child holds the lock; Holding() says whether it does.
  explicit FolderLockHolder(const std::string& folder) {
    int ready[2];
    if (::pipe(ready) != 0) return;
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(ready[0]);
      // Only async-signal-safe calls here: the test may have threads.
      const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (fd < 0 || ::flock(fd, LOCK_EX) != 0) ::_exit(1);
      const char held = 1;
      if (::write(ready[1], &held, 1) != 1) ::_exit(1);
      // A test that dies before Release() leaves no holder for long.
      ::alarm(120);
      for (;;) ::pause();
    }
    ::close(ready[1]);
    char held = 0;
    ssize_t got;
    do {
      got = ::read(ready[0], &held, 1);
    } while (got < 0 && errno == EINTR);
    ::close(ready[0]);
    holding_ = pid_ > 0 && got == 1;
  }
  ~FolderLockHolder() { Release(); }
  FolderLockHolder(const FolderLockHolder&) = delete;
  FolderLockHolder& operator=(const FolderLockHolder&) = delete;

  bool Holding() const { return holding_; }

  // Ends the holder, and with it its lock.
  void Release() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    int status;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    holding_ = false;
  }

 private:
  pid_t pid_ = -1;
  bool holding_ = false;
};

}  // namespace ov::test
