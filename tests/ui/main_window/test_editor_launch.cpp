// What the editor choice starts: the settings file's NotePad.EXE is
// Octaview's own Notepad; every other name goes to the launcher as it is.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include "support/as_nobody.h"
#include "support/in_child.h"
#include "support/temp_dir.h"
#include "ui/main_window/editor_choice.h"

namespace ov::test {
namespace {

using Argv = std::vector<std::string>;

const char kListing[] = "/tmp/out put.txt";

// Records what it is asked to start, and starts nothing.
class ArgvLauncher : public Launcher {
 public:
  std::vector<Argv> started;
  LaunchResult ShellExecute(const std::string& file, const std::vector<std::string>& arguments) override {
    Argv argv = {file};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    started.push_back(argv);
    return {};
  }
};

class EditorLaunchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* path = std::getenv("PATH");
    savedPath_ = path ? path : "";
    // A private PATH holding a stand-in for xdg-open, nothing else.
    ::mkdir(bin_.c_str(), 0755);
    MakeProgram(bin_ + "/xdg-open");
    ::setenv("PATH", bin_.c_str(), 1);
  }
  void TearDown() override { ::setenv("PATH", savedPath_.c_str(), 1); }

  static void MakeProgram(const std::string& path) {
    WriteFile(path, "#!/bin/sh\n");
    ::chmod(path.c_str(), 0755);
  }

  // What the editor launcher asks the programs' launcher to start for
  // `editor` on the listing; "<nothing>" with the reason when nothing.
  static std::string Started(const std::string& editor) {
    ArgvLauncher programs;
    EditorLauncher launcher(programs);
    const LaunchResult result = launcher.ShellExecute(editor, {kListing});
    if (!result.started) return "<nothing>: " + result.reason;
    std::string seen;
    for (const Argv& argv : programs.started)
      for (const std::string& a : argv) seen += a + "|";
    return seen;
  }

  TempDir dir_;
  std::string bin_ = dir_ / "bin";
  std::string savedPath_;
};

TEST_F(EditorLaunchTest, TheSettingsFilesNotepadIsOctaviewsOwn) {
  const std::string self = std::filesystem::read_symlink("/proc/self/exe");
  const std::string ours = self + "|--notepad|" + kListing + "|";
  const struct {
    std::string editor, started;
  } cases[] = {
      {"NotePad.EXE", ours},  // the proposal
      {"notepad.exe", ours},
      {"/usr/bin/Notepad.EXE", ours},  // the fallback, in the Windows directory's stand-in
      {"/usr/bin/NOTEPAD.EXE", ours},
      // Anywhere else, or named otherwise, it is a program like any other.
      {"/opt/Notepad.EXE", std::string("/opt/Notepad.EXE|") + kListing + "|"},
      {"/usr/bin/sub/Notepad.EXE", std::string("/usr/bin/sub/Notepad.EXE|") + kListing + "|"},
      {"notepad", std::string("notepad|") + kListing + "|"},
      {"NotePad.EXE.bak", std::string("NotePad.EXE.bak|") + kListing + "|"},
      {"/opt/my tools/ed", std::string("/opt/my tools/ed|") + kListing + "|"},
  };
  for (const auto& c : cases) EXPECT_EQ(Started(c.editor), c.started) << c.editor;
  EXPECT_TRUE(IsOwnNotepad(kNotepadProposal));
  EXPECT_TRUE(IsOwnNotepad(std::string("/usr/bin/") + kNotepadFallback));
}

TEST_F(EditorLaunchTest, AProgramOfThatNameIsStartedAsAnyOther) {
  MakeProgram(bin_ + "/NotePad.EXE");
  EXPECT_EQ(Started("NotePad.EXE"), std::string("NotePad.EXE|") + kListing + "|");
  EXPECT_FALSE(IsOwnNotepad("NotePad.EXE"));
}

// Our Notepad needs no desktop handler: without xdg-open it still opens.
TEST_F(EditorLaunchTest, OurNotepadNeedsNoXdgOpen) {
  ::unlink((bin_ + "/xdg-open").c_str());
  const std::string self = std::filesystem::read_symlink("/proc/self/exe");
  EXPECT_EQ(Started("NotePad.EXE"), self + "|--notepad|" + kListing + "|");
}

// Without /proc this program cannot find its own path: the desktop's editor
// (xdg-open) opens the listing, and with none there either the reason says both.
TEST_F(EditorLaunchTest, OurNotepadWithoutItsOwnPath) {
  const std::string opener = bin_ + "/xdg-open";
  const std::string result = Guarded([&] {
    // A mount namespace of the child's own, so that /proc stays for the rest.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::umount2("/proc", MNT_DETACH) != 0)
      return std::string("<cannot hide /proc: ") + std::strerror(errno) + ">";
    const std::string withOpener = Started("NotePad.EXE");
    ::unlink(opener.c_str());
    return withOpener + Started("NotePad.EXE");
  });
  if (result.rfind("<cannot hide /proc", 0) == 0) {
    if (RootTestsRequired()) FAIL() << result << ", and OCTAVIEW_REQUIRE_ROOT_TESTS=1";
    GTEST_SKIP() << result << " (needs root; set OCTAVIEW_REQUIRE_ROOT_TESTS=1 to make this a failure)";
  }
  EXPECT_EQ(result, std::string("xdg-open|") + kListing + "|" +
                        "<nothing>: Octaview cannot find its own program to open its Notepad, and xdg-open, which "
                        "would open the file in the desktop's text editor instead, is not installed");
}

}  // namespace
}  // namespace ov::test
