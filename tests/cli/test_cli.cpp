#include <gtest/gtest.h>

#include <cctype>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <set>
#include <sys/stat.h>
#include <sys/wait.h>

#include "listing/listing.h"
#include "support/temp_dir.h"

namespace ov {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

bool EndsWith(const std::string& s, const std::string& end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

struct Result {
  int status;  // exit status, or 128 + signal
  std::string out, err;
};

class CliTest : public ::testing::Test {
 protected:
  // Runs a shell line in which $L stands for the program; captures both streams.
  Result Run(const std::string& line) {
    const std::string cmd = "export L='" OCTAVIEW_LIST "'; cd '" + dir.Path() + "' && { " + line + " ; } >'" + (dir / ".out") +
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
  // In Windows-1252 every cell is 3 bytes: the size follows the plain formula.
  ASSERT_EQ(Run("\"$L\" --encoding windows-1252 'in put.bin' w.txt").status, 0);
  EXPECT_EQ(ReadFile(dir / "w.txt").size(), 62 + 10 + 4 + 4 + 32 + 52 /* the notice */ + 942 * 20 + 492 + 9 * 24);

  // Standard output carries the same listing.
  r = Run("\"$L\" 'in put.bin' -");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, listing);
}

TEST_F(CliTest, EncodingsOfTheListing) {
  std::string all(256, '\0');
  for (int v = 0; v < 256; ++v) all[v] = static_cast<char>(v);
  WriteFile(dir / "all.bin", all);
  std::string ascii;
  for (int v = 0; v < 127 * 4; ++v) ascii += static_cast<char>(v % 127);  // all but DEL
  WriteFile(dir / "ascii.bin", ascii);

  ASSERT_EQ(Run("\"$L\" all.bin utf8.txt").status, 0);
  ASSERT_EQ(Run("\"$L\" --encoding=UTF-8 all.bin utf8-named.txt").status, 0);
  ASSERT_EQ(Run("\"$L\" --encoding Windows-1252 all.bin windows.txt").status, 0);
  const std::string utf8 = ReadFile(dir / "utf8.txt");
  EXPECT_EQ(ReadFile(dir / "utf8-named.txt"), utf8);
  const std::string windows = ReadFile(dir / "windows.txt");
  // The sixth segment holds bytes 250-255: their RAW row in each encoding.
  EXPECT_NE(utf8.find("\r\nRAW| \xC3\xBA  \xC3\xBB  \xC3\xBC  \xC3\xBD  \xC3\xBE  \xC3\xBF  \r\n"), std::string::npos);
  EXPECT_NE(windows.find("\r\nRAW| \xFA  \xFB  \xFC  \xFD  \xFE  \xFF  \r\n"), std::string::npos);

  // Past the first block the listing is made from (about 1 MiB), in both
  // encodings and from a file or a pipe: bytes 1,500,001-1,500,003 open
  // their segment.
  std::string far(1600000, '\0');
  far.replace(1500000, 3, "\xE9\x80\x81");
  WriteFile(dir / "far.bin", far);
  const std::string nuls = [] {
    std::string s;
    for (int i = 0; i < 47; ++i) s += "NUL";
    return s;
  }();
  const std::string asc = "\r\nASC| 233128129" + [] {
    std::string s;
    for (int i = 0; i < 47; ++i) s += "0  ";
    return s;
  }() + "\r\n";
  for (const std::string how : {"\"$L\" -s all far.bin -", "\"$L\" -s all - - < far.bin", "cat far.bin | \"$L\" -s all - -"}) {
    for (const bool windows1252 : {false, true}) {
      Result r = Run(how + (windows1252 ? " --encoding windows-1252" : ""));
      ASSERT_EQ(r.status, 0) << how << r.err;
      const std::string raw = windows1252 ? "\r\nRAW| \xE9  \x80  \x81  " + nuls + "\r\n"
                                          : "\r\nRAW| \xC3\xA9  \xE2\x82\xAC  HOP" + nuls + "\r\n";
      const std::size_t at = r.out.find(raw);
      ASSERT_NE(at, std::string::npos) << how << (windows1252 ? " windows-1252" : " utf-8");
      EXPECT_EQ(r.out.find(raw, at + 1), std::string::npos) << how;
      EXPECT_EQ(r.out.compare(at + raw.size() - 2, asc.size(), asc), 0) << how;
      // Segment 30,001 of 32,000 (942 bytes each in Windows-1252), so well
      // past the first block's 20,971 segments.
      EXPECT_GT(at, std::size_t{942} * 30000) << how;
    }
  }

  // A 7-bit input without DEL is listed byte for byte the same either way.
  ASSERT_EQ(Run("\"$L\" -s all ascii.bin a-utf8.txt && \"$L\" -s all --encoding windows-1252 ascii.bin a-windows.txt")
                .status,
            0);
  EXPECT_EQ(ReadFile(dir / "a-utf8.txt"), ReadFile(dir / "a-windows.txt"));

  // What the desktop's file typing makes of them: the UTF-8 listing is text.
  if (Run("command -v file").status != 0) GTEST_SKIP() << "file(1) is not installed (Debian package file)";
  Result type = Run("file -b --mime-type utf8.txt a-utf8.txt");
  EXPECT_EQ(type.out, "text/plain\ntext/plain\n") << type.err;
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
  RandomInput("big.bin", 1200000);
  const std::pair<std::string, std::string> cases[] = {
      {"", "1024"},                 {"--size 1k", "1024"},       {"--size 8k", "8192"},
      {"--size 8K", "8192"},        {"--size all", "1200000"},   {"--size 300", "300"},
      {"--size='$40'", "64"},       {"--size 0x10", "16"},       {"-s x40", "64"},
      {"-s 0X40", "64"},            {"--size 20000000", "1200000"},
      {"--size 4k", "4096"},        {"--size=4K", "4096"},       {"-s 3k", "3072"},
      {"-s0x10k", "16384"},         {"-s '$2K'", "2048"},        {"--size 1m", "1048576"},
      {"--size 1M", "1048576"},     {"--size 1g", "1200000"},    {"--size 1G", "1200000"},
      {"--size 2047m", "1200000"},  {"--size 2147483647", "1200000"},
      // Counts are 64 bits wide, in every form.
      {"--size 2g", "1200000"},     {"-s '$FFFFFFFF'", "1200000"}, {"-s 0x123456789", "1200000"},
      {"--size 9223372036854775807", "1200000"},                   {"-s 0x7FFFFFFFFFFFFFFF", "1200000"},
      {"-s 8589934591G", "1200000"}, {"-s 0x0000000000000000001", "1"},
      // What the window's typed size takes: leading blanks and a plus sign.
      {"-s ' 12'", "12"},           {"--size=+12", "12"},        {"-s '  $10'", "16"},
      {"-s ' +2k'", "2048"},        {"-s '$7FFFFFFF'", "1200000"},
      // all, in any case, as --encoding takes its names.
      {"--size ALL", "1200000"},    {"-s All", "1200000"},       {"--size=aLL", "1200000"},
  };
  for (const auto& [option, n] : cases) {
    // Only the header is read; the program ends on the closed pipe.
    Result r = Run("\"$L\" " + option + " big.bin - | head -c 200");
    ASSERT_EQ(r.err, "") << option;
    EXPECT_EQ(r.out.substr(0, r.out.find("\r\n")),
              std::string(30, ' ') + "File Name : big.bin Size : " + n + " of 1200000 Bytes")
        << option;
  }
}

// --skip against the same bytes cut out of the file with tail -c: the same
// body, and header line 1 keeps the name and the true size and says where
// the listing starts (counting from 1). The last cases cross the listing's
// 1 MiB blocks, from a file and from standard input.
TEST_F(CliTest, SkipListsTheBytesFromTheOffset) {
  RandomInput("in.bin", 1536);
  RandomInput("big.bin", 2200000);
  struct Case {
    std::string input, options;
    bool piped;
    int64_t from;  // tail -c +from
    std::string size, header;
  } const cases[] = {
      {"in.bin", "--skip 0", false, 1, "all", "in.bin Size : 1536 of 1536 Bytes"},
      {"in.bin", "--skip 1", false, 2, "all", "in.bin Size : 1535 of 1536 Bytes from byte 2"},
      {"in.bin", "--skip=49", false, 50, "all", "in.bin Size : 1487 of 1536 Bytes from byte 50"},
      {"in.bin", "-j 50", false, 51, "all", "in.bin Size : 1486 of 1536 Bytes from byte 51"},
      {"in.bin", "--skip 36 --size 9", false, 37, "9", "in.bin Size : 9 of 1536 Bytes from byte 37"},
      {"in.bin", "--skip 1k", false, 1025, "all", "in.bin Size : 512 of 1536 Bytes from byte 1025"},
      {"in.bin", "--skip 0x600", false, 1537, "all", "in.bin Size : 0 of 1536 Bytes from byte 1537"},
      {"in.bin", "--skip 5000", false, 5001, "all", "in.bin Size : 0 of 1536 Bytes from byte 1537"},
      {"in.bin", "--skip 49", true, 50, "all", "(standard input) Size : 1487 of 1536 Bytes from byte 50"},
      {"in.bin", "--skip 36 -s 9", true, 37, "9", "(standard input) Size : 9 of at least 45 Bytes from byte 37"},
      {"in.bin", "--skip 5000", true, 5001, "all", "(standard input) Size : 0 of 1536 Bytes from byte 1537"},
      {"big.bin", "--skip 1000001", false, 1000002, "all", "big.bin Size : 1199999 of 2200000 Bytes from byte 1000002"},
      {"big.bin", "--skip 77", true, 78, "all", "(standard input) Size : 2199923 of 2200000 Bytes from byte 78"},
  };
  for (const Case& c : cases) {
    const std::string how = c.input + " " + c.options + (c.piped ? " (piped)" : "");
    Result ours = Run(c.piped ? "cat " + c.input + " | \"$L\" --size all " + c.options + " - -"
                              : "\"$L\" --size all " + c.options + " " + c.input + " -");
    ASSERT_EQ(ours.status, 0) << how << ": " << ours.err;
    Result cut = Run("tail -c +" + std::to_string(c.from) + " " + c.input + " > cut.bin && \"$L\" --size " + c.size +
                     " cut.bin -");
    ASSERT_EQ(cut.status, 0) << how << ": " << cut.err;
    const std::size_t oursEnd = ours.out.find("\r\n"), cutEnd = cut.out.find("\r\n");
    EXPECT_EQ(ours.out.substr(0, oursEnd), std::string(30, ' ') + "File Name : " + c.header) << how;
    EXPECT_EQ(ours.out.substr(oursEnd), cut.out.substr(cutEnd)) << how;
  }
  // Offsets take the grammar of sizes, and nothing else.
  for (const std::string bad : {"all", "-1", "12ki", "x"}) {
    Result r = Run("\"$L\" --skip '" + bad + "' in.bin out.txt");
    EXPECT_EQ(r.status, 2) << bad;
    EXPECT_EQ(r.err.rfind("octaview-list: invalid offset '" + bad + "' (use a count such as 36, 0x24 or 4k)\n", 0), 0u)
        << bad << ": " << r.err;
  }
}

// Offsets past 4 GiB, in decimal, hex and units, on a 6 GiB sparse file
// with letters written by dd around byte 5000000001: the listing holds the
// very bytes tail -c cuts there, and --reverse puts them back at the same
// offset of a new file.
TEST_F(CliTest, OffsetsPastFourGigabytes) {
  Result made = Run("truncate -s 6G big.img && printf ABCDEFGHIJKLMN |"
                    " dd of=big.img bs=1 seek=4999999998 conv=notrunc status=none");
  ASSERT_EQ(made.status, 0) << made.err;
  const std::string total = " of 6442450944 Bytes";
  const struct {
    std::string options;
    int64_t from, count;  // tail -c +from | head -c count
    std::string header;
  } cases[] = {
      {"--skip 5000000000 --size 10", 5000000001, 10, "Size : 10" + total + " from byte 5000000001"},
      {"--skip 0x12A05F200 --size 10", 5000000001, 10, "Size : 10" + total + " from byte 5000000001"},
      {"-j '$12A05F1FF' -s 0xC", 5000000000, 12, "Size : 12" + total + " from byte 5000000000"},
      {"--skip 3000000000", 3000000001, 1024, "Size : 1024" + total + " from byte 3000000001"},
      {"--skip 6291455k --size 4G", 6442449921, 1024, "Size : 1024" + total + " from byte 6442449921"},
  };
  for (const auto& c : cases) {
    Result ours = Run("\"$L\" " + c.options + " big.img -");
    ASSERT_EQ(ours.status, 0) << c.options << ": " << ours.err;
    Result cut = Run("tail -c +" + std::to_string(c.from) + " big.img | head -c " + std::to_string(c.count) +
                     " > cut.bin && \"$L\" --size all cut.bin -");
    ASSERT_EQ(cut.status, 0) << c.options << ": " << cut.err;
    const std::size_t oursEnd = ours.out.find("\r\n"), cutEnd = cut.out.find("\r\n");
    EXPECT_EQ(ours.out.substr(0, oursEnd), std::string(30, ' ') + "File Name : big.img " + c.header) << c.options;
    EXPECT_TRUE(ours.out.substr(oursEnd) == cut.out.substr(cutEnd)) << c.options;
  }
  Result listed = Run("\"$L\" --skip 5000000000 --size 10 big.img listing.txt");
  ASSERT_EQ(listed.status, 0) << listed.err;
  EXPECT_NE(ReadFile(dir / "listing.txt").find("\r\nHEX| 43 44 45 46 47 48 49 4A 4B 4C \r\n"), std::string::npos);
  Result back = Run("\"$L\" --reverse listing.txt back.img && stat -c %s back.img && tail -c 10 back.img");
  ASSERT_EQ(back.status, 0) << back.err;
  EXPECT_EQ(back.out, "5000000010\nCDEFGHIJKL");

  // The largest offset and count together: nothing wraps, from a file, from
  // standard input, and as a comparison past both files' ends.
  WriteFile(dir / "abc", "abc");
  const std::string most = "0x7FFFFFFFFFFFFFFF";
  const std::pair<std::string, std::string> ends[] = {
      {"\"$L\" -j " + most + " -s " + most + " abc -", "abc Size : 0 of 3 Bytes from byte 4"},
      {"\"$L\" -j " + most + " -s " + most + " - - < abc", "(standard input) Size : 0 of 3 Bytes from byte 4"},
      {"\"$L\" -j " + most + " --compare abc abc -", "abc Size : 0 of 3 Bytes from byte 9223372036854775808"},
  };
  for (const auto& [line, header] : ends) {
    Result r = Run(line);
    EXPECT_EQ(r.status, 0) << line << ": " << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find("\r\n")), std::string(30, ' ') + "File Name : " + header) << line;
  }
}

