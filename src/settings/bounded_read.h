// Opening and reading a settings file without ever blocking and within a
// size bound, so that no path makes a read or a write hang or take memory
// without limit.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/fd.h"

namespace ov {

// A settings file holds three short lines. One larger than this is damaged
// or not a settings file at all: it reads as all defaults and is never
// rewritten.
constexpr off_t kMaxSettingsFileSize = off_t{16} << 20;

// Opens an existing settings file with `flags` without ever blocking: only a
// path that names a regular file is opened at all (so no device or FIFO is
// opened), O_NONBLOCK and O_NOCTTY cover one swapped in meanwhile, and fstat
// checks what was really opened, filling `st`. No descriptor for anything
// but a regular file of at most kMaxSettingsFileSize bytes; errno is then
// ENOENT only when nothing is there.
UniqueFd OpenSettingsFile(const std::string& path, int flags, struct stat& st);

// Hands out the lines of a file one at a time, holding only the line being
// looked at, so a read costs the longest line rather than the whole file.
// A lone CR and a lone LF each end a line (CR LF gives an empty line between
// them). Gives up past kMaxSettingsFileSize bytes, for a file that grows
// while it is read.
class LineReader {
 public:
  explicit LineReader(int fd) : fd_(fd) {}

  // The next line without its line end, valid until the next call; false at
  // the end of the file or when the file could not be read to its end.
  bool Next(std::string_view& text);

 private:
  void Fill();

  int fd_;
  std::string buffer_;
  std::size_t start_ = 0;    // first byte of the current line
  std::size_t scanned_ = 0;  // bytes from start_ on known to hold no line end
  off_t total_ = 0;
  bool atEnd_ = false;
  bool failed_ = false;
};

// Reads the rest of a file of at most kMaxSettingsFileSize bytes into `out`;
// false when it cannot, or when the file has grown past the bound.
bool ReadAllBounded(int fd, std::string& out, off_t expectedSize);

}  // namespace ov
