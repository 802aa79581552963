// One Notepad per file, at its edges: a start never waits long for another
// one, whatever is found at the socket's and the lock's names is dealt with,
// only a folder that is the user's alone is used, and the last Notepad of a
// file leaves nothing behind.
#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <atomic>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

#include "platform/fd.h"
#include "support/temp_dir.h"
#include "ui/notepad/single_instance.h"

namespace ov {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

// Far past the 2 s a start may wait, and far below the 20 s it once waited
// for an answer; a start that waits for ever is released after it.
constexpr int kBoundMs = 9000;

std::vector<std::string> Entries(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* d = ::opendir(folder.c_str())) {
    while (const dirent* e = ::readdir(d)) {
      const std::string name = e->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(d);
  }
  return names;
}

class SingleInstanceEdgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    run_ = dir_ / "run";
    ASSERT_EQ(::mkdir(run_.c_str(), 0700), 0);
    savedRuntime_ = qgetenv("XDG_RUNTIME_DIR");
    savedTmp_ = qgetenv("TMPDIR");
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(run_));
    qputenv("TMPDIR", QByteArray::fromStdString(dir_.Path()));
    path_ = dir_ / "listing.txt";
    WriteFile(path_, "one\n");
  }
  void TearDown() override {
    qputenv("XDG_RUNTIME_DIR", savedRuntime_);
    if (savedTmp_.isNull()) qunsetenv("TMPDIR");
    else qputenv("TMPDIR", savedTmp_);
  }
  std::string Socket() const { return QFile::encodeName(NotepadSocketPath(path_)).toStdString(); }

  // HandOver on another thread, as a second start would run it; `release`
  // ends what holds it up when it has not returned within kBoundMs, so a
  // start that would wait for ever fails the test instead of hanging it.
  // Returns whether it returned within the bound; `handed` is its answer.
  bool HandOverWithin(bool& handed, const std::function<void()>& release) {
    std::atomic<bool> done{false};
    std::thread second([&] {
      NotepadInstance later(path_);
      handed = later.HandOver();
      done = true;
    });
    const bool inTime = QTest::qWaitFor([&] { return done.load(); }, kBoundMs);
    if (!inTime) release();
    second.join();
    return inTime;
  }

  TempDir dir_;
  std::string run_, path_;
  QByteArray savedRuntime_, savedTmp_;
};

