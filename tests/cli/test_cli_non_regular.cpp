// octaview-list on paths that name no file, on names with line breaks or
// bytes that are not UTF-8, and against a second writer of its listing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/fileio.h"
#include "support/temp_dir.h"

namespace ov {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

struct Result {
  int status;  // exit status; 124 when the guard's timeout ended it
  std::string err;
};

class CliSpecialTest : public ::testing::Test {
 protected:
  // Runs the program with the given (shell-quoted) arguments under a timeout,
  // so a run that blocks fails instead of hanging.
  Result Run(const std::string& args) {
    const std::string cmd = "cd '" + dir.Path() + "' && timeout 10 '" OCTAVIEW_LIST "' " + args + " >/dev/null 2>'" +
                            (dir / ".err") + "'";
    int raw = std::system(cmd.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw), ReadFile(dir / ".err")};
  }
  TempDir dir;
};

TEST_F(CliSpecialTest, SpecialFilesAreRefusedAtOnce) {
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0666), 0);
  WriteFile(dir / "in.bin", "abc");
  const std::pair<std::string, std::string> cases[] = {
      {"fifo out.txt", "octaview-list: fifo is a FIFO (named pipe), not a file.\n"},
      {"in.bin fifo", "octaview-list: fifo is a FIFO (named pipe), not a file.\n"},
      {"--size all /dev/zero out.txt", "octaview-list: /dev/zero is a character device, not a file.\n"},
      {"in.bin /dev/zero", "octaview-list: /dev/zero is a character device, not a file.\n"},
  };
  for (const auto& [args, err] : cases) {
    Result r = Run(args);
    EXPECT_EQ(r.status, 1) << args;
    EXPECT_EQ(r.err, err);
  }
  EXPECT_EQ(::access((dir / "out.txt").c_str(), F_OK), -1);
  struct stat st;
  ASSERT_EQ(::stat((dir / "fifo").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// The null device is the one device a listing may go to, by its name or a
// link to it, as with standard output sent there: the input is read and
// listed, the listing thrown away. The device stays what it is.
TEST_F(CliSpecialTest, TheNullDeviceIsAListing) {
  WriteFile(dir / "in.bin", std::string(3000, 'a'));
  ASSERT_EQ(::symlink("/dev/null", (dir / "sink").c_str()), 0);
  for (const std::string args : {"in.bin /dev/null", "--size all in.bin sink", "- /dev/null < in.bin",
                                 "- /dev/null < /dev/null"}) {
    Result r = Run(args);
    EXPECT_EQ(r.status, 0) << args;
    EXPECT_EQ(r.err, "") << args;
  }
  // Whatever reads it still finds it empty: nothing was kept there.
  EXPECT_EQ(ReadFile("/dev/null"), "");
  struct stat st;
  ASSERT_EQ(::stat("/dev/null", &st), 0);
  EXPECT_TRUE(S_ISCHR(st.st_mode));
  EXPECT_EQ(st.st_mode & 0666, 0666u);
  // An input that cannot be read still fails.
  EXPECT_EQ(Run("missing.bin /dev/null").err, "octaview-list: missing.bin: File not found\n");
}

TEST_F(CliSpecialTest, ALineBreakInANameIsRefusedBeforeTheListingIsTouched) {
  const std::string forged = "report\n[Options]\nEditor=sh\nx.pdf";
  WriteFile(dir / forged, "abc");
  WriteFile(dir / "out.txt", "an earlier listing");
  Result r = Run("'" + forged + "' out.txt");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "octaview-list: report\\n[Options]\\nEditor=sh\\nx.pdf has a line break in its name. Rename it to list it.\n");
  EXPECT_EQ(ReadFile(dir / "out.txt"), "an earlier listing");

  WriteFile(dir / "in.bin", "abc");
  for (const std::string args : {"in.bin 'out\r.txt'", "- 'out\r.txt' < in.bin"}) {
    r = Run(args);
    EXPECT_EQ(r.status, 1) << args;
    EXPECT_EQ(r.err, "octaview-list: out\\r.txt has a line break in its name. Rename it to list it.\n");
    EXPECT_EQ(::access((dir / "out\r.txt").c_str(), F_OK), -1);
  }
}

// Listed all the same: in UTF-8 each stray byte becomes its Windows-1252
// character; in Windows-1252 the name goes in as it is.
TEST_F(CliSpecialTest, NamesThatAreNotUtf8AreListed) {
  const std::string name = "caf\xe9-\xff\x81.bin";  // Latin-1 and stray bytes
  WriteFile(dir / name, "abc");
  const std::pair<std::string, std::string> cases[] = {
      {"", "caf\xC3\xA9-\xC3\xBF\xEF\xBF\xBD.bin"},
      {"--encoding windows-1252 ", name},
  };
  for (const auto& [option, shown] : cases) {
    Result r = Run(option + "'" + name + "' out.txt");
    EXPECT_EQ(r.status, 0) << r.err;
    const std::string listing = ReadFile(dir / "out.txt");
    EXPECT_EQ(listing.substr(0, listing.find("\r\n")),
              std::string(30, ' ') + "File Name : " + shown + " Size : 3 of 3 Bytes")
        << option;
  }
}

// The window takes the same lock through the same code.
TEST_F(CliSpecialTest, AListingBeingWrittenElsewhereIsASharingViolation) {
  WriteFile(dir / "in.bin", "abc");
  auto first = CreateOutputFile(dir / "out.txt");
  first->Write("the other writer's listing");
  first->Flush();
  Result r = Run("in.bin out.txt");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "octaview-list: out.txt: I/O error 32 (the listing is the input file, or another program is writing it)\n");
  EXPECT_EQ(ReadFile(dir / "out.txt"), "the other writer's listing");
  first->Close();
  EXPECT_EQ(Run("in.bin out.txt").status, 0);
  EXPECT_EQ(ReadFile(dir / "out.txt").find("File Name : in.bin Size : 3 of 3 Bytes"), 30u);
}

}  // namespace
}  // namespace ov
