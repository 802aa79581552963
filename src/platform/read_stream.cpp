#include "platform/read_stream.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <unistd.h>

#include "platform/errors.h"
#include "platform/fd.h"

namespace ov {

namespace {
constexpr std::size_t kBlock = std::size_t{64} << 10;

// One read, waiting out a descriptor that another program left non-blocking.
std::size_t ReadSome(int fd, uint8_t* buf, std::size_t n, const std::string& name) {
  for (;;) {
    const ssize_t got = ReadRetrying(fd, buf, n);
    if (got >= 0) return static_cast<std::size_t>(got);
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
      pollfd p{fd, POLLIN, 0};
      if (::poll(&p, 1, -1) >= 0 || errno == EINTR) continue;
    }
    RaiseIoError(errno, name);
  }
}
}  // namespace

StreamBytes ReadStream(int fd, int64_t limit, const std::string& name,
                       const std::function<void(int64_t)>& onRead) {
  StreamBytes r;
  // Grow the kept part as bytes arrive rather than reserving `limit` up
  // front: a large size on a short stream must not cost its memory.
  for (;;) {
    const int64_t room = limit < 0 ? INT64_MAX : limit - static_cast<int64_t>(r.kept.size());
    if (room <= 0) break;
    const std::size_t want = static_cast<std::size_t>(std::min<int64_t>(room, kBlock));
    const std::size_t at = r.kept.size();
    r.kept.resize(at + want);
    const std::size_t got = ReadSome(fd, r.kept.data() + at, want, name);
    r.kept.resize(at + got);
    r.total += static_cast<int64_t>(got);
    if (got == 0) return r;
    onRead(r.total);
  }
  // The rest is only counted.
  std::vector<uint8_t> scratch(kBlock);
  for (;;) {
    const std::size_t got = ReadSome(fd, scratch.data(), scratch.size(), name);
    if (got == 0) return r;
    r.total += static_cast<int64_t>(got);
    onRead(r.total);
  }
}

}  // namespace ov
