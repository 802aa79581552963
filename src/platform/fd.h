// Descriptors as the whole program uses them: one owner that closes on every
// way out, and reads and writes that ride out signals (EINTR) and short
// transfers.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <sys/types.h>

// Every offset the program passes to the system is 64 bits wide.
static_assert(sizeof(off_t) == 8, "build with _FILE_OFFSET_BITS=64");

namespace ov {

// Owns a descriptor (or none, -1) and closes it when it goes.
class UniqueFd {
 public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  ~UniqueFd() { Reset(); }
  UniqueFd(UniqueFd&& other) noexcept : fd_(other.Release()) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;

  int Get() const { return fd_; }
  explicit operator bool() const { return fd_ >= 0; }
  // Gives the descriptor up without closing it.
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  // Closes the one held (its result ignored) and takes `fd`.
  void Reset(int fd = -1);
  // Closes the one held and reports how that went: 0, or an errno (a
  // failed close can be the first word of a failed write on some file
  // systems). The descriptor is gone either way.
  int Close();

 private:
  int fd_ = -1;
};

// read(2), again after EINTR: the bytes read (0 at end of file), or -1 with
// errno set.
ssize_t ReadRetrying(int fd, void* buf, std::size_t n);

// What waiting for an exclusive flock(2) on a descriptor came to.
enum class LockWait {
  kHeld,      // taken
  kUnlocked,  // the file system keeps no locks: nothing to wait for
  kBusy,      // another holder kept it for all of the patience
};

// Tries the lock without blocking, again and again, for at most `patience`:
// a blocking flock would leave the caller waiting for as long as another
// holder pleases (stopped with Ctrl+Z, or in a dialog).
LockWait LockWithin(int fd, std::chrono::milliseconds patience);

// Writes all `n` bytes, again after EINTR and short writes. 0 when all were
// written, else the errno of the write that failed.
int WriteAll(int fd, const void* data, std::size_t n);

// pread(2) at `offset` until `n` bytes or the end of the file, again after
// EINTR and short reads: the bytes read (fewer than n only at the end), or -1
// with errno set.
ssize_t PreadAll(int fd, void* buf, std::size_t n, int64_t offset);

// pwrite(2) of all `n` bytes at `offset`, again after EINTR and short writes.
// 0 when all were written, else the errno of the write that failed;
// `written`, when given, says how many were written before it.
int PwriteAll(int fd, const void* data, std::size_t n, int64_t offset, std::size_t* written = nullptr);

}  // namespace ov
