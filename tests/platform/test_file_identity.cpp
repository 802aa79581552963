// What another program did to a file, told from its identity then and now:
// the one meaning of "changed on disk" the document and the disk guard share.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "platform/file_identity.h"
#include "support/temp_dir.h"

namespace ov {
namespace {

TEST(FileIdentity, WhatBecameOfAFile) {
  const struct {
    const char* name;
    void (*apply)(const std::string& path, const std::string& folder);
    FileChange change;
  } cases[] = {
      {"nothing", [](const std::string&, const std::string&) {}, FileChange::kNone},
      {"appended to",
       [](const std::string& path, const std::string&) {
         FILE* f = std::fopen(path.c_str(), "ab");
         ASSERT_NE(f, nullptr);
         std::fputs("more\n", f);
         std::fclose(f);
       },
       FileChange::kWritten},
      {"rewritten in place, same size",
       [](const std::string& path, const std::string&) {
         const int fd = ::open(path.c_str(), O_WRONLY);
         ASSERT_GE(fd, 0);
         ASSERT_EQ(::pwrite(fd, "ONE", 3, 0), 3);
         ::close(fd);
         // Within one clock tick the time may not move; a set time does.
         struct timespec times[2] = {{0, UTIME_OMIT}, {1, 0}};
         ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
       },
       FileChange::kWritten},
      {"its mode changed", [](const std::string& path, const std::string&) { ASSERT_EQ(::chmod(path.c_str(), 0600), 0); },
       FileChange::kAttributes},
      {"replaced (mv new f)",
       [](const std::string& path, const std::string& folder) {
         test::WriteFile(folder + "/new", "another\n");
         ASSERT_EQ(std::rename((folder + "/new").c_str(), path.c_str()), 0);
       },
       FileChange::kReplaced},
      {"deleted", [](const std::string& path, const std::string&) { ASSERT_EQ(::unlink(path.c_str()), 0); },
       FileChange::kDeleted},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const std::string path = dir / "f.txt";
    test::WriteFile(path, "one\n");
    const int fd = ::open(path.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    const FileIdentity read = IdentityOfDescriptor(fd);
    EXPECT_TRUE(read.exists);
    EXPECT_EQ(read, IdentityOfPath(path));
    c.apply(path, dir.Path());
    EXPECT_EQ(CompareIdentities(read, IdentityOfPath(path)), c.change);
    // The file still open: the one read, unless written to in place.
    const FileChange open = CompareIdentities(read, IdentityOfDescriptor(fd));
    EXPECT_EQ(open == FileChange::kWritten, c.change == FileChange::kWritten);
    ::close(fd);
  }
  EXPECT_FALSE(IdentityOfPath("/nonexistent/octaview").exists);
  EXPECT_EQ(CompareIdentities(FileIdentity(), FileIdentity()), FileChange::kNone);
}

}  // namespace
}  // namespace ov