// The listing is made in blocks: listing all of a 512 MiB (sparse) file
// takes no more memory than listing one byte, give or take 16 MiB.
TEST_F(CliTest, MemoryStaysTheSameForAnyLength) {
  ASSERT_EQ(Run("truncate -s 512M sparse.bin && head -c 1 /dev/zero > one.bin").status, 0);
  Result idle = Run("/usr/bin/time -f %M -o idle \"$L\" --size all one.bin - > /dev/null");
  ASSERT_EQ(idle.status, 0) << idle.err;
  Result whole = Run("/usr/bin/time -f %M -o whole \"$L\" --size all sparse.bin - > /dev/null");
  ASSERT_EQ(whole.status, 0) << whole.err;
  const long idleKiB = std::atol(ReadFile(dir / "idle").c_str());
  const long wholeKiB = std::atol(ReadFile(dir / "whole").c_str());
  EXPECT_GT(idleKiB, 0);
  EXPECT_LT(wholeKiB - idleKiB, 16 * 1024) << "peak resident KiB: " << wholeKiB << ", listing one byte " << idleKiB;
}

// With a second processor a writer thread hands full buffers to the system
// while the next is filled; with one it would only add its switches. Seen
// while the listing waits on a pipe no one reads yet: the thread or the
// program itself is then in write().
TEST_F(CliTest, AWriterThreadOnlyWithASecondProcessor) {
  if (Run("command -v taskset").status != 0) GTEST_SKIP() << "taskset is not installed (Debian package util-linux)";
  RandomInput("big.bin", 3000000);
  ASSERT_EQ(::mkfifo((dir / "p").c_str(), 0600), 0);
  const auto threads = [&](const std::string& pin) {
    Result r = Run(pin + " \"$L\" --size all big.bin - > p & pid=$!\n"
                   "exec 3< p\n"
                   "for i in $(seq 400); do grep -qs '^1 ' /proc/$pid/task/*/syscall && break; sleep 0.05; done\n"
                   "ls /proc/$pid/task | wc -l\n"
                   "cat <&3 > /dev/null\n"
                   "wait $pid");
    EXPECT_EQ(r.status, 0) << pin << r.err;
    return std::atoi(r.out.c_str());
  };
  EXPECT_EQ(threads("taskset -c 0"), 1);
  if (Run("test $(nproc) -ge 2").status != 0) GTEST_SKIP() << "one processor here: the case with two cannot be run";
  EXPECT_EQ(threads("taskset -c 0,1"), 2);
}

