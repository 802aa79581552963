#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/errors.h"
#include "platform/fileio.h"
#include "support/as_nobody.h"
#include "support/file_size_limit.h"
#include "support/temp_dir.h"

namespace ov {
namespace {

using test::TempDir;

// The code an operation fails with, or 0 when it succeeds.
template <typename F>
int CodeOf(F&& operation) {
  try {
    operation();
    return 0;
  } catch (const EInOutError& e) {
    return e.ErrorCode();
  }
}

TEST(IoCodes, LinuxErrorsMapToWindowsCodes) {
  TempDir dir;
  const std::pair<int, int> cases[] = {{EMFILE, 4}, {ENFILE, 4},  {EACCES, 5},   {EPERM, 5},
                                       {EROFS, 5},  {EISDIR, 5},  {ENOSPC, 101}, {EDQUOT, 101},
                                       {ENOTDIR, 3}, {EIO, 31},   {EPIPE, 109},  {EBADF, 6},
                                       {ETXTBSY, 32}, {EFBIG, 223}, {ELOOP, 3}};
  for (auto [err, code] : cases) EXPECT_EQ(IoCodeForErrno(err, dir / "f"), code) << err;
  EXPECT_EQ(IoCodeForErrno(ENOENT, dir / "missing"), 2);
  EXPECT_EQ(IoCodeForErrno(ENOENT, dir / "no-such-folder/f"), 3);
  EXPECT_EQ(IoCodeForErrno(ENOENT, "relative-missing"), 2);
  EXPECT_EQ(EInOutError(IoCodeForErrno(EIO, "")).Message(), "I/O error 31");
}

TEST(IoCodes, NoLinuxErrorShowsThroughAsItsOwnNumber) {
  // Every errno gets a Windows code; none shows through offset past 1000.
  for (int err = 1; err < 134; ++err) {
    const int code = IoCodeForErrno(err, "f");
    EXPECT_GT(code, 0) << err;
    EXPECT_LT(code, 1000) << err;
  }
  try {
    RaiseIoError(EBADF, "some/file");
    ADD_FAILURE() << "no error raised";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.Message(), "I/O error 6");  // the window's text never holds the path
    EXPECT_EQ(e.Path(), "some/file");
    EXPECT_EQ(e.SysErrno(), EBADF);
  }
}

TEST(InputFiles, OpenFailuresCarryTheirCodes) {
  TempDir dir;
  test::WriteFile(dir / "plain", "abc");
  EXPECT_EQ(CodeOf([&] { InputFile f(dir / "missing"); }), 2);
  EXPECT_EQ(CodeOf([&] { InputFile f(dir / "no-folder/x"); }), 3);
  EXPECT_EQ(CodeOf([&] { InputFile f(dir / "plain/x"); }), 3);  // folder part is a file
  EXPECT_EQ(CodeOf([&] { InputFile f(dir.Path()); }), 5);       // a folder is no input
}

TEST(InputFiles, ReadOnlyFileIsReadAndUnreadableFileIsDenied) {
  OV_NEEDS_ROOT();
  TempDir dir;
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0755), 0);
  test::WriteFile(dir / "readonly", "hello");
  test::WriteFile(dir / "secret", "hidden");
  ASSERT_EQ(::chmod((dir / "readonly").c_str(), 0444), 0);
  ASSERT_EQ(::chmod((dir / "secret").c_str(), 0000), 0);
  const std::string seen = test::AsNobody([&] {
    std::string out;
    InputFile f(dir / "readonly");
    uint8_t buf[5];
    f.ReadExact(buf, 5);
    out.assign(reinterpret_cast<char*>(buf), 5);
    out += "|" + std::to_string(CodeOf([&] { InputFile g(dir / "secret"); }));
    return out;
  });
  EXPECT_EQ(seen, "hello|5");
}

TEST(InputFiles, ReadingPastTheEndIsCode100) {
  TempDir dir;
  test::WriteFile(dir / "short", "abc");
  InputFile f(dir / "short");
  EXPECT_EQ(f.Size(), 3);
  uint8_t buf[4];
  EXPECT_EQ(CodeOf([&] { f.ReadExact(buf, 4); }), 100);
  f.Close();
}

