// Reading a stream that cannot be measured first (standard input): to its
// end, keeping only the bytes that will be listed.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ov {

struct StreamBytes {
  std::vector<uint8_t> kept;  // the first `limit` bytes, or all of them
  int64_t total = 0;          // every byte read, kept or not
};

// Reads `fd` until end of file. `limit` < 0 keeps everything. `name` is the
// path given to EInOutError on failure. `onRead(total)` is called after each
// block read.
StreamBytes ReadStream(int fd, int64_t limit, const std::string& name,
                       const std::function<void(int64_t)>& onRead);

}  // namespace ov