TEST_F(CliTest, StandardInputListsLikeTheSameFile) {
  // As a user would try it: the bodies agree, only the name differs.
  Result piped = Run("head -c 5000 /dev/urandom | tee f | \"$L\" --size all - -");
  ASSERT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.err, "");
  Result named = Run("\"$L\" --size all f -");
  ASSERT_EQ(named.status, 0) << named.err;
  const std::size_t pipedEnd = piped.out.find("\r\n"), namedEnd = named.out.find("\r\n");
  EXPECT_EQ(piped.out.substr(0, pipedEnd),
            std::string(30, ' ') + "File Name : (standard input) Size : 5000 of 5000 Bytes");
  EXPECT_EQ(named.out.substr(0, namedEnd), std::string(30, ' ') + "File Name : f Size : 5000 of 5000 Bytes");
  EXPECT_EQ(piped.out.substr(pipedEnd), named.out.substr(namedEnd));
  EXPECT_GT(named.out.size(), 5000u * 18);
}

TEST_F(CliTest, StandardInputOfEveryKind) {
  RandomInput("in.bin", 3000);
  Result named = Run("\"$L\" --size 100 in.bin -");
  ASSERT_EQ(named.status, 0);
  const std::string body = named.out.substr(named.out.find("\r\n"));
  const std::string header = std::string(30, ' ') + "File Name : (standard input) Size : 100 of at least 100 Bytes";
  // A pipe, a file and a pipe that delivers in small pieces; the size keeps
  // the first bytes, and only they are read.
  for (const std::string line : {"cat in.bin | \"$L\" --size 100 - out.txt", "\"$L\" -s 100 - out.txt < in.bin",
                                  "(head -c 7 in.bin; sleep 0.2; tail -c +8 in.bin) | \"$L\" -s 100 -- - out.txt"}) {
    std::remove((dir / "out.txt").c_str());
    Result r = Run(line);
    ASSERT_EQ(r.status, 0) << line << r.err;
    EXPECT_EQ(r.err, "") << line;
    const std::string listing = ReadFile(dir / "out.txt");
    EXPECT_EQ(listing.substr(0, listing.find("\r\n")), header) << line;
    EXPECT_EQ(listing.substr(listing.find("\r\n")), body) << line;
  }
  // Empty input: the header alone.
  Result empty = Run("\"$L\" - - </dev/null");
  EXPECT_EQ(empty.status, 0) << empty.err;
  EXPECT_EQ(empty.out, std::string(30, ' ') + "File Name : (standard input) Size : 0 of 0 Bytes\r\n" +
                           std::string(30, ' ') + "Listed by Octaview File Reader, freeware from Tavrix\r\n");
  // A terminal: read until the user ends it with Ctrl-D.
  Result typed = Run("printf 'abc\\n\\004' | SHELL=/bin/sh script -qec '\"$L\" - out.txt' /dev/null");
  EXPECT_EQ(typed.status, 0) << typed.out;
  const std::string listing = ReadFile(dir / "out.txt");
  EXPECT_EQ(listing.substr(0, listing.find("\r\n")),
            std::string(30, ' ') + "File Name : (standard input) Size : 4 of 4 Bytes");
  EXPECT_NE(listing.find("RAW| a  b  c  LF \r\n"), std::string::npos) << listing;
}

