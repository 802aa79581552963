// Reading a stream that cannot be measured first (standard input): only as
// far as the listing needs, or to its end for all of it, dropping the bytes
// before the listed ones and keeping the listed ones: the first block in
// memory, the rest in a temporary file, so that memory stays the same for
// any length.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/fd.h"

namespace ov {

// One read of up to n bytes from `fd`: how many came, 0 at its end. A
// descriptor that another program left non-blocking is waited for.
std::size_t ReadSome(int fd, uint8_t* buf, std::size_t n, const std::string& name);

// An unnamed file in the temporary folder ($TMPDIR, else /tmp), open for
// reading and writing, gone with its descriptor; raises ETemporaryFolder,
// naming the folder, when it cannot be made.
UniqueFd TemporaryFile();
// Raises ETemporaryFolder for `err`, naming the temporary folder and whether
// TMPDIR chose it.
[[noreturn]] void RaiseTemporaryFolderError(int err);

struct StreamBytes {
  std::vector<uint8_t> head;  // the first kept bytes, at most `inMemory`
  int64_t kept = 0;           // every byte kept: the `limit` after the skipped ones, or all of them
  int64_t total = 0;          // every byte read, skipped, kept or only counted
  bool ended = false;         // the stream's end was met: `total` is its length
  // Fills `into` with the next `n` kept bytes after `head`, in order;
  // raises ETemporaryFolder when they cannot be read back.
  void ReadKept(uint8_t* into, std::size_t n);

  UniqueFd spool;  // the kept bytes after `head`, read from its start
};

// Reads `fd`: the first `skip` bytes are read and dropped, then `limit` bytes
// kept, the first `inMemory` of them in `head`; nothing past them is read,
// so an endless stream ends and what follows stays for the next reader.
// With `limit` < 0 it reads to the end of file and keeps all after `skip`.
// `name` is the path given to EInOutError when the stream fails; a fault of
// the temporary file raises ETemporaryFolder. `onRead(total)` is called after
// each block read.
StreamBytes ReadStream(int fd, int64_t skip, int64_t limit, std::size_t inMemory, const std::string& name,
                       const std::function<void(int64_t)>& onRead);

}  // namespace ov
