// The bytes of a file as it was opened, read with pread in 64 KiB blocks
// through a small cache that any thread may use. Never mapped: a file another
// program cuts under a mapping kills the reader with SIGBUS. The descriptor
// stays open, so a file replaced on disk (a rename over it) keeps being read
// as it was; a write in place is seen from its size and time (Written).
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/file_identity.h"

namespace ov {

class InputFile;

class FileBlocks {
 public:
  static constexpr int64_t kBlock = 64 << 10;

  // Opens `path` without blocking (FIFOs and devices refused with the
  // platform's errors); raises ov::Exception when it cannot.
  explicit FileBlocks(const std::string& path);
  ~FileBlocks();
  FileBlocks(const FileBlocks&) = delete;
  FileBlocks& operator=(const FileBlocks&) = delete;

  const std::string& Path() const { return path_; }
  // The size when opened: the text holds this many of the file's bytes.
  int64_t Size() const { return size_; }
  const FileIdentity& Opened() const { return opened_; }
  int Fd() const;

  // Bytes of the file from `offset` to the end of its block, kept alive by
  // `keep`. What a cut since the open took away reads as NUL bytes rather
  // than moving every later byte.
  struct Span {
    std::shared_ptr<const char> keep;
    const char* data = nullptr;
    std::size_t length = 0;
  };
  Span At(int64_t offset) const;

  // pread of [offset, offset + n) past the cache: the bytes read (fewer at
  // the file's end), or -1 with errno set.
  ssize_t ReadFresh(int64_t offset, char* into, std::size_t n) const;

  // Where the next bytes that are stored start, at or after `offset`: past
  // a hole of a sparse file; `offset` itself when it is not in a hole or
  // the file system cannot tell.
  int64_t NextData(int64_t offset) const;

  // Whether the open file's contents were written since it was opened (an
  // append, a rewrite in place, a cut) while the text still reads them from
  // it. A file replaced by another (rename) leaves the one open untouched,
  // and a file held whole is read from memory: false.
  bool Written() const;

  // Reads the whole file into memory when it is at most `most` bytes and
  // still as it was opened, so that no other program can take bytes from
  // under the text any more (a cut, a rewrite); every read is served from
  // memory from then on. True when it is held.
  bool HoldWhole(int64_t most) const;
  bool HeldWhole() const;

 private:
  std::shared_ptr<const char> Whole() const;

  std::string path_;
  std::unique_ptr<InputFile> file_;
  FileIdentity opened_;
  int64_t size_ = 0;

  struct Cached {
    int64_t index = -1;
    uint64_t used = 0;
    std::shared_ptr<const char> bytes;
  };
  mutable std::mutex mutex_;
  // The whole file, once HoldWhole took it; the cache is then unused.
  mutable std::shared_ptr<const char> whole_;
  mutable std::vector<Cached> cache_;
  mutable uint64_t clock_ = 0;
};

}  // namespace ov