TEST_F(CliTest, StandardInputKeepsOnlyTheListedBytes) {
  // 512 MiB through a pipe, read to its end: kept whole, the program would
  // need as much memory; listing its last MiB must stay small.
  Result r = Run("head -c 512M /dev/zero | /usr/bin/time -f %M -o rss \"$L\" --size all --skip 511m - out.txt");
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string listing = ReadFile(dir / "out.txt");
  EXPECT_EQ(listing.substr(0, listing.find("\r\n")),
            std::string(30, ' ') + "File Name : (standard input) Size : 1048576 of 536870912 Bytes from byte 535822337");
  const long rssKiB = std::atol(ReadFile(dir / "rss").c_str());
  EXPECT_GT(rssKiB, 0);
  EXPECT_LT(rssKiB, 128 * 1024) << "peak resident KiB";
}

// Standard input is read only as far as the listing needs, OFFSET + SIZE
// bytes: an endless one ends at once (each run under a timeout), and what
// follows is left to the next reader. The total is exact when the input
// ended sooner; otherwise the header says it is at least the bytes read.
TEST_F(CliTest, StandardInputIsReadOnlyAsFarAsTheListingNeeds) {
  ASSERT_EQ(Run("yes | head -c 1024 > y.bin && head -c 1024 /dev/zero > z.bin").status, 0);
  const struct {
    std::string line, header, sameBodyAs;
  } cases[] = {
      {"yes | timeout 10 \"$L\" --size 1k - out.txt && cat out.txt", "1024 of at least 1024 Bytes", "y.bin"},
      {"cat /dev/zero | timeout 10 \"$L\" - -", "1024 of at least 1024 Bytes", "z.bin"},
      {"cat /dev/zero | timeout 10 \"$L\" --skip 100 -s 10 - -", "10 of at least 110 Bytes from byte 101",
       "--skip 100 -s 10 z.bin"},
      {"cat /dev/zero | timeout 10 \"$L\" --skip 2m -s 0x10 - -", "16 of at least 2097168 Bytes from byte 2097153",
       "-s 16 z.bin"},
      // Exactly the bytes needed: a following byte is not waited for.
      {"head -c 110 /dev/zero | timeout 10 \"$L\" -s 110 - -", "110 of at least 110 Bytes", "-s 110 z.bin"},
      // An input that ends sooner has its exact total, as a file.
      {"head -c 109 /dev/zero | timeout 10 \"$L\" -s 110 - -", "109 of 109 Bytes", "-s 109 z.bin"},
      {"head -c 90 /dev/zero | timeout 10 \"$L\" --skip 100 - -", "0 of 90 Bytes from byte 91", "--skip 2000 z.bin"},
      // --size all reads to the end.
      {"head -c 3000 /dev/zero | timeout 10 \"$L\" -s all --skip 2900 - -", "100 of 3000 Bytes from byte 2901",
       "-s 100 z.bin"},
  };
  for (const auto& c : cases) {
    Result r = Run(c.line);
    ASSERT_EQ(r.status, 0) << c.line << ": " << r.err;
    EXPECT_EQ(r.err, "") << c.line;
    EXPECT_EQ(r.out.substr(0, r.out.find("\r\n")),
              std::string(30, ' ') + "File Name : (standard input) Size : " + c.header)
        << c.line;
    // The body is that of the same bytes in a file.
    Result same = Run("\"$L\" " + c.sameBodyAs + " -");
    ASSERT_EQ(same.status, 0) << c.sameBodyAs;
    EXPECT_TRUE(r.out.substr(r.out.find("\r\n")) == same.out.substr(same.out.find("\r\n"))) << c.line;
  }
  // What the listing does not need stays in the pipe for the next reader.
  Result rest = Run("printf 'abcdefghijKLMN' | { timeout 10 \"$L\" --skip 3 -s 7 - out.txt; cat; }");
  EXPECT_EQ(rest.status, 0) << rest.err;
  EXPECT_EQ(rest.out, "KLMN");
  EXPECT_NE(ReadFile(dir / "out.txt").find("RAW| d  e  f  g  h  i  j  \r\n"), std::string::npos);
}