// The first start keeps the lock while its window waits on a message box
// ("File not found"), or while it is stopped: a second start waits about
// 2 s, then shows a window of its own and leaves the listening to the
// first.
TEST_F(SingleInstanceEdgeTest, ALockHeldElsewhereIsWaitedForTwoSecondsAtMost) {
  UniqueFd holder(::open((Socket() + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  ASSERT_TRUE(holder);
  ASSERT_EQ(::flock(holder.Get(), LOCK_EX), 0);
  bool handed = true;
  EXPECT_TRUE(HandOverWithin(handed, [&] { holder.Reset(); }));
  EXPECT_FALSE(handed);

  NotepadInstance second(path_);
  ASSERT_FALSE(second.HandOver());
  second.Listen([] { return true; });
  EXPECT_FALSE(second.Listening());
}

// A Notepad that takes the connection and never answers (stopped with
// SIGSTOP, its listen queue still open) holds a second start about 2 s.
TEST_F(SingleInstanceEdgeTest, ANotepadThatDoesNotAnswerIsWaitedForTwoSecondsAtMost) {
  UniqueFd stuck(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
  ASSERT_TRUE(stuck);
  sockaddr_un addr = {};
  addr.sun_family = AF_UNIX;
  Socket().copy(addr.sun_path, sizeof addr.sun_path - 1);
  ASSERT_EQ(::bind(stuck.Get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  ASSERT_EQ(::listen(stuck.Get(), 4), 0);
  bool handed = true;
  EXPECT_TRUE(HandOverWithin(handed, [&] { stuck.Reset(); }));
  EXPECT_FALSE(handed);
  // The socket is still that Notepad's.
  struct stat st;
  ASSERT_EQ(::lstat(Socket().c_str(), &st), 0);
  EXPECT_TRUE(S_ISSOCK(st.st_mode));
}

// What stands at the socket's or the lock's name in the user's own folder,
// left by a crash or put there by mistake, gives way: the Notepad listens.
// A link at the lock's name is removed, never followed.
TEST_F(SingleInstanceEdgeTest, WhatStandsAtTheNamesGivesWay) {
  const std::string target = dir_ / "target.txt";
  const struct {
    const char* name;
    std::function<bool(const std::string& socket)> make;
  } cases[] = {
      {"folder at the socket", [](const std::string& s) { return ::mkdir(s.c_str(), 0700) == 0; }},
      {"file at the socket", [](const std::string& s) { WriteFile(s, "x"); return true; }},
      {"link at the lock", [&](const std::string& s) { return ::symlink(target.c_str(), (s + ".lock").c_str()) == 0; }},
      {"dangling link at the lock",
       [&](const std::string& s) { return ::symlink((dir_ / "nowhere").c_str(), (s + ".lock").c_str()) == 0; }},
      {"folder at the lock", [](const std::string& s) { return ::mkdir((s + ".lock").c_str(), 0700) == 0; }},
  };
  for (const auto& c : cases) {
    WriteFile(target, "not a lock");
    ASSERT_TRUE(c.make(Socket())) << c.name;
    {
      NotepadInstance first(path_);
      EXPECT_FALSE(first.HandOver()) << c.name;
      first.Listen([] { return true; });
      EXPECT_TRUE(first.Listening()) << c.name;
      bool handed = false;
      EXPECT_TRUE(HandOverWithin(handed, [] {})) << c.name;
      EXPECT_TRUE(handed) << c.name;
    }
    EXPECT_EQ(ReadFile(target), "not a lock") << c.name;
    EXPECT_EQ(::access((dir_ / "nowhere").c_str(), F_OK), -1) << c.name;
    EXPECT_EQ(Entries(run_), std::vector<std::string>{}) << c.name;
  }
}

// The runtime folder is one only this user can enter: XDG_RUNTIME_DIR when
// it is theirs with mode 0700, else octaview-UID in TMPDIR, made so. A
// folder of that name that is not theirs alone turns the single window off
// rather than be used; nothing is ever made in /.
TEST_F(SingleInstanceEdgeTest, TheRuntimeFolderIsTheUsersAlone) {
  const std::string own = dir_ / ("octaview-" + std::to_string(::getuid()));
  const std::string open = dir_ / "open";
  ASSERT_EQ(::mkdir(open.c_str(), 0755), 0);
  ASSERT_EQ(::chmod(open.c_str(), 0755), 0);

  EXPECT_EQ(NotepadRuntimeFolder(), run_);
  for (const std::string& runtime : {open, std::string(), std::string("relative")}) {
    if (runtime.empty()) qunsetenv("XDG_RUNTIME_DIR");
    else qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(runtime));
    EXPECT_EQ(NotepadRuntimeFolder(), own) << runtime;
    EXPECT_EQ(QFileInfo(NotepadSocketPath(path_)).absolutePath().toStdString(), own) << runtime;
    struct stat st;
    ASSERT_EQ(::lstat(own.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0700u) << runtime;
    ASSERT_EQ(::stat(open.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0755u) << "the folder of XDG_RUNTIME_DIR is left as it is";
  }

  // octaview-UID that anyone could enter, or a link, is not used.
  qunsetenv("XDG_RUNTIME_DIR");
  ASSERT_EQ(::chmod(own.c_str(), 0777), 0);
  EXPECT_EQ(NotepadRuntimeFolder(), "");
  EXPECT_TRUE(NotepadSocketPath(path_).isEmpty());
  {
    NotepadInstance first(path_);
    EXPECT_FALSE(first.HandOver());
    first.Listen([] { return true; });
    EXPECT_FALSE(first.Listening());
  }
  EXPECT_EQ(Entries(own), std::vector<std::string>{});
  ASSERT_EQ(::rmdir(own.c_str()), 0);
  ASSERT_EQ(::symlink(run_.c_str(), own.c_str()), 0);
  EXPECT_EQ(NotepadRuntimeFolder(), "");
  for (const std::string& name : Entries("/")) EXPECT_EQ(name.rfind("octaview-notepad-", 0), std::string::npos) << name;
}

// The runtime folder of another user, as root may find it through
// XDG_RUNTIME_DIR (su without -l): not used.
TEST_F(SingleInstanceEdgeTest, AnotherUsersRuntimeFolderIsNotUsed) {
  if (::getuid() != 0) GTEST_SKIP() << "only root can give a folder to another user";
  ASSERT_EQ(::chown(run_.c_str(), 65534, 65534), 0);
  EXPECT_EQ(NotepadRuntimeFolder(), dir_ / ("octaview-" + std::to_string(::getuid())));
}

// The last Notepad of a file removes its socket and its lock file; so does
// a start that never listened because it could not show the file.
TEST_F(SingleInstanceEdgeTest, NothingIsLeftAfterTheLastNotepad) {
  {
    NotepadInstance first(path_);
    ASSERT_FALSE(first.HandOver());
    first.Listen([] { return true; });
    ASSERT_TRUE(first.Listening());
    bool handed = false;
    EXPECT_TRUE(HandOverWithin(handed, [] {}));
    EXPECT_TRUE(handed);
    EXPECT_EQ(Entries(run_).size(), 2u);
  }
  EXPECT_EQ(Entries(run_), std::vector<std::string>{});
  {
    NotepadInstance failed(path_);
    ASSERT_FALSE(failed.HandOver());
  }
  EXPECT_EQ(Entries(run_), std::vector<std::string>{});
}

}  // namespace
}  // namespace ov
