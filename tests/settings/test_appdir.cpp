// Where the settings live: beside the executable for a copy in the build
// folder or one copied by hand, in the user's folder for an installed copy.
#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "settings/appdir.h"
#include "support/in_child.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using ov::test::TempDir;

TEST(UserSettingsDir, FollowsXdgConfigHomeThenHome) {
  struct Case {
    const char* xdg;
    const char* home;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"/cfg", "/home/me", "/cfg/octaview/"},
      {"/cfg/", "/home/me", "/cfg/octaview/"},
      {nullptr, "/home/me", "/home/me/.config/octaview/"},
      {"", "/home/me", "/home/me/.config/octaview/"},
      // A relative XDG_CONFIG_HOME is not to be used.
      {"cfg", "/home/me", "/home/me/.config/octaview/"},
      {nullptr, "/home/me/", "/home/me/.config/octaview/"},
      {nullptr, "/", "/.config/octaview/"},
      {"/cfg", nullptr, "/cfg/octaview/"},
      // No usable folder: empty, so the caller looks elsewhere.
      {nullptr, nullptr, ""},
      {nullptr, "", ""},
      {"rel", "also-rel", ""},
      // Whatever bytes a path holds pass through unchanged.
      {"/c\nfg \xff", nullptr, "/c\nfg \xff/octaview/"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ov::UserSettingsDir(c.xdg, c.home), c.expected)
        << "XDG_CONFIG_HOME=" << (c.xdg ? c.xdg : "(unset)") << " HOME=" << (c.home ? c.home : "(unset)");
  }
}

// A folder laid out like an install: the program's folder and, where asked,
// the marker, placed as the build's install layout places them.
class InstallTree : public ::testing::Test {
 protected:
  void SetUp() override {
    // From a folder deep enough for every "..", the way back from the
    // marker names the program's folder; the way to the marker then names
    // the marker's place.
    const fs::path deep = tmp_ / "d1/d2/d3/d4/d5/d6/d7/d8";
    bin_ = fs::weakly_canonical(deep / ov::kMarkerToBinDir).string() + "/";
    marker_ = fs::weakly_canonical(fs::path(bin_) / ov::kInstalledMarker).string();
    fs::create_directories(bin_);
    fs::create_directories(fs::path(marker_).parent_path());
    ASSERT_EQ(fs::weakly_canonical(fs::path(marker_).parent_path() / ov::kMarkerToBinDir).string() + "/", bin_)
        << "the way to the marker and the way back do not meet";
  }
  TempDir tmp_;
  std::string bin_;
  std::string marker_;
};

TEST_F(InstallTree, MarkerIsBesideTheDataFolderNotBesideTheProgram) {
  // The marker must sit outside the program's own folder, where a portable
  // copy (one program file copied anywhere) cannot carry it along.
  EXPECT_EQ(std::string(ov::kInstalledMarker).rfind("../", 0), 0u) << ov::kInstalledMarker;
  EXPECT_EQ(marker_.rfind(tmp_.Path() + "/", 0), 0u) << marker_;
}

TEST_F(InstallTree, OnlyARegularFileMarksAnInstalledCopy) {
  EXPECT_FALSE(ov::IsInstalledCopy(bin_)) << "no marker";

  fs::create_directory(marker_);
  EXPECT_FALSE(ov::IsInstalledCopy(bin_)) << "a folder in its place";
  fs::remove(marker_);

  // A FIFO must neither count nor block the start.
  ASSERT_EQ(::mkfifo(marker_.c_str(), 0600), 0);
  EXPECT_FALSE(ov::IsInstalledCopy(bin_)) << "a FIFO in its place";
  fs::remove(marker_);

  ov::test::WriteFile(marker_, "");
  EXPECT_TRUE(ov::IsInstalledCopy(bin_));
  EXPECT_FALSE(ov::IsInstalledCopy(tmp_ / "elsewhere/")) << "another folder";

  // A build folder beside the install's program folder reaches the same
  // marker, yet is not the installed copy.
  const std::string sibling = fs::path(bin_).parent_path().parent_path().string() + "/build/";
  fs::create_directories(sibling);
  ASSERT_TRUE(fs::exists(sibling + ov::kInstalledMarker));
  EXPECT_FALSE(ov::IsInstalledCopy(sibling)) << sibling;

  // Reached through a link to the program's folder, it is the same copy.
  fs::create_directory_symlink(fs::path(bin_).parent_path(), tmp_ / "link");
  EXPECT_TRUE(ov::IsInstalledCopy(tmp_ / "link/"));
}