// Standard input listed past its first MiB waits in a temporary file. A
// fault of its folder names that folder and TMPDIR, which chooses it, never
// the input; the listing is left empty. unshare gives the run a mount of its
// own (a read-only or a small tmpfs) without touching the machine's.
TEST_F(CliTest, FaultsOfTheTemporaryFolderNameItAndTmpdir) {
  ASSERT_EQ(Run("unshare -rm true").status, 0) << "unshare -rm (util-linux) is needed for the mounts of this test";
  WriteFile(dir / "file", "x");
  ASSERT_EQ(::mkdir((dir / "ro").c_str(), 0755), 0);
  ASSERT_EQ(::mkdir((dir / "small").c_str(), 0755), 0);
  const auto list = [](const std::string& env) { return "head -c 3M /dev/zero | " + env + " \"$L\" --size all - out.txt"; };
  const struct {
    std::string line, err;
  } cases[] = {
      {list("TMPDIR=nope"), "temporary folder nope (from TMPDIR): No such file or directory"},
      {list("TMPDIR=file"), "temporary folder file (from TMPDIR): Not a directory"},
      {"unshare -rm sh -c 'mount -t tmpfs -o ro tmpfs ro && " + list("TMPDIR=ro") + "'",
       "temporary folder ro (from TMPDIR): Read-only file system"},
      {"unshare -rm sh -c 'mount -t tmpfs -o size=64k tmpfs small && " + list("TMPDIR=small") + "'",
       "temporary folder small (from TMPDIR): No space left on device"},
      {"unshare -rm sh -c 'mount -t tmpfs -o size=64k tmpfs /tmp && " + list("env -u TMPDIR") + "'",
       "temporary folder /tmp (set TMPDIR to choose another): No space left on device"},
  };
  for (const auto& c : cases) {
    WriteFile(dir / "out.txt", "an earlier listing\r\n");
    Result r = Run(c.line);
    EXPECT_EQ(r.status, 1) << c.line;
    EXPECT_EQ(r.err, "octaview-list: " + c.err + "\n") << c.line;
    EXPECT_EQ(ReadFile(dir / "out.txt").size(), 0u) << c.line;
  }
  // Within the first MiB no temporary file is needed.
  Result small = Run("head -c 1000000 /dev/zero | TMPDIR=nope \"$L\" --size all - out.txt");
  EXPECT_EQ(small.status, 0) << small.err;
}

TEST_F(CliTest, ErrorsNameTheFileAndUseTheWindowMessages) {
  RandomInput("in.bin", 100);
  ASSERT_EQ(::mkdir((dir / "folder").c_str(), 0755), 0);
  const struct {
    std::string args, err;
  } cases[] = {
      {"missing.bin out.txt", "octaview-list: missing.bin: File not found\n"},
      {"no-folder/x.bin out.txt", "octaview-list: no-folder/x.bin: Invalid filename\n"},
      {"in.bin no-folder/out.txt", "octaview-list: no-folder/out.txt: Invalid filename\n"},
      {"folder out.txt", "octaview-list: folder: File access denied\n"},
      {"in.bin folder", "octaview-list: folder: File access denied\n"},
      {"--size all in.bin /dev/full", "octaview-list: /dev/full is a character device, not a file.\n"},
      // A code alone says nothing on Linux: the reason follows it.
      {"in.bin in.bin",
       "octaview-list: in.bin: I/O error 32 (the listing is the input file, or another program is writing it)\n"},
      {"- in.bin < in.bin",
       "octaview-list: in.bin: I/O error 32 (the listing is the input file, or another program is writing it)\n"},
      {"in.bin - >&-", "octaview-list: (standard output): I/O error 6 (bad file descriptor)\n"},
      {"- out.txt <&-", "octaview-list: (standard input): I/O error 6 (bad file descriptor)\n"},
      // Past the file size limit set below: EFBIG, not a number past 1000.
      {"--size all in.bin big.txt",
       "octaview-list: big.txt: I/O error 223 (file too large)\n"},
      // A line break in a name cannot split the message.
      {"\"$(printf 'two\\nlines')\" out.txt", "octaview-list: two\\nlines: File not found\n"},
  };
  for (const auto& c : cases) {
    // A listing may take 1 KiB at most; past it, writes fail instead of
    // killing the program, which ignores SIGXFSZ itself: the shell does not.
    Result r = Run("ulimit -f 1; \"$L\" " + c.args);
    EXPECT_EQ(r.status, 1) << c.args;
    EXPECT_EQ(r.err, c.err) << c.args;
    EXPECT_EQ(r.out, "") << c.args;
  }
  EXPECT_EQ(ReadFile(dir / "in.bin").size(), 100u);
}

