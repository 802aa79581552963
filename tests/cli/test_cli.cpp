#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <random>
#include <sys/wait.h>

#include "listing/listing.h"
#include "support/temp_dir.h"

namespace ov {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

struct Result {
  int status;  // exit status, or 128 + signal
  std::string out, err;
};

class CliTest : public ::testing::Test {
 protected:
  // Runs a shell line in which $L stands for the program; captures both streams.
  Result Run(const std::string& line) {
    const std::string cmd = "L='" OCTAVIEW_LIST "'; cd '" + dir.Path() + "' && { " + line + " ; } >'" + (dir / ".out") +
                            "' 2>'" + (dir / ".err") + "'";
    int raw = std::system(cmd.c_str());
    Result r;
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    r.out = ReadFile(dir / ".out");
    r.err = ReadFile(dir / ".err");
    return r;
  }
  void RandomInput(const std::string& name, std::size_t n) {
    std::mt19937 rng(static_cast<unsigned>(n));
    std::string bytes(n, '\0');
    for (auto& b : bytes) b = static_cast<char>(rng());
    WriteFile(dir / name, bytes);
  }
  TempDir dir;
};

TEST_F(CliTest, ListsSilentlyAndNamesTheInputAsGiven) {
  RandomInput("in put.bin", 3000);
  Result r = Run("\"$L\" 'in put.bin' out.txt");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  const std::string listing = ReadFile(dir / "out.txt");
  // Default 1 KB; the total is the input's size.
  EXPECT_EQ(listing.substr(0, listing.find("\r\n")), std::string(30, ' ') + "File Name : in put.bin Size : 1024 of 3000 Bytes");
  EXPECT_EQ(listing.size(), 62 + 10 + 4 + 4 + 32 + std::string(kListingNotice).size() + 942 * 20 + 492 + 9 * 24);

  // Standard output carries the same listing.
  r = Run("\"$L\" 'in put.bin' -");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, listing);
}

TEST_F(CliTest, HexRowsAgreeWithXxd) {
  RandomInput("data.bin", 4321);
  ASSERT_EQ(Run("\"$L\" --size all data.bin out.txt").status, 0);
  Result x = Run("xxd -p -c 64 data.bin | tr -d '\\n' | tr a-f A-F");
  ASSERT_EQ(x.status, 0) << x.err;
  std::string ours;
  const std::string listing = ReadFile(dir / "out.txt");
  for (std::size_t at = 0; (at = listing.find("\r\nHEX| ", at)) != std::string::npos;) {
    at += 7;
    const std::size_t end = listing.find("\r\n", at);
    for (std::size_t c = at; c < end; c += 3) {
      std::string cell = listing.substr(c, 2);
      if (cell[1] == ' ') cell = "0" + cell.substr(0, 1);
      ours += cell;
    }
  }
  EXPECT_EQ(ours.size(), 2u * 4321);
  EXPECT_EQ(ours, x.out);
}

TEST_F(CliTest, SizeOptions) {
  RandomInput("big.bin", 10000);
  const std::pair<std::string, std::string> cases[] = {
      {"--size 1k", "1024"}, {"--size 8k", "8192"}, {"--size all", "10000"},
      {"--size 300", "300"}, {"--size='$40'", "64"}, {"--size 0x10", "16"}, {"--size 20000", "10000"}};
  for (const auto& [option, n] : cases) {
    Result r = Run("\"$L\" " + option + " big.bin -");
    ASSERT_EQ(r.status, 0) << option << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find("\r\n")),
              std::string(30, ' ') + "File Name : big.bin Size : " + n + " of 10000 Bytes")
        << option;
  }
}

TEST_F(CliTest, ErrorsUseTheWindowsTexts) {
  RandomInput("in.bin", 100);
  const struct {
    std::string args, err;
  } cases[] = {
      {"missing.bin out.txt", "octaview-list: File not found\n"},
      {"no-folder/x.bin out.txt", "octaview-list: Invalid filename\n"},
      {"in.bin no-folder/out.txt", "octaview-list: Invalid filename\n"},
      {"--size 0 in.bin out.txt", "octaview-list: User Defined Size is not valid\n"},
      {"--size -5 in.bin out.txt", "octaview-list: User Defined Size is not valid\n"},
      {"--size abc in.bin out.txt", "octaview-list: 'abc' is not a valid integer value\n"},
      {"in.bin in.bin", "octaview-list: I/O error 32\n"},
      {"--size all in.bin /dev/full", "octaview-list: /dev/full is a character device, not a file.\n"},
  };
  for (const auto& c : cases) {
    Result r = Run("\"$L\" " + c.args);
    EXPECT_EQ(r.status, 1) << c.args;
    EXPECT_EQ(r.err, c.err) << c.args;
    EXPECT_EQ(r.out, "") << c.args;
  }
  EXPECT_EQ(ReadFile(dir / "in.bin").size(), 100u);
}

TEST_F(CliTest, UsageErrorsExitTwo) {
  for (const std::string args : {"", "only-one", "a b c", "--bogus a b", "--size"}) {
    Result r = Run("\"$L\" " + args);
    EXPECT_EQ(r.status, 2) << args;
    EXPECT_EQ(r.err.rfind("usage: octaview-list", 0), 0u) << args;
  }
}

TEST_F(CliTest, ClosedStandardOutputIsAnErrorButAClosedPipeIsQuiet) {
  RandomInput("in.bin", 100);
  Result closed = Run("\"$L\" in.bin - >&-");
  EXPECT_EQ(closed.status, 1);
  EXPECT_EQ(closed.err.rfind("octaview-list: I/O error ", 0), 0u) << closed.err;

  RandomInput("big.bin", 4 << 20);
  Result piped = Run("\"$L\" --size all big.bin - | head -1");
  EXPECT_EQ(piped.status, 0);  // the pipeline's status is head's
  EXPECT_EQ(piped.err, "");
  EXPECT_EQ(piped.out, std::string(30, ' ') + "File Name : big.bin Size : 4194304 of 4194304 Bytes\r\n");
}

TEST_F(CliTest, ShowsProgressOnATerminalOnly) {
  RandomInput("big.bin", 3 << 20);
  // script(1) gives the program a terminal as its standard error.
  Result tty = Run("script -qec '\"'\"$L\"'\" --size all big.bin out.txt' /dev/null");
  EXPECT_EQ(tty.status, 0) << tty.out;
  EXPECT_NE(tty.out.find("Reading File 100%"), std::string::npos) << tty.out;
  EXPECT_NE(tty.out.find("Writing 62915 Segments... 100%"), std::string::npos);
  Result plain = Run("\"$L\" --size all big.bin out.txt");
  EXPECT_EQ(plain.err, "");
}

}  // namespace
}  // namespace ov
