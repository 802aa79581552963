// The descriptor owner and the signal-proof reads and writes.
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "platform/fd.h"
#include "platform/file_kind.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"

namespace {

// F_GETFD fails with EBADF on a descriptor that is not open, so -1 here means closed.
bool IsOpen(int fd) { return ::fcntl(fd, F_GETFD) != -1; }

TEST(UniqueFdTest, ClosesOnEveryWayOutAndHandsOwnershipOn) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  {
    ov::UniqueFd read(fds[0]);
    // After the move `read` holds nothing. At scope end only `moved` closes fds[0], and the check
    // below sees it closed.
    ov::UniqueFd moved(std::move(read));
    EXPECT_FALSE(read);
    EXPECT_EQ(moved.Get(), fds[0]);
  }
  EXPECT_FALSE(IsOpen(fds[0])) << "the moved-to owner closes at scope end";

  ov::UniqueFd write(fds[1]);
  const int kept = write.Release();
  EXPECT_TRUE(IsOpen(kept)) << "Release gives the descriptor up unclosed";
  // Handing the released descriptor back makes `write` its owner again, so the Close below is what
  // closes it.
  write.Reset(kept);
  EXPECT_EQ(write.Close(), 0);
  EXPECT_FALSE(IsOpen(kept));
  EXPECT_EQ(write.Close(), 0) << "closing nothing is no failure";
}

// Does nothing. It is installed only so that SIGUSR1 interrupts the blocked read instead of ending
// the process.
extern "C" void NoteSignal(int) {}

TEST(ReadWriteTest, ASignalInTheMiddleOfAReadIsRiddenOut) {
  // A handler without SA_RESTART makes the blocked read fail with EINTR.
  struct sigaction sa {}, old {};
  // sa_flags stays zero from the empty initializer, so SA_RESTART is off and the kernel does not
  // restart the read.
  sa.sa_handler = NoteSignal;
  sigemptyset(&sa.sa_mask);
  ASSERT_EQ(::sigaction(SIGUSR1, &sa, &old), 0);
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ov::UniqueFd in(fds[0]), out(fds[1]);
  // The signal is aimed at this thread, the one blocked in ReadRetrying. A signal sent to the
  // whole process could land on the writer thread instead.
  const pthread_t reader = ::pthread_self();
  // The first 100 ms lets the reader block before the signal. The second 100 ms keeps the pipe
  // empty after the EINTR, so ReadRetrying must read again rather than return.
  std::thread writer([&] {
    ::usleep(100000);
    ::pthread_kill(reader, SIGUSR1);
    ::usleep(100000);
    EXPECT_EQ(ov::WriteAll(out.Get(), "ab", 2), 0);
  });
  char buf[2] = {};
  // A pipe read may return fewer bytes than asked, so the checks below only need some bytes and
  // the first one to be 'a'.
  const ssize_t got = ov::ReadRetrying(in.Get(), buf, sizeof buf);
  writer.join();
  ::sigaction(SIGUSR1, &old, nullptr);
  ASSERT_GT(got, 0);
  EXPECT_EQ(buf[0], 'a');
}

TEST(ReadWriteTest, WriteAllReportsTheErrnoOfTheFailingWrite) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  ov::UniqueFd in(fds[0]), out(fds[1]);
  // With the read end closed, writing gets EPIPE. SIGPIPE is ignored first, or the signal would
  // end the test before WriteAll could report the error.
  in.Reset();
  std::signal(SIGPIPE, SIG_IGN);
  EXPECT_EQ(ov::WriteAll(out.Get(), "x", 1), EPIPE);
  EXPECT_EQ(ov::WriteAll(-1, "x", 1), EBADF);

  // More than a pipe holds at once goes through whole, in several writes.
  ASSERT_EQ(::pipe(fds), 0);
  ov::UniqueFd r(fds[0]), w(fds[1]);
  const std::string big(1 << 20, 'z');
  std::size_t total = 0;
  // The reader runs alongside the write, since a 1 MiB write into a pipe nobody drains would block
  // for good.
  std::thread drain([&] {
    char buf[8192];
    ssize_t n;
    while ((n = ov::ReadRetrying(r.Get(), buf, sizeof buf)) > 0) total += static_cast<std::size_t>(n);
  });
  EXPECT_EQ(ov::WriteAll(w.Get(), big.data(), big.size()), 0);
  // Closing the write end makes the drain's read return 0, which ends its loop. Without it, join
  // would wait forever.
  w.Reset();
  drain.join();
  EXPECT_EQ(total, big.size());
}