// Past the file-size limit, set by tools that leave SIGXFSZ as it is, the
// program is not killed: it says so and exits 1, and the listing holds
// exactly what was written up to the limit, as on a full disk.
TEST_F(CliTest, AFileSizeLimitEndsInError223WithTheListingCutAtTheLimit) {
  RandomInput("in.bin", 20000);
  ASSERT_EQ(Run("\"$L\" --size all in.bin whole.txt").status, 0);
  const std::string whole = ReadFile(dir / "whole.txt");
  ASSERT_GT(whole.size(), 8192u);
  // The limit holds for the file the message goes to as well: each one
  // leaves room for it.
  const struct {
    std::string limit;
    std::size_t bytes;
  } cases[] = {{"prlimit --fsize=5000", 5000}, {"prlimit --fsize=100", 100}, {"prlimit --fsize=8192", 8192}};
  for (const auto& c : cases) {
    std::remove((dir / "cut.txt").c_str());
    Result r = Run(c.limit + " \"$L\" --size all in.bin cut.txt");
    EXPECT_EQ(r.status, 1) << c.limit;
    EXPECT_EQ(r.err, "octaview-list: cut.txt: I/O error 223 (file too large)\n") << c.limit;
    EXPECT_EQ(ReadFile(dir / "cut.txt"), whole.substr(0, c.bytes)) << c.limit;
  }
}

TEST_F(CliTest, UsageErrorsExitTwoAndTouchNothing) {
  RandomInput("in.bin", 3000);
  const std::string before = "an earlier listing\r\n";
  const struct {
    std::string args, what;
  } cases[] = {
      {"", "missing INPUT and LISTING operands"},
      {"in.bin", "missing LISTING operand after 'in.bin'"},
      {"in.bin out.txt extra", "extra operand 'extra'"},
      {"--bogus in.bin out.txt", "unknown option '--bogus'"},
      {"-x in.bin out.txt", "unknown option '-x'"},
      {"in.bin out.txt --size", "option '--size' needs a SIZE"},
      {"--size abc in.bin out.txt", "invalid size 'abc' (use all, or a count such as 300, 0x40 or 4k)"},
      {"--size 0 in.bin out.txt", "invalid size '0': list at least 1 byte"},
      {"--size 0k in.bin out.txt", "invalid size '0k': list at least 1 byte"},
      {"--size -5 in.bin out.txt", "invalid size '-5' (use all, or a count such as 300, 0x40 or 4k)"},
      {"--size= in.bin out.txt", "invalid size '' (use all, or a count such as 300, 0x40 or 4k)"},
      {"-s '12 ' in.bin out.txt", "invalid size '12 ' (use all, or a count such as 300, 0x40 or 4k)"},
      {"-s '+-12' in.bin out.txt", "invalid size '+-12' (use all, or a count such as 300, 0x40 or 4k)"},
      {"-s 9223372036854775808 in.bin out.txt",
       "size '9223372036854775808' is too large: at most 9223372036854775807 bytes (all lists any length)"},
      {"-s 0x8000000000000000 in.bin out.txt",
       "size '0x8000000000000000' is too large: at most 9223372036854775807 bytes (all lists any length)"},
      {"-s '$10000000000000000' in.bin out.txt",
       "size '$10000000000000000' is too large: at most 9223372036854775807 bytes (all lists any length)"},
      {"-s 1kk in.bin out.txt", "invalid size '1kk' (use all, or a count such as 300, 0x40 or 4k)"},
      {"-s k in.bin out.txt", "invalid size 'k' (use all, or a count such as 300, 0x40 or 4k)"},
      {"-s 0x in.bin out.txt", "invalid size '0x' (use all, or a count such as 300, 0x40 or 4k)"},
      {"-s 12ki in.bin out.txt", "invalid size '12ki' (use all, or a count such as 300, 0x40 or 4k)"},
      // 2^33 units of 2^30: the product is 2^63, refused rather than wrapped.
      {"-s 8589934592G in.bin out.txt",
       "size '8589934592G' is too large: at most 9223372036854775807 bytes (all lists any length)"},
      {"-s 0x200000000000000k in.bin out.txt",
       "size '0x200000000000000k' is too large: at most 9223372036854775807 bytes (all lists any length)"},
      {"-s 99999999999999999999999g in.bin out.txt",
       "size '99999999999999999999999g' is too large: at most 9223372036854775807 bytes (all lists any length)"},
      {"-s -99999999999999999999999 in.bin out.txt",
       "invalid size '-99999999999999999999999' (use all, or a count such as 300, 0x40 or 4k)"},
      {"-j 9223372036854775808 in.bin out.txt",
       "offset '9223372036854775808' is too large: at most 9223372036854775807 (0x7FFFFFFFFFFFFFFF)"},
      {"-j 0xFFFFFFFFFFFFFFFF in.bin out.txt",
       "offset '0xFFFFFFFFFFFFFFFF' is too large: at most 9223372036854775807 (0x7FFFFFFFFFFFFFFF)"},
      {"-j 8589934592g in.bin out.txt",
       "offset '8589934592g' is too large: at most 9223372036854775807 (0x7FFFFFFFFFFFFFFF)"},
      {"--encoding latin1 in.bin out.txt", "invalid encoding 'latin1' (use utf-8 or windows-1252)"},
      {"--encoding= in.bin out.txt", "invalid encoding '' (use utf-8 or windows-1252)"},
      {"--encoding=utf8 in.bin out.txt", "invalid encoding 'utf8' (use utf-8 or windows-1252)"},
      {"in.bin out.txt --encoding", "option '--encoding' needs an ENCODING"},
  };
  for (const auto& c : cases) {
    WriteFile(dir / "out.txt", before);
    Result r = Run("\"$L\" " + c.args + " </dev/null");
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_EQ(r.err, "octaview-list: " + c.what +
                         "\nusage: octaview-list [--skip OFFSET] [--size SIZE] [--encoding ENCODING] INPUT LISTING\n"
                         "Try 'octaview-list --help' for more information.\n")
        << c.args;
    EXPECT_EQ(r.out, "") << c.args;
    EXPECT_EQ(ReadFile(dir / "out.txt"), before) << c.args;
  }
}

