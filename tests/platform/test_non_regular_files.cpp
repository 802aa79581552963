// Paths that name no file, and two writers of one listing.
#include <gtest/gtest.h>

#include <functional>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/errors.h"
#include "platform/fileio.h"
#include "support/in_child.h"
#include "support/socket_file.h"
#include "support/temp_dir.h"

namespace ov {
namespace {

using test::Guarded;
using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// What an operation on a path ends with: "ok", or the error's code and text.
template <typename F>
std::string Outcome(F&& operation) {
  try {
    operation();
    return "ok";
  } catch (const EInOutError& e) {
    return std::to_string(e.ErrorCode()) + " " + e.Message();
  }
}

struct SpecialCase {
  std::string path;
  std::string kind;
};

// Each open of each kind, in a child with an alarm: a FIFO without a writer
// blocked the input's open and one without a reader the listing's, /dev/zero
// never ended, /dev/null listed "0 of 0 Bytes".
TEST(SpecialFiles, AreRefusedAtOnceNamingTheirKind) {
  TempDir dir;
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0666), 0);
  ASSERT_TRUE(test::MakeSocketFile(dir / "socket"));
  ASSERT_EQ(::symlink("/dev/zero", (dir / "zero-link").c_str()), 0);
  const SpecialCase cases[] = {{dir / "fifo", "a FIFO (named pipe)"},
                               {dir / "socket", "a socket"},
                               {"/dev/zero", "a character device"},
                               {"/dev/null", "a character device"},
                               {dir / "zero-link", "a character device"}};
  for (const SpecialCase& c : cases) {
    const std::string refused = "5 " + c.path + " is " + c.kind + ", not a file.";
    EXPECT_EQ(Guarded([&] { return Outcome([&] { InputFile f(c.path); }); }), refused);
    EXPECT_EQ(Guarded([&] { return Outcome([&] { MeasureFile(c.path); }); }), refused);
    EXPECT_EQ(Guarded([&] { return Outcome([&] { CreateOutputFile(c.path)->Close(); }); }), refused);
  }
  // Still what they were: nothing was created in their place.
  struct stat st;
  ASSERT_EQ(::stat((dir / "fifo").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  ASSERT_EQ(::lstat((dir / "socket").c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
}

// The refusal names the path escaped, like every name in a message: a control
// character in it cannot forge a line of the message.
TEST(SpecialFiles, TheRefusalShowsTheNameEscaped) {
  TempDir dir;
  const std::string fifo = dir / "a\tfifo\x1b[2J";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
  const std::string refused = "5 " + (dir / "a\\tfifo\\x1B[2J") + " is a FIFO (named pipe), not a file.";
  EXPECT_EQ(Guarded([&] { return Outcome([&] { InputFile f(fifo); }); }), refused);
  EXPECT_EQ(Guarded([&] { return Outcome([&] { CreateOutputFile(fifo)->Close(); }); }), refused);
}

// A FIFO that has a writer waiting, or a reader, is refused the same way and
// the other end sees no byte.
TEST(SpecialFiles, AFifoWithItsOtherEndOpenIsRefusedToo) {
  TempDir dir;
  const std::string fifo = dir / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0666), 0);
  int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  EXPECT_EQ(Guarded([&] { return Outcome([&] { CreateOutputFile(fifo)->Close(); }); }),
            "5 " + fifo + " is a FIFO (named pipe), not a file.");
  char byte;
  EXPECT_EQ(::read(reader, &byte, 1), 0);  // no writer ever came
  int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
  ASSERT_GE(writer, 0);
  ASSERT_EQ(::write(writer, "x", 1), 1);
  EXPECT_EQ(Guarded([&] { return Outcome([&] { InputFile f(fifo); }); }),
            "5 " + fifo + " is a FIFO (named pipe), not a file.");
  EXPECT_EQ(::read(reader, &byte, 1), 1);  // the byte is still there, unread
  ::close(writer);
  ::close(reader);
}

TEST(SpecialFiles, AListingIsNeverWrittenOntoABlockDevice) {
  // Whatever the user may do with a disk, a listing over it is never meant.
  struct stat st;
  if (::stat("/dev/loop0", &st) != 0 || !S_ISBLK(st.st_mode)) GTEST_SKIP() << "no /dev/loop0 block device here";
  EXPECT_EQ(Guarded([&] { return Outcome([&] { CreateOutputFile("/dev/loop0")->Close(); }); }),
            "5 /dev/loop0 is a block device, not a file.");
}

int FakeDevice(int, uint64_t* bytes) {
  *bytes = 3 * 512 + 7;
  return 0;
}
int NoSuchIoctl(int, uint64_t*) { return ENOTTY; }
int NeverAsked(int, uint64_t* bytes) {
  *bytes = 999;
  return EIO;
}

// A block device's st_size is 0; the listing wants its capacity.
TEST(BlockDevices, SizeComesFromTheDeviceItself) {
  struct stat device = {};
  device.st_mode = S_IFBLK | 0600;
  device.st_size = 0;
  struct stat file = {};
  file.st_mode = S_IFREG | 0644;
  file.st_size = 77;
  EXPECT_EQ(SizeOfOpenFile(-1, device, "/dev/x", FakeDevice), 3 * 512 + 7);
  const int code = IoCodeForErrno(ENOTTY, "/dev/x");
  EXPECT_EQ(Outcome([&] { SizeOfOpenFile(-1, device, "/dev/x", NoSuchIoctl); }),
            std::to_string(code) + " " + EInOutError::TextFor(code));
  EXPECT_EQ(SizeOfOpenFile(-1, file, "/f", NeverAsked), 77);
}

// One writer per listing: the lock is taken before the file is emptied.
TEST(ListingLock, ASecondWriterFailsAtOnceAndEmptiesNothing) {
  TempDir dir;
  const std::string path = dir / "listing.txt";
  auto first = CreateOutputFile(path);
  first->Write("first writer's text");
  first->Flush();

  // Another open file in this process, and another process.
  EXPECT_EQ(Outcome([&] { CreateOutputFile(path); }), "32 I/O error 32");
  EXPECT_EQ(Guarded([&] { return Outcome([&] { CreateOutputFile(path); }); }), "32 I/O error 32");
  EXPECT_EQ(ReadFile(path), "first writer's text");

  // Readers, an editor say, read meanwhile.
  EXPECT_EQ(Outcome([&] {
              InputFile reader(path);
              uint8_t buf[5];
              reader.ReadExact(buf, 5);
              reader.Close();
            }),
            "ok");

  first->Write(" and the rest");
  first->Close();
  EXPECT_EQ(ReadFile(path), "first writer's text and the rest");

  // Closed, the file is free for the next writer, which empties it.
  auto next = CreateOutputFile(path);
  next->Close();
  EXPECT_EQ(ReadFile(path), "");
}

// The lock lasts while a writer in another process is still at work, and goes
// with that process.
TEST(ListingLock, HeldByAnotherProcessUntilItCloses) {
  TempDir dir;
  const std::string path = dir / "listing.txt";
  int ready[2], go[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(go), 0);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::alarm(10);
    auto out = CreateOutputFile(path);
    out->Write("whole listing");
    out->Flush();
    (void)!::write(ready[1], "r", 1);
    char c;
    (void)!::read(go[0], &c, 1);
    out->Close();
    ::_exit(0);
  }
  char c;
  ASSERT_EQ(::read(ready[0], &c, 1), 1);
  EXPECT_EQ(Guarded([&] { return Outcome([&] { CreateOutputFile(path); }); }), "32 I/O error 32");
  EXPECT_EQ(ReadFile(path), "whole listing");
  ASSERT_EQ(::write(go[1], "g", 1), 1);
  int status = 0;
  ::waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(Outcome([&] { CreateOutputFile(path)->Close(); }), "ok");
  for (int fd : {ready[0], ready[1], go[0], go[1]}) ::close(fd);
}

}  // namespace
}  // namespace ov
