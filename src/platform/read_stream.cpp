#include "platform/read_stream.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "platform/errors.h"
#include "platform/fileio.h"

namespace ov {

namespace {
constexpr std::size_t kBlock = std::size_t{64} << 10;
}  // namespace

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

// The temporary folder: TMPDIR, or /tmp when it is unset or empty.
struct TemporaryFolder {
  std::string path;
  bool fromTmpdir;
};
TemporaryFolder TheTemporaryFolder() {
  const char* dir = std::getenv("TMPDIR");
  if (dir != nullptr && *dir != '\0') return {dir, true};
  return {"/tmp", false};
}

void RaiseTemporaryFolderError(int err) {
  const TemporaryFolder folder = TheTemporaryFolder();
  throw ETemporaryFolder(err, folder.path, folder.fromTmpdir);
}

// An unnamed file in the temporary folder, gone with its descriptor.
UniqueFd TemporaryFile() {
  const std::string folder = TheTemporaryFolder().path;
  UniqueFd fd(::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600));
  if (fd) return fd;
  // A file system without unnamed files: a named one, unlinked at once.
  std::string path = folder + "/octaview-XXXXXX";
  fd.Reset(::mkostemp(path.data(), O_CLOEXEC));
  if (!fd) RaiseTemporaryFolderError(errno);
  ::unlink(path.c_str());
  return fd;
}

void StreamBytes::ReadKept(uint8_t* into, std::size_t n) {
  // Every kept byte was written there: reading them back fails only with the
  // temporary file.
  try {
    ReadExactly(spool.Get(), into, n, std::string());
  } catch (const EInOutError& e) {
    RaiseTemporaryFolderError(e.SysErrno() != 0 ? e.SysErrno() : EIO);
  }
}

StreamBytes ReadStream(int fd, int64_t skip, int64_t limit, std::size_t inMemory, const std::string& name,
                       const std::function<void(int64_t)>& onRead) {
  StreamBytes r;
  std::vector<uint8_t> block(kBlock);
  int64_t toSkip = std::max<int64_t>(skip, 0);
  int64_t toKeep = limit < 0 ? INT64_MAX : limit;
  while (limit < 0 || toSkip > 0 || toKeep > 0) {
    // Never past the bytes still needed, skipped ones first.
    const int64_t wanted = toSkip > 0 ? toSkip : toKeep;
    const std::size_t got =
        ReadSome(fd, block.data(), static_cast<std::size_t>(std::min<int64_t>(wanted, kBlock)), name);
    if (got == 0) {
      r.ended = true;
      break;
    }
    r.total += static_cast<int64_t>(got);
    const uint8_t* p = block.data();
    std::size_t left = got;
    const std::size_t dropped = static_cast<std::size_t>(std::min<int64_t>(toSkip, static_cast<int64_t>(left)));
    toSkip -= static_cast<int64_t>(dropped);
    p += dropped;
    left -= dropped;
    const std::size_t kept = static_cast<std::size_t>(std::min<int64_t>(toKeep, static_cast<int64_t>(left)));
    toKeep -= static_cast<int64_t>(kept);
    r.kept += static_cast<int64_t>(kept);
    // Grown as bytes arrive rather than reserved up front: a large size on
    // a short stream must not cost its memory.
    const std::size_t toHead = std::min(kept, inMemory - r.head.size());
    r.head.insert(r.head.end(), p, p + toHead);
    if (kept > toHead) {
      if (!r.spool) r.spool = TemporaryFile();
      if (const int err = WriteAll(r.spool.Get(), p + toHead, kept - toHead)) RaiseTemporaryFolderError(err);
    }
    onRead(r.total);
  }
  if (r.spool && ::lseek(r.spool.Get(), 0, SEEK_SET) < 0) RaiseTemporaryFolderError(errno);
  return r;
}

}  // namespace ov