TEST(ReadWriteTest, PositionalReadsAndWritesReachPast4GiBAndStopAtTheEnd) {
  ov::test::TempDir dir;
  const std::string path = dir.Path() + "/sparse";
  ov::UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  ASSERT_TRUE(fd);
  // Past 2^32 and past 2^31: a 32-bit offset anywhere would land elsewhere.
  const int64_t far = (int64_t{5} << 30) + 3;
  ASSERT_EQ(ov::PwriteAll(fd.Get(), "xyz", 3, far), 0);
  ASSERT_EQ(ov::PwriteAll(fd.Get(), "a", 1, 0), 0);
  struct stat st;
  ASSERT_EQ(::fstat(fd.Get(), &st), 0);
  EXPECT_EQ(st.st_size, far + 3);

  char buf[8] = {};
  // At far - 2 the read gets two zero bytes from the hole, then "xyz", then the end: 5 of the 8
  // asked.
  EXPECT_EQ(ov::PreadAll(fd.Get(), buf, 8, far - 2), 5) << "short only at the end of the file";
  EXPECT_EQ(std::string(buf, 5), std::string("\0\0xyz", 5));
  EXPECT_EQ(ov::PreadAll(fd.Get(), buf, 4, far + 3), 0);
  EXPECT_EQ(ov::PreadAll(fd.Get(), buf, 1, 0), 1);
  EXPECT_EQ(buf[0], 'a');
  EXPECT_EQ(ov::PreadAll(-1, buf, 1, 0), -1);
  EXPECT_EQ(errno, EBADF);
}

TEST(ReadWriteTest, PwriteAllSaysHowMuchWasWrittenBeforeItFailed) {
  ov::test::TempDir dir;
  const std::string path = dir.Path() + "/limited";
  ov::UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  ASSERT_TRUE(fd);
  const std::string block(10000, 'q');
  // Set to a value PwriteAll cannot produce, so the check below proves it stored the count.
  std::size_t written = 12345;
  int error;
  {
    // Lowers the process's file size limit to 4096 bytes for this scope only. The 10000-byte write
    // stops at the limit with EFBIG.
    ov::test::FileSizeLimit limit(4096);
    ASSERT_TRUE(limit.Applied());
    error = ov::PwriteAll(fd.Get(), block.data(), block.size(), 0, &written);
  }
  EXPECT_EQ(error, EFBIG);
  EXPECT_EQ(written, 4096u) << "the bytes up to the limit went in, and the caller is told so";
}

TEST(FileKindTest, EachKindOfFileHasTheWordsMessagesUse) {
  struct Case {
    mode_t mode;
    const char* withArticle;
    const char* title;
  } cases[] = {
      {S_IFREG, "a file", "File"},
      {S_IFDIR, "a folder", "Folder"},
      {S_IFIFO, "a FIFO (named pipe)", "FIFO (named pipe)"},
      {S_IFSOCK, "a socket", "Socket"},
      {S_IFCHR, "a character device", "Character device"},
      {S_IFBLK, "a block device", "Block device"},
      {S_IFLNK, "a special file", "Special file"},
  };
  for (const Case& c : cases) {
    const ov::FileKind kind = ov::KindOfMode(c.mode);
    EXPECT_EQ(ov::KindWithArticle(kind), c.withArticle);
    EXPECT_EQ(ov::KindTitle(kind), c.title);
  }
}

}  // namespace