TEST(InputFiles, TooManyOpenFiles) {
  TempDir dir;
  test::WriteFile(dir / "f", "x");
  // One error raised beforehand lets UBSan's type check cache the error's
  // type; its slow path needs descriptors of its own, which this test uses up.
  EXPECT_EQ(CodeOf([&] { InputFile f(dir / "missing"); }), 2);
  struct rlimit old;
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &old), 0);
  // Hold every descriptor below a lowered limit, then try one more.
  struct rlimit low = old;
  low.rlim_cur = 64;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
  std::vector<int> held;
  for (int fd; (fd = ::open("/dev/null", O_RDONLY)) >= 0;) held.push_back(fd);
  const int code = CodeOf([&] { InputFile f(dir / "f"); });
  for (int fd : held) ::close(fd);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &old), 0);
  EXPECT_EQ(code, 4);
}

TEST(InputFiles, SparseFileOverFourGiBMeasuresTrue) {
  TempDir dir;
  const std::string path = dir / "sparse";
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(fd, 0);
  const int64_t size = (int64_t{5} << 30) + 7;
  ASSERT_EQ(::ftruncate(fd, size), 0);
  ::close(fd);
  EXPECT_EQ(MeasureFile(path), size);
}

TEST(OutputFiles, FailuresCarryTheirCodes) {
  TempDir dir;
  EXPECT_EQ(CodeOf([&] { CreateOutputFile(dir / "no-folder/out.txt"); }), 3);
  EXPECT_EQ(CodeOf([&] { CreateOutputFile(dir.Path()); }), 5);
  EXPECT_EQ(CodeOf([&] { CreateOutputFile("/proc/octaview/out.txt"); }), 3);  // no one can create it
  // A device is no listing, not even the one that is always full.
  EXPECT_EQ(CodeOf([&] { CreateOutputFile("/dev/full"); }), 5);
  // A file that cannot grow only shows when the buffer is handed over, at the
  // close; here the limit on a file's size stands in for a full disk.
  auto full = CreateOutputFile(dir / "full.txt");
  full->Write("a few bytes");
  int code = 0;
  {
    test::FileSizeLimit tiny(4);
    ASSERT_TRUE(tiny.Applied());
    code = CodeOf([&] { full->Close(); });
  }
  EXPECT_EQ(code, IoCodeForErrno(EFBIG, dir / "full.txt"));
}

TEST(OutputFiles, CreateEmptiesAnExistingFile) {
  TempDir dir;
  test::WriteFile(dir / "out", "old content that must go");
  auto out = CreateOutputFile(dir / "out");
  out->Write("new");
  out->WriteLn();
  out->Close();
  EXPECT_EQ(test::ReadFile(dir / "out"), "new\r\n");
}

TEST(FileIdentity, LinksNameTheSameFile) {
  TempDir dir;
  test::WriteFile(dir / "a", "data");
  test::WriteFile(dir / "b", "data");
  ASSERT_EQ(::symlink((dir / "a").c_str(), (dir / "sym").c_str()), 0);
  ASSERT_EQ(::link((dir / "a").c_str(), (dir / "hard").c_str()), 0);
  InputFile a(dir / "a");
  EXPECT_TRUE(NamesSameFile(a.Fd(), dir / "a"));
  EXPECT_TRUE(NamesSameFile(a.Fd(), dir / "sym"));
  EXPECT_TRUE(NamesSameFile(a.Fd(), dir / "hard"));
  EXPECT_TRUE(NamesSameFile(a.Fd(), dir.Path() + "/./a"));
  EXPECT_FALSE(NamesSameFile(a.Fd(), dir / "b"));
  EXPECT_FALSE(NamesSameFile(a.Fd(), dir / "missing"));

  EXPECT_TRUE(FileExists(dir / "a"));
  EXPECT_TRUE(FileExists(dir / "sym"));
  EXPECT_FALSE(FileExists(dir.Path()));
  EXPECT_FALSE(FileExists(dir / "missing"));
  EXPECT_FALSE(FileExists(""));
}

}  // namespace
}  // namespace ov