// Every way of writing the options reads the same, in any order among the
// operands; what is not an option's form is refused in the order given.
TEST_F(CliTest, OptionFormsAndTheirOrder) {
  RandomInput("in.bin", 5000);
  RandomInput("-in.bin", 5000);
  const Result expected = Run("\"$L\" --size 4k --skip 10 in.bin -");
  ASSERT_EQ(expected.status, 0) << expected.err;
  for (const std::string args : {"-s4k -j10 in.bin -", "--size=4k --skip=10 in.bin -", "-s 4k -j 10 in.bin -",
                                 "in.bin - --size 4k -j10", "in.bin -s4k - --skip 10",
                                 "--encoding=utf-8 -s4k --encoding utf-8 -j10 in.bin -"}) {
    const Result r = Run("\"$L\" " + args);
    EXPECT_EQ(r.status, 0) << args << ": " << r.err;
    EXPECT_EQ(r.out, expected.out) << args;
  }
  // After "--" a name that starts with '-' is a file.
  const Result dashed = Run("\"$L\" --size 4k --skip 10 -- -in.bin -");
  EXPECT_EQ(dashed.status, 0) << dashed.err;
  EXPECT_EQ(dashed.out.substr(0, dashed.out.find("\r\n")),
            std::string(30, ' ') + "File Name : -in.bin Size : 4096 of 5000 Bytes from byte 11");

  const struct {
    std::string args, what;
  } refused[] = {
      {"in.bin out.txt -j", "option '-j' needs an OFFSET"},
      {"in.bin out.txt -s", "option '-s' needs a SIZE"},
      {"--he in.bin out.txt", "unknown option '--he'"},  // names are not shortened
      {"-hx in.bin out.txt", "unknown option '-hx'"},
      {"--help=yes in.bin out.txt", "unknown option '--help=yes'"},
      {"--encoding in.bin out.txt", "invalid encoding 'in.bin' (use utf-8 or windows-1252)"},
      {"--size --skip in.bin out.txt", "invalid size '--skip' (use all, or a count such as 300, 0x40 or 4k)"},
      {"in.bin out.txt -- -x", "extra operand '-x'"},
      {"in.bin out.txt extra --bogus", "extra operand 'extra'"},
      {"--bogus --help", "unknown option '--bogus'"},
      {"--size 0 --help", "invalid size '0': list at least 1 byte"},
  };
  for (const auto& c : refused) {
    const Result r = Run("\"$L\" " + c.args + " </dev/null");
    EXPECT_EQ(r.status, 2) << c.args;
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), "octaview-list: " + c.what) << c.args;
    EXPECT_EQ(r.out, "") << c.args;
  }
  // Asked for first, the help is given whatever follows.
  EXPECT_EQ(Run("\"$L\" --help --size 0 --bogus").status, 0);
}

TEST_F(CliTest, HelpAndVersion) {
  for (const std::string option : {"--version", "-V"}) {
    Result r = Run("\"$L\" " + option);
    EXPECT_EQ(r.status, 0) << option;
    EXPECT_EQ(r.out, "octaview-list " OCTAVIEW_VERSION "\n") << option;
    EXPECT_EQ(r.err, "") << option;
  }
  Result help = Run("\"$L\" --help");
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("usage: octaview-list [--skip OFFSET] [--size SIZE] [--encoding ENCODING] INPUT LISTING\n", 0), 0u);
  for (const std::string form : {"all", "0x40", "$40", "x40", "k or K", "m or M", "g or G", "1k, 8k", "utf-8",
                                 "windows-1252"}) {
    EXPECT_NE(help.out.find(form), std::string::npos) << form;
  }
  EXPECT_EQ(help.err, "");
  // Nowhere to print to is an error, as for a listing.
  Result closed = Run("\"$L\" --version >&-");
  EXPECT_EQ(closed.status, 1);
  EXPECT_EQ(closed.err, "octaview-list: (standard output): I/O error 6 (bad file descriptor)\n");
}

