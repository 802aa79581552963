#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

#include "platform/shell.h"
#include "support/as_nobody.h"
#include "support/in_child.h"
#include "support/temp_dir.h"

namespace ov {
namespace {

using test::TempDir;
using Argv = std::vector<std::string>;

class ShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* path = std::getenv("PATH");
    savedPath_ = path ? path : "";
    // A private PATH holding a fake xdg-open and an editor, nothing else.
    bin_ = dir_ / "bin";
    ::mkdir(bin_.c_str(), 0755);
    MakeScript(bin_ + "/xdg-open");
    MakeScript(bin_ + "/myeditor");
    ::setenv("PATH", bin_.c_str(), 1);
  }
  void TearDown() override { ::setenv("PATH", savedPath_.c_str(), 1); }

  // A script that writes its arguments, one a line, to <its path>.args.
  static void MakeScript(const std::string& path) {
    test::WriteFile(path, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args\"\n");
    ::chmod(path.c_str(), 0755);
  }

  TempDir dir_;
  std::string bin_;
  std::string savedPath_;
};

TEST_F(ShellTest, WhatGetsStarted) {
  const std::string spaced = dir_ / "my editor";
  MakeScript(spaced);
  const std::string text = dir_ / "notes.txt";
  test::WriteFile(text, "not a program");
  const std::string listing = "/tmp/out put.txt";
  const std::string opener = bin_ + "/xdg-open";
  // The Notepad stand-in is this very program, started as its own Notepad.
  const std::string self = std::filesystem::read_symlink("/proc/self/exe");
  const struct {
    std::string file, params;
    Argv expected;
  } cases[] = {
      {"\"" + spaced + "\"", listing, {spaced, listing}},              // quotes delimit the path
      {spaced, listing, {spaced, listing}},
      {"\"myeditor\"", listing, {bin_ + "/myeditor", listing}},        // bare name through PATH
      {"\"NotePad.EXE\"", listing, {self, "--notepad", listing}},      // no Notepad here: ours
      {"\"/usr/bin/Notepad.EXE\"", listing, {self, "--notepad", listing}},
      {"NOTEPAD.exe", "", {}},                                          // nothing to open
      {"\"/opt/Notepad.EXE\"", listing, {}},                           // elsewhere it is just missing
      {"\"" + dir_ / "missing-editor" + "\"", listing, {}},
      {"\"\"", listing, {}},
      {"https://www.tavrix.com/", "", {opener, "https://www.tavrix.com/"}},
      {"\"" + text + "\"", listing, {}},                              // not a program
  };
  for (const auto& c : cases) EXPECT_EQ(ShellCommandFor(c.file, c.params), c.expected) << c.file;
}

// Our Notepad needs no desktop handler: without xdg-open it still opens.
TEST_F(ShellTest, NotepadStandInNeedsNoXdgOpen) {
  ::unlink((bin_ + "/xdg-open").c_str());
  const std::string self = std::filesystem::read_symlink("/proc/self/exe");
  EXPECT_EQ(ShellCommandFor("\"NotePad.EXE\"", "/tmp/l.txt"), (Argv{self, "--notepad", "/tmp/l.txt"}));
  EXPECT_EQ(ShellCommandFor("https://www.tavrix.com/", ""), Argv{});
}

// Without /proc this program cannot find its own path: the Notepad stand-in
// goes to xdg-open, and with none there either the reason says both.
TEST_F(ShellTest, NotepadWithoutItsOwnPath) {
  const std::string opener = bin_ + "/xdg-open";
  const std::string result = test::Guarded([&] {
    // A mount namespace of the child's own, so that /proc stays for the rest.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::umount2("/proc", MNT_DETACH) != 0)
      return std::string("<cannot hide /proc: ") + std::strerror(errno) + ">";
    std::string seen;
    for (const std::string& a : ShellCommandFor("\"NotePad.EXE\"", "/tmp/l.txt")) seen += a + "|";
    ::unlink(opener.c_str());
    const LaunchResult without = ShellLauncher().ShellExecute("\"NotePad.EXE\"", "/tmp/l.txt");
    return seen + (without.started ? "started" : without.reason);
  });
  if (result.rfind("<cannot hide /proc", 0) == 0) {
    if (test::RootTestsRequired()) FAIL() << result << ", and OCTAVIEW_REQUIRE_ROOT_TESTS=1";
    GTEST_SKIP() << result << " (needs root; set OCTAVIEW_REQUIRE_ROOT_TESTS=1 to make this a failure)";
  }
  EXPECT_EQ(result, opener + "|/tmp/l.txt|" +
                        "Octaview cannot find its own program to open its Notepad, and xdg-open, which would open "
                        "the file in the desktop's text editor instead, is not installed");
}

TEST_F(ShellTest, StartsDetachedWithOneArgumentAndLeavesNoZombie) {
  const std::string editor = dir_ / "ed itor";
  MakeScript(editor);
  const std::string listing = dir_ / "list ing; rm -rf $HOME.txt";  // no shell sees it
  ShellLauncher launcher;
  const LaunchResult result = launcher.ShellExecute("\"" + editor + "\"", listing);
  EXPECT_TRUE(result.started) << result.reason;

  std::string args;
  for (int i = 0; i < 500 && args.empty(); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    args = test::ReadFile(editor + ".args");
  }
  EXPECT_EQ(args, listing + "\n");
  // Every child we made has been reaped: none is left to wait for.
  errno = 0;
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
}

TEST_F(ShellTest, AFailedStartSaysWhyAndLeavesNoChild) {
  int error = -1;
  EXPECT_FALSE(StartDetached({dir_ / "nothing-here"}, &error));
  EXPECT_EQ(error, ENOENT);
  const std::string unreadable = dir_ / "no-exec-bit";
  test::WriteFile(unreadable, "#!/bin/sh\n");
  ASSERT_EQ(::chmod(unreadable.c_str(), 0644), 0);
  EXPECT_FALSE(StartDetached({unreadable}, &error));
  EXPECT_EQ(error, EACCES);
  EXPECT_FALSE(StartDetached({}, &error));
  EXPECT_EQ(error, 0);
  ShellLauncher launcher;
  const LaunchResult result = launcher.ShellExecute("\"/no/such/editor\"", "x.txt");
  EXPECT_FALSE(result.started);
  EXPECT_EQ(result.reason, "it does not exist");
  errno = 0;
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
}

TEST(WindowsDirectory, EndsInOneSeparator) {
  const std::string dir = WindowsDirectory();
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(dir.back(), '/');
  EXPECT_NE(dir.substr(dir.size() - 2), "//");
}

}  // namespace
}  // namespace ov
