// A limit on the size of files this process writes, for the rest of a scope:
// past it a write fails with EFBIG, which stands in for a full disk without
// a device (a device is never a listing). SIGXFSZ is ignored meanwhile, so
// the write fails instead of killing the test.
#pragma once

#include <csignal>
#include <sys/resource.h>

namespace ov::test {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    if (::getrlimit(RLIMIT_FSIZE, &was_) != 0) return;
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit = was_;
    limit.rlim_cur = bytes;
    applied_ = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~FileSizeLimit() {
    if (applied_) ::setrlimit(RLIMIT_FSIZE, &was_);
    if (oldHandler_ != SIG_ERR) std::signal(SIGXFSZ, oldHandler_);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

  // False when the limit could not be set: the test must not go on.
  bool Applied() const { return applied_; }

 private:
  struct rlimit was_ {};
  void (*oldHandler_)(int) = SIG_ERR;
  bool applied_ = false;
};

}  // namespace ov::test