// The options block of --help, as a terminal shows it: each option's text
// starts in one column, a table of values two further in, and the values'
// own texts in one column of their own; no line is wider than 80 columns.
TEST_F(CliTest, HelpOptionsLineUpWithinEightyColumns) {
  Result help = Run("\"$L\" --help");
  ASSERT_EQ(help.status, 0);
  std::vector<std::string> block;
  const std::size_t start = help.out.find("\n\n");
  ASSERT_NE(start, std::string::npos);
  for (std::size_t at = start + 2, end; (end = help.out.find('\n', at)) != std::string::npos && end > at; at = end + 1)
    block.push_back(help.out.substr(at, end - at));
  ASSERT_GE(block.size(), 5u);
  // Where the text after the first run of two or more blanks from `from` starts.
  auto textAfterGap = [](const std::string& line, std::size_t from) {
    const std::size_t gap = line.find("  ", from);
    return gap == std::string::npos ? gap : line.find_first_not_of(' ', gap);
  };
  std::set<std::size_t> optionText, valueText;
  std::vector<std::pair<std::size_t, std::string>> rest;  // indent, line
  for (const std::string& line : block) {
    std::size_t columns = 0;
    for (const char c : line) columns += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    EXPECT_LE(columns, 80u) << line;
    const std::size_t indent = line.find_first_not_of(' ');
    if (line.compare(indent, 1, "-") == 0) {
      optionText.insert(textAfterGap(line, indent));
    } else {
      rest.emplace_back(indent, line);
    }
  }
  ASSERT_EQ(optionText.size(), 1u) << "options whose text starts in different columns";
  const std::size_t column = *optionText.begin();
  for (const auto& [indent, line] : rest) {
    if (indent == column) continue;  // an option's text, continued
    if (indent == column + 2) {      // a value and its text
      valueText.insert(textAfterGap(line, indent));
    } else {                         // a value's text, continued
      valueText.insert(indent);
    }
  }
  EXPECT_EQ(valueText.size(), 1u) << "values' texts start in different columns";
  for (const auto& [indent, line] : rest) EXPECT_GE(indent, column) << line;
}

TEST_F(CliTest, ClosedStandardOutputIsAnErrorButAClosedPipeIsQuiet) {
  RandomInput("in.bin", 100);
  Result closed = Run("\"$L\" in.bin - >&-");
  EXPECT_EQ(closed.status, 1);
  EXPECT_EQ(closed.err.rfind("octaview-list: (standard output): I/O error ", 0), 0u) << closed.err;

  RandomInput("big.bin", 4 << 20);
  Result piped = Run("\"$L\" --size all big.bin - | head -1");
  EXPECT_EQ(piped.status, 0);  // the pipeline's status is head's
  EXPECT_EQ(piped.err, "");
  EXPECT_EQ(piped.out, std::string(30, ' ') + "File Name : big.bin Size : 4194304 of 4194304 Bytes\r\n");
}

TEST_F(CliTest, ShowsProgressOnATerminalOnlyAndOnlyForAListingFile) {
  RandomInput("big.bin", 3 << 20);
  const std::string clear = "\r\033[K";
  // script(1) gives the program a terminal as standard output and error
  // (and input); the terminal's side is what script prints. script runs the
  // line with $SHELL, so it is pinned: shells differ in what they print.
  const auto onTerminal = [&](const std::string& line) {
    return Run("SHELL=/bin/sh script -qec '" + line + "' /dev/null");
  };

  // Standard error not a terminal: silent.
  Result plain = Run("\"$L\" --size all big.bin plain.txt");
  EXPECT_EQ(plain.status, 0);
  EXPECT_EQ(plain.err, "");

  Result file = onTerminal("\"$L\" --size all big.bin out.txt");
  EXPECT_EQ(file.status, 0) << file.out;
  EXPECT_NE(file.out.find("Reading File 100%"), std::string::npos) << file.out;
  EXPECT_NE(file.out.find("Writing 62915 Segments... 100%"), std::string::npos);
  EXPECT_TRUE(EndsWith(file.out, clear)) << "the last line is cleared";

  // The listing on the terminal, or into a pipe that may be a pager: nothing
  // but the listing.
  Result shown = onTerminal("\"$L\" --size 100 big.bin -");
  EXPECT_EQ(shown.status, 0);
  // (The terminal shows each CR LF as CR CR LF.)
  EXPECT_EQ(shown.out.rfind(std::string(30, ' ') + "File Name : big.bin Size : 100 of 3145728 Bytes\r", 0), 0u)
      << shown.out.substr(0, 200);
  for (const std::string& progress : {std::string("Reading File"), std::string("Segments..."), clear}) {
    EXPECT_EQ(shown.out.find(progress), std::string::npos) << progress;
  }
  Result piped = onTerminal("\"$L\" --size all big.bin - | wc -c");
  EXPECT_EQ(piped.out, std::to_string(ReadFile(dir / "plain.txt").size()) + "\r\n");

  // Standard output redirected to a file is a listing file too.
  Result redirected = onTerminal("\"$L\" --size all - - < big.bin > out.txt");
  EXPECT_EQ(redirected.status, 0) << redirected.out;
  EXPECT_NE(redirected.out.find("Writing 62915 Segments... 100%"), std::string::npos) << redirected.out;
  EXPECT_TRUE(EndsWith(redirected.out, clear));
  EXPECT_NE(ReadFile(dir / "out.txt").find("File Name : (standard input) Size : 3145728 of"), std::string::npos);

  // A failure half-way: the progress line is cleared before the message.
  Result failed = onTerminal("ulimit -f 1000; \"$L\" --size all big.bin out.txt");
  EXPECT_EQ(failed.status, 1) << failed.out;
  EXPECT_NE(failed.out.find("Segments..."), std::string::npos) << failed.out;
  EXPECT_EQ(failed.out.substr(failed.out.rfind('%') + 1),
            clear + "octaview-list: out.txt: I/O error 223 (file too large)\r\n");

  // Killed while it reads: the line is cleared too. Once head has put 2 MiB
  // into the pipe, the program has read and shown at least 1 MiB of it, and
  // waits for more. The shell's own "Terminated" notice is not ours: it goes
  // elsewhere.
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
  Result killed = onTerminal(
      "\"$L\" --size all - out.txt < fifo & pid=$!; exec 3>fifo; head -c 2M /dev/zero >&3; "
      "kill -TERM $pid; wait $pid 2>/dev/null");
  EXPECT_EQ(killed.status, 128 + SIGTERM) << killed.out;
  EXPECT_NE(killed.out.find("Reading File 1 MiB"), std::string::npos) << killed.out;
  EXPECT_TRUE(EndsWith(killed.out, clear)) << killed.out;
}

}  // namespace
}  // namespace ov