// Runs `program` with exactly `env`; gives its standard output.
std::string RunWithEnv(const std::string& program, std::vector<std::string> env) {
  int fds[2];
  if (::pipe(fds) != 0) return "<no pipe>";
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[1], 1);
    ::close(fds[0]);
    ::close(fds[1]);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
    ::execve(program.c_str(), argv, envp.data());
    ::_exit(127);
  }
  ::close(fds[1]);
  std::string out;
  char buf[512];
  for (ssize_t n; (n = ::read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return out;
}

TEST_F(InstallTree, AnInstalledCopyKeepsItsSettingsInTheUsersFolder) {
  const std::string program = bin_ + "print_appdir";
  fs::copy_file(OV_PRINT_APPDIR, program);
  const std::string home = tmp_ / "home";

  // Without the marker it is a portable copy: everything beside it.
  EXPECT_EQ(RunWithEnv(program, {"HOME=" + home}), bin_ + "\n" + bin_ + "Octaview.INI\n" + bin_ + "\n");

  // Installed, no home folder on disk: the listing is proposed in the home
  // folder, never among the settings.
  ov::test::WriteFile(marker_, "");
  EXPECT_EQ(RunWithEnv(program, {"HOME=" + home}),
            home + "/.config/octaview/\n" + home + "/.config/octaview/Octaview.INI\n" + home + "/\n");
  EXPECT_EQ(RunWithEnv(program, {"HOME=" + home, "XDG_CONFIG_HOME=" + tmp_ / "cfg"}),
            tmp_ / "cfg/octaview/\n" + tmp_ / "cfg/octaview/Octaview.INI\n" + home + "/\n");

  // No HOME: the password database names the home folder.
  const struct passwd* pw = ::getpwuid(::getuid());
  ASSERT_NE(pw, nullptr);
  std::string dbHome = pw->pw_dir;
  ASSERT_EQ(dbHome.rfind('/', 0), 0u) << "no absolute home folder in the password database: " << dbHome;
  while (!dbHome.empty() && dbHome.back() == '/') dbHome.pop_back();
  const std::string dbDir = dbHome + "/.config/octaview/";
  EXPECT_EQ(RunWithEnv(program, {}).substr(0, 2 * dbDir.size() + 14), dbDir + "\n" + dbDir + "Octaview.INI\n");

  // Nothing is created by asking.
  EXPECT_FALSE(fs::exists(home));
  EXPECT_FALSE(fs::exists(tmp_ / "cfg"));
}

// The listing's folder: the line of user-dirs.dirs that names the documents
// folder, read as the shell that xdg-user-dir is reads it.
TEST(DocumentsDirFromUserDirs, ReadsTheDocumentsLineAsTheShellWould) {
  const std::string home = "/home/ann";
  const struct {
    std::string text, expected;
  } cases[] = {
      {"XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n", "/home/ann/Documents"},
      {"# comment\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n  XDG_DOCUMENTS_DIR=\"$HOME/Dokumente/\"\n", "/home/ann/Dokumente"},
      {"XDG_DOCUMENTS_DIR=\"/srv/docs\"", "/srv/docs"},
      {"XDG_DOCUMENTS_DIR=\"$HOME/My \\\"Papers\\\" \\\\ x\"\n", "/home/ann/My \"Papers\" \\ x"},
      {"XDG_DOCUMENTS_DIR=\"$HOME/\"\n", "/home/ann"},
      {"XDG_DOCUMENTS_DIR=\"$HOME\"\n", "/home/ann"},
      // The last valid line counts; invalid ones are passed over.
      {"XDG_DOCUMENTS_DIR=\"$HOME/a\"\nXDG_DOCUMENTS_DIR=\"$HOME/b\"\n", "/home/ann/b"},
      {"XDG_DOCUMENTS_DIR=\"$HOME/a\"\nXDG_DOCUMENTS_DIR=\"relative\"\n", "/home/ann/a"},
      {"XDG_DOCUMENTS_DIR=\"$HOMEWORK/x\"\n", ""},
      {"XDG_DOCUMENTS_DIR=$HOME/unquoted\n", ""},
      {"XDG_DOCUMENTS_DIR=\"$HOME/open\n", ""},
      {"# XDG_DOCUMENTS_DIR=\"$HOME/Documents\"\n", ""},
      {"XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ov::DocumentsDirFromUserDirs(c.text, home), c.expected) << c.text;
}

// An installed copy proposes the listing in the documents folder; a copy
// elsewhere keeps it beside itself.
TEST_F(InstallTree, AnInstalledCopyProposesTheListingInTheDocumentsFolder) {
  const std::string program = bin_ + "print_appdir";
  fs::copy_file(OV_PRINT_APPDIR, program);
  const std::string home = tmp_ / "home";
  const std::string config = home + "/.config";
  fs::create_directories(config);
  fs::create_directories(home + "/Dokumente");
  fs::create_directories(tmp_ / "cfg");
  const auto listingDir = [&](std::vector<std::string> env) {
    const std::string out = RunWithEnv(program, std::move(env));
    const std::size_t last = out.rfind('\n', out.size() - 2);
    return last == std::string::npos ? "<" + out + ">" : out.substr(last + 1);
  };

  // A portable copy: beside it, whatever user-dirs.dirs says.
  ov::test::WriteFile(config + "/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
  EXPECT_EQ(listingDir({"HOME=" + home}), bin_ + "\n");

  ov::test::WriteFile(marker_, "");
  const struct {
    std::string userDirs;  // written to ~/.config/user-dirs.dirs; "-" for none
    std::string expected;
  } cases[] = {
      {"XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n", home + "/Dokumente/"},
      {"XDG_DOCUMENTS_DIR=\"" + home + "/Dokumente\"\n", home + "/Dokumente/"},
      {"-", home + "/"},
      {"XDG_DOCUMENTS_DIR=\"$HOME/\"\n", home + "/"},
      // Not there (yet): the home folder, where the listing can be written.
      {"XDG_DOCUMENTS_DIR=\"$HOME/Missing\"\n", home + "/"},
      {"XDG_DOCUMENTS_DIR=\"$HOME/.config/user-dirs.dirs\"\n", home + "/"},
  };
  for (const auto& c : cases) {
    fs::remove(config + "/user-dirs.dirs");
    if (c.userDirs != "-") ov::test::WriteFile(config + "/user-dirs.dirs", c.userDirs);
    EXPECT_EQ(listingDir({"HOME=" + home}), c.expected + "\n") << c.userDirs;
  }

  // XDG_CONFIG_HOME says where user-dirs.dirs is, as it does for xdg-user-dir.
  ov::test::WriteFile(tmp_ / "cfg/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
  fs::remove(config + "/user-dirs.dirs");
  EXPECT_EQ(listingDir({"HOME=" + home, "XDG_CONFIG_HOME=" + tmp_ / "cfg"}), home + "/Dokumente/\n");
  EXPECT_EQ(listingDir({"HOME=" + home}), home + "/\n");

  // A FIFO in its place is passed over without blocking the start.
  ASSERT_EQ(::mkfifo((config + "/user-dirs.dirs").c_str(), 0600), 0);
  EXPECT_EQ(ov::test::Guarded([&] { return listingDir({"HOME=" + home}); }), home + "/\n");
  fs::remove(config + "/user-dirs.dirs");

  // Where xdg-user-dir is installed, it names the same folder.
  if (::access("/usr/bin/xdg-user-dir", X_OK) == 0) {
    ov::test::WriteFile(config + "/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n");
    const std::string cmd = "env -i HOME='" + home + "' /usr/bin/xdg-user-dir DOCUMENTS";
    FILE* p = ::popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    char buf[4096] = {};
    const std::size_t n = std::fread(buf, 1, sizeof buf - 1, p);
    ::pclose(p);
    EXPECT_EQ(std::string(buf, n), home + "/Dokumente\n");
    EXPECT_EQ(listingDir({"HOME=" + home}), home + "/Dokumente/\n");
  }
}


std::string Canonical(const std::string& path) {
  char buf[PATH_MAX];
  EXPECT_NE(realpath(path.c_str(), buf), nullptr) << path;
  return buf;
}

TEST(AppDir, IsTheFolderOfTheRunningBinary) {
  const std::string dir = ov::AppDir();
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(dir.back(), '/');
  EXPECT_EQ(Canonical(dir), Canonical(OV_TEST_BINARY_DIR));
  const std::string file = ov::SettingsFilePath();
  const std::size_t slash = file.rfind('/');
  ASSERT_NE(slash, std::string::npos) << file;
  EXPECT_EQ(file.substr(slash + 1), "Octaview.INI");
  EXPECT_EQ(Canonical(file.substr(0, slash + 1)), Canonical(OV_TEST_BINARY_DIR));
  EXPECT_TRUE(fs::exists(dir + "test_appdir"));
}

}  // namespace
