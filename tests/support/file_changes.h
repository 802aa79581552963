// What another program does to a file while the Notepad holds it: an
// append, a rewrite in place that keeps the size, a replace by rename.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace ov::test {

inline void AppendTo(const std::string& path, const std::string& bytes) {
  FILE* f = std::fopen(path.c_str(), "ab");
  ASSERT_NE(f, nullptr);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// The same inode and size: only the modification time tells. Within one
// clock tick the time may not move, so it is set to a time long past.
inline void RewriteStartInPlace(const std::string& path, const std::string& bytes) {
  const int fd = ::open(path.c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::pwrite(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
  ::close(fd);
  struct timespec times[2] = {{0, UTIME_OMIT}, {1, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Another file moved over `path` (mv new f), made in `folder`.
inline void ReplaceByRename(const std::string& path, const std::string& folder, const std::string& bytes) {
  WriteFile(folder + "/new", bytes);
  ASSERT_EQ(std::rename((folder + "/new").c_str(), path.c_str()), 0);
}

}  // namespace ov::test
