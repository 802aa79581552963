#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

#include "platform/shell.h"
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
  const struct {
    std::string file;
    Argv arguments, expected;
  } cases[] = {
      {spaced, {listing}, {spaced, listing}},
      {"myeditor", {listing}, {bin_ + "/myeditor", listing}},  // a bare name through PATH
      {"myeditor", {"--flag", listing}, {bin_ + "/myeditor", "--flag", listing}},
      {"myeditor", {}, {bin_ + "/myeditor"}},
      // The launcher knows no editor names: what no program has is not started.
      {"NotePad.EXE", {listing}, {}},
      {"/usr/bin/Notepad.EXE", {listing}, {}},
      {dir_ / "missing-editor", {listing}, {}},
      {"", {listing}, {}},
      {"\"" + spaced + "\"", {listing}, {}},  // quotation marks are part of the name
      {"https://www.tavrix.com/", {}, {opener, "https://www.tavrix.com/"}},
      {text, {}, {opener, text}},  // a document opens with the desktop's handler
      {text, {listing}, {}},       // but is no program to hand a file
  };
  for (const auto& c : cases) EXPECT_EQ(ShellCommandFor(c.file, c.arguments), c.expected) << c.file;
}

TEST_F(ShellTest, WithoutXdgOpenNoDocumentOpens) {
  ::unlink((bin_ + "/xdg-open").c_str());
  EXPECT_EQ(ShellCommandFor("https://www.tavrix.com/", {}), Argv{});
  EXPECT_EQ(ShellCommandFor("myeditor", {"/tmp/l.txt"}), (Argv{bin_ + "/myeditor", "/tmp/l.txt"}));
  EXPECT_EQ(ShellLauncher().ShellExecute("https://www.tavrix.com/", {}).reason, "it does not exist");
}

TEST_F(ShellTest, StartsDetachedWithOneArgumentAndLeavesNoZombie) {
  const std::string editor = dir_ / "ed itor";
  MakeScript(editor);
  const std::string listing = dir_ / "list ing; rm -rf $HOME.txt";  // no shell sees it
  ShellLauncher launcher;
  const LaunchResult result = launcher.ShellExecute(editor, {listing});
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
  const LaunchResult result = launcher.ShellExecute("/no/such/editor", {"x.txt"});
  EXPECT_FALSE(result.started);
  EXPECT_EQ(result.reason, "it does not exist");
  errno = 0;
  EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
}

}  // namespace
}  // namespace ov
