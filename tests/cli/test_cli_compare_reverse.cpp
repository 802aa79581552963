// octaview-list --reverse and --compare, as a user runs them; cmp(1) is the
// judge of which bytes changed or differ.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

#include <vector>

#include "support/temp_dir.h"

namespace ov {
namespace {

using test::ReadFile;
using test::TempDir;
using test::WriteFile;

struct Result {
  int status;  // exit status; 124 when the timeout ended it
  std::string out, err;
};

class CompareReverseTest : public ::testing::Test {
 protected:
  // Runs a shell line in which $L stands for the program, under a timeout so
  // that a run that blocks fails instead of hanging.
  Result Run(const std::string& line) {
    const std::string cmd = "export L='" OCTAVIEW_LIST "'; cd '" + dir.Path() + "' && timeout 20 sh -c '" + line +
                            "' >'" + (dir / ".out") + "' 2>'" + (dir / ".err") + "'";
    const int raw = std::system(cmd.c_str());
    return {WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw), ReadFile(dir / ".out"), ReadFile(dir / ".err")};
  }
  // Runs of the program whose exit status and standard error are known;
  // a usage error's usage lines after its message are not compared.
  struct Case {
    const char* args;
    int status;
    const char* err;
  };
  void ExpectEach(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      const Result r = Run(std::string("$L ") + c.args);
      EXPECT_EQ(r.status, c.status) << c.args;
      EXPECT_EQ(r.err.substr(0, r.err.find("usage:")), c.err) << c.args;
    }
  }
  std::string Random(std::size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::string bytes(n, '\0');
    for (char& c : bytes) c = static_cast<char>(rng());
    return bytes;
  }
  TempDir dir;
};

TEST_F(CompareReverseTest, ReverseGivesBackTheInputInBothEncodings) {
  std::string all;
  for (int v = 0; v < 256; ++v) all += static_cast<char>(v);
  WriteFile(dir / "all.bin", all + all);
  WriteFile(dir / "random.bin", Random(70001, 1));
  for (const char* encoding : {"utf-8", "windows-1252"}) {
    for (const char* input : {"all.bin", "random.bin"}) {
      const std::string listed = std::string("$L -s all --encoding ") + encoding + " " + input + " l.txt";
      Result r = Run(listed + " && $L --reverse l.txt back.bin && cmp " + input + " back.bin");
      EXPECT_EQ(r.status, 0) << encoding << " " << input << ": " << r.err << r.out;
      // Through standard input and output as well.
      r = Run(listed + " && $L --reverse - - < l.txt | cmp " + input + " -");
      EXPECT_EQ(r.status, 0) << encoding << " " << input << ": " << r.err << r.out;
    }
    // A listing made past the start patches its bytes in at their offset and
    // leaves the rest of the file as it was, whatever its length.
    WriteFile(dir / "copy.bin", std::string(20000, 'x'));
    Result r = Run(std::string("$L --skip 9999 --size 3000 --encoding ") + encoding +
                   " random.bin part.txt && $L --reverse part.txt copy.bin");
    EXPECT_EQ(r.status, 0) << r.err << r.out;
    EXPECT_EQ(ReadFile(dir / "copy.bin"),
              std::string(9999, 'x') + ReadFile(dir / "random.bin").substr(9999, 3000) + std::string(7001, 'x'));
  }
}

TEST_F(CompareReverseTest, ReverseReplacesAWholeFileInPlaceAndPatchesOneByte) {
  WriteFile(dir / "in.bin", "hello, world");
  WriteFile(dir / "target.bin", std::string(5000, 'z'));
  ASSERT_EQ(::link((dir / "target.bin").c_str(), (dir / "other-name.bin").c_str()), 0);
  ASSERT_EQ(::chmod((dir / "target.bin").c_str(), 0640), 0);
  Result r = Run("$L in.bin l.txt && $L --reverse l.txt target.bin");
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // Replaced where it stands: the other link sees it, the mode stays.
  EXPECT_EQ(ReadFile(dir / "other-name.bin"), "hello, world");
  struct stat st;
  ASSERT_EQ(::stat((dir / "target.bin").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(st.st_nlink, 2u);

  // The patch of the help: list byte 8 alone, change its three cells, write
  // it back.
  r = Run("$L --skip 7 --size 1 in.bin w.txt && sed -i -e \"s/^RAW| w  /RAW| W  /\" -e \"s/^ASC| 119/ASC| 87 /\""
          " -e \"s/^HEX| 77 /HEX| 57 /\" w.txt && $L --reverse w.txt target.bin && cmp -l in.bin target.bin |"
          " { read n a b && echo $n $a $b; cat; }");
  EXPECT_EQ(r.status, 0) << r.err;
  // cmp: they differ in one byte, the 8th, 'w' (octal 167) against 'W'.
  EXPECT_EQ(r.out, "8 167 127\n");
  EXPECT_EQ(ReadFile(dir / "target.bin"), "hello, World");
}

TEST_F(CompareReverseTest, ReverseWritesNothingFromAListingThatDisagreesOrIsDamaged) {
  WriteFile(dir / "in.bin", "hello, world, hello, world, hello, world, hello, world, and more");
  WriteFile(dir / "target.bin", "untouched");
  ASSERT_EQ(Run("$L in.bin l.txt").status, 0);
  const std::string good = ReadFile(dir / "l.txt");
  // Byte 8's HEX cell alone changed.
  std::string hexOnly = good;
  hexOnly.replace(good.find("HEX| ") + 5 + 3 * 7, 2, "57");
  WriteFile(dir / "hex-only.txt", hexOnly);
  Result r = Run("$L --reverse hex-only.txt target.bin");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "octaview-list: hex-only.txt: line 6: byte 8: its cells disagree: RAW 'w', ASC '119', HEX '57'; nothing "
            "was written (--force takes the HEX rows as they are)\n");
  EXPECT_EQ(ReadFile(dir / "target.bin"), "untouched");
  r = Run("$L --reverse hex-only.txt new.bin");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(::access((dir / "new.bin").c_str(), F_OK), -1) << "a file for the bytes was made all the same";

  r = Run("$L --reverse --force hex-only.txt target.bin");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadFile(dir / "target.bin"), "hello, World, hello, world, hello, world, hello, world, and more");

  // Segment 2 cut short: its HEX row gone, with everything after it.
  WriteFile(dir / "cut.txt", good.substr(0, good.rfind("HEX| ")));
  WriteFile(dir / "target.bin", "untouched");
  r = Run("$L --reverse cut.txt target.bin");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err,
            "octaview-list: cut.txt: line 15: segment 2 of 2 (the header says 64 bytes) is cut short: its HEX row is "
            "missing; nothing was written\n");
  EXPECT_EQ(ReadFile(dir / "target.bin"), "untouched");
}

TEST_F(CompareReverseTest, ReverseRefusesWhatIsNoFileForItsBytes) {
  WriteFile(dir / "in.bin", "abc");
  ASSERT_EQ(Run("$L in.bin l.txt").status, 0);
  ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0666), 0);
  ExpectEach({
      {"--reverse l.txt fifo", 1, "octaview-list: fifo is a FIFO (named pipe), not a file.\n"},
      {"--reverse fifo out.bin", 1, "octaview-list: fifo is a FIFO (named pipe), not a file.\n"},
      {"--reverse l.txt l.txt", 1,
       "octaview-list: l.txt: I/O error 32 (the output is the listing, or another program is writing it)\n"},
      {"--reverse missing.txt out.bin", 1, "octaview-list: missing.txt: File not found\n"},
  });
  EXPECT_EQ(::access((dir / "out.bin").c_str(), F_OK), -1);
  EXPECT_EQ(ReadFile(dir / "l.txt").substr(0, 30), std::string(30, ' '));
}

// A listing writes exactly its bytes at its offset: the output keeps its
// length unless the listing holds a whole file, and a header that cannot be
// read exactly writes nothing.
TEST_F(CompareReverseTest, ReverseNeverCutsTheOutputNorGuessesWhereTheBytesGo) {
  const std::string file = "hello, world" + std::string(988, 'z');
  WriteFile(dir / "mag.bin", file);
  // The first 8 bytes of 1000, byte 1's three cells changed from h to H.
  Result r = Run("$L --size 8 mag.bin mag.txt && sed -i -e \"s/^RAW| h  /RAW| H  /\" -e \"s/^ASC| 104/ASC| 72 /\""
                 " -e \"s/^HEX| 68 /HEX| 48 /\" mag.txt && $L --reverse mag.txt mag.bin && cmp -l mag.txt mag.bin >/dev/null;"
                 " wc -c < mag.bin");
  EXPECT_EQ(r.out, "1000\n") << r.err;
  EXPECT_EQ(ReadFile(dir / "mag.bin"), "Hello, world" + std::string(988, 'z'));

  WriteFile(dir / "mag.bin", file);
  ASSERT_EQ(Run("$L --skip 16 --size 8 mag.bin part.txt && : > empty.bin && $L --skip 16 empty.bin empty.txt").status,
            0);
  for (const char* damaged : {"from bytE 17", "from byte 17x", "from byte 1 1", "from byte 0"}) {
    r = Run(std::string("sed \"1s/from byte 17/") + damaged + "/\" part.txt > bad.txt && $L --reverse bad.txt mag.bin");
    EXPECT_EQ(r.status, 1) << damaged;
    EXPECT_NE(r.err.find("bad.txt: line 1: the header's 'Size : 8 of 1000 Bytes " + std::string(damaged) +
                         "' is not 'Size : N of TOTAL Bytes', alone or followed by ' from byte K': where its bytes "
                         "go cannot be told; nothing was written"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(ReadFile(dir / "mag.bin"), file) << damaged;
  }
  // An empty file listed with --skip 16 holds no bytes, and says it was
  // listed from its byte 1 on, not whole.
  r = Run("head -n 1 empty.txt && $L --reverse empty.txt mag.bin");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, std::string(30, ' ') + "File Name : empty.bin Size : 0 of 0 Bytes from byte 1\r\n");
  EXPECT_EQ(ReadFile(dir / "mag.bin"), file);
}

// A patch that a fault stops part-way says which bytes are new; a symbolic
// link to nothing is not written through.
TEST_F(CompareReverseTest, ReverseSaysWhatAStoppedPatchWroteAndRefusesADanglingLink) {
  WriteFile(dir / "in.bin", Random(100000, 3));
  WriteFile(dir / "out.bin", std::string(30000, 'o'));
  // ulimit -f counts blocks of 512 bytes in sh: 51200 bytes.
  Result r = Run("$L --skip 40000 --size 20000 in.bin big.txt && ulimit -f 100 && $L --reverse big.txt out.bin");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "octaview-list: Unable to write out.bin: File too large; bytes 40001 to 51200 of out.bin are new, "
                   "bytes 51201 to 60000 were not written\n");
  EXPECT_EQ(ReadFile(dir / "out.bin"),
            std::string(30000, 'o') + std::string(10000, '\0') + ReadFile(dir / "in.bin").substr(40000, 11200));
  // A new file is not left half-written under its name.
  r = Run("ulimit -f 100 && $L --reverse big.txt new.bin; ls -A");
  EXPECT_EQ(r.out, ".err\n.out\nbig.txt\nin.bin\nout.bin\n") << r.err;

  ASSERT_EQ(::mkdir((dir / "elsewhere").c_str(), 0755), 0);
  ASSERT_EQ(::symlink("elsewhere/made.bin", (dir / "dangling").c_str()), 0);
  r = Run("$L --reverse big.txt dangling");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "octaview-list: dangling is a symbolic link to a file that does not exist; nothing is written "
                   "through it\n");
  EXPECT_EQ(::access((dir / "elsewhere/made.bin").c_str(), F_OK), -1);
}

// What editors do to blanks: a RAW row of spaces trimmed to "RAW|", runs
// of blanks made into tabs (unexpand -a).
TEST_F(CompareReverseTest, ReverseReadsRowsAnEditorTrimmedOrTabbed) {
  const std::string bytes = std::string(50, ' ') + "a  b       c" + std::string(13, ' ');
  WriteFile(dir / "in.bin", bytes);
  ASSERT_EQ(Run("$L in.bin l.txt").status, 0);
  Result r = Run("sed \"s/ *\\r$/\\r/\" l.txt > trimmed.txt && grep -c \"^RAW|.$\" trimmed.txt &&"
                 " $L --reverse trimmed.txt back.bin && cmp in.bin back.bin");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "1\n");
  r = Run("unexpand -a l.txt > tabbed.txt && grep -c \"$(printf \"\\t\")\" tabbed.txt >/dev/null &&"
          " $L --reverse tabbed.txt back2.bin && cmp in.bin back2.bin");
  EXPECT_EQ(r.status, 0) << r.err;
}

// --find's listing, by hand: the header's two added lines, each segment's
// heading, INPUT's rows as its plain listing has them, and the FND row; a
// match that crosses into segment 2 lists it too. Exit status as grep.
TEST_F(CompareReverseTest, FindListsTheSegmentsThatHoldAMatchAndExitsAsGrep) {
  WriteFile(dir / "in.bin", "xxABxxAB" + std::string(41, 'x') + "AB" + std::string(10, 'x'));
  Result r = Run("$L --size all in.bin plain.txt && $L --find \"\\\"AB\\\"\" in.bin found.txt");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  const auto lines = [](const std::string& text) {
    std::vector<std::string> ls;
    for (std::size_t at = 0; at < text.size();) {
      const std::size_t end = text.find("\r\n", at);
      ls.push_back(text.substr(at, end - at));
      at = end + 2;
    }
    return ls;
  };
  const std::vector<std::string> plain = lines(ReadFile(dir / "plain.txt"));
  const std::vector<std::string> found = lines(ReadFile(dir / "found.txt"));
  ASSERT_EQ(found.size(), 4u + 2 * 9);
  EXPECT_EQ(found[0], plain[0]);
  EXPECT_EQ(found[1], plain[1]);
  EXPECT_EQ(found[2], std::string(30, ' ') + "Looked for : 41 42 (2 bytes)");
  EXPECT_EQ(found[3], std::string(30, ' ') + "Matches : 3, the first at byte 3");
  EXPECT_EQ(found[4], "Segment 1: bytes 1 to 50, 3 matches start here");
  EXPECT_EQ(found[13], "Segment 2: bytes 51 to 61, a match goes on here");
  for (int segment = 0; segment < 2; ++segment) {
    for (int line = 0; line < 6; ++line) {
      EXPECT_EQ(found[5 + 9 * segment + line], plain[2 + 7 * segment + line]) << segment << " " << line;
    }
  }
  EXPECT_EQ(found[11], "FND|       ^^ ^^       ^^ ^^ " + std::string(3 * 41, ' ') + "^^ ");
  EXPECT_EQ(found[20], "FND| ^^ " + std::string(3 * 10, ' '));

  ExpectEach({
      {"--find 4142 --skip 8 --size 40 in.bin -", 1, ""},
      {"--find \"\" in.bin out.txt", 2,
       "octaview-list: invalid pattern '': Give the bytes to look for: characters, or hex such as 0D 0A.\n"
       "Try 'octaview-list --help' for more information.\n"},
      {"--find 41 - out.txt", 2, "octaview-list: --find reads a file: INPUT cannot be -\n"},
      {"--find 41 --reverse in.bin out.txt", 2, "octaview-list: --find goes with neither --compare nor --reverse\n"},
      {"--find 41 missing.bin out.txt", 2, "octaview-list: missing.bin: File not found\n"},
  });
  EXPECT_EQ(::access((dir / "out.txt").c_str(), F_OK), -1);
}

TEST_F(CompareReverseTest, CompareFindsTheBytesCmpFinds) {
  std::string a = Random(204800, 2);
  std::string b = a;
  for (const std::size_t byte : {1001u, 100002u, 204800u}) b[byte - 1] = static_cast<char>(~b[byte - 1]);
  WriteFile(dir / "a.bin", a);
  WriteFile(dir / "b.bin", b);
  Result r = Run("$L --compare b.bin a.bin c.txt");
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.err, "");
  const std::string listing = ReadFile(dir / "c.txt");
  EXPECT_NE(listing.find("\r\n" + std::string(30, ' ') + "Differing bytes : 3, the first byte 1001\r\n"),
            std::string::npos);
  // Each differing byte: its segment's first byte plus its column in the
  // OTH row; cmp -l gives "byte a b" in octal.
  std::string ours;
  for (std::size_t at = 0; (at = listing.find("\r\nSegment ", at)) != std::string::npos; ++at) {
    const std::size_t bytes = listing.find(": bytes ", at) + 8;
    const long first = std::stol(listing.substr(bytes));
    const std::size_t oth = listing.find("\r\nOTH| ", at) + 7;
    const std::string row = listing.substr(oth, listing.find("\r\n", oth) - oth);
    for (std::size_t cell = 0; cell * 3 < row.size(); ++cell) {
      if (row.substr(cell * 3, 3) != "   ") ours += std::to_string(first + static_cast<long>(cell)) + "\n";
    }
  }
  const Result cmp = Run("cmp -l a.bin b.bin | while read n x y; do echo $n; done");
  EXPECT_EQ(ours, cmp.out);
  EXPECT_EQ(ours, "1001\n100002\n204800\n");

  // Identical: exit 0, the header alone.
  r = Run("$L --compare a.bin a.bin same.txt");
  EXPECT_EQ(r.status, 0) << r.err;
  const std::string same = ReadFile(dir / "same.txt");
  EXPECT_NE(same.find("Differing bytes : 0\r\n"), std::string::npos);
  EXPECT_EQ(same.find("Segment"), std::string::npos);
  // Trouble: exit 2.
  r = Run("$L --compare missing.bin a.bin t.txt");
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "octaview-list: missing.bin: File not found\n");
  EXPECT_EQ(Run("$L --compare a.bin --size 0 a.bin t.txt").status, 2);
}

// The rows of a compared segment, written out by hand.
TEST_F(CompareReverseTest, CompareShowsOthersValueUnderEveryDifferingCellAndDashesPastAnEnd) {
  const std::string a(100, 'a');
  std::string b = a;
  b[50] = 'b';  // byte 51, the first cell of segment 2
  b[99] = 'c';  // byte 100, its last
  WriteFile(dir / "a.bin", a);
  WriteFile(dir / "b.bin", b);
  WriteFile(dir / "short.bin", a.substr(0, 98));
  const std::string fiftyCells = [] {
    std::string s;
    for (int i = 0; i < 50; ++i) s += "61 ";
    return s;
  }();
  const std::string blanks48(3 * 48, ' ');

  Result r = Run("$L --compare b.bin a.bin -");
  EXPECT_EQ(r.status, 1) << r.err;
  std::string expected = "Segment 2: bytes 51 to 100, 2 differ\r\n";
  EXPECT_NE(r.out.find(expected), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\r\nHEX| " + fiftyCells + "\r\nOTH| 62 " + blanks48 + "63 \r\n\r\n"), std::string::npos)
      << r.out;
  EXPECT_EQ(r.out.find("Segment 1:"), std::string::npos);
  EXPECT_NE(r.out.find(std::string(30, ' ') + "Compared with : b.bin Size : 100 of 100 Bytes\r\n"), std::string::npos);

  // OTHER two bytes shorter: "--" in the OTH row.
  r = Run("$L --compare short.bin a.bin -");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("Differing bytes : 2, the first byte 99\r\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\r\nHEX| " + fiftyCells + "\r\nOTH| " + blanks48 + "-- -- \r\n"), std::string::npos) << r.out;
  // INPUT two bytes shorter: "--" in INPUT's three rows, OTHER's value below.
  r = Run("$L --compare a.bin short.bin -");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("\r\nASC| " + [] {
              std::string s;
              for (int i = 0; i < 48; ++i) s += "97 ";
              return s;
            }() + "-- -- \r\nHEX| " + fiftyCells.substr(0, 3 * 48) + "-- -- \r\nOTH| " + blanks48 + "61 61 \r\n"),
            std::string::npos)
      << r.out;

  // --skip and --size apply to both files: bytes 52-99 hold no difference.
  r = Run("$L --compare b.bin --skip 51 --size 48 a.bin -");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("Size : 48 of 100 Bytes from byte 52\r\n"), std::string::npos) << r.out;
  r = Run("$L --compare b.bin --skip 51 --size 49 a.bin -");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("Segment 1: bytes 52 to 100, 1 differs\r\n"), std::string::npos) << r.out;
}

// A usage error shows the usage line of the command asked for, wherever
// its option stands.
TEST_F(CompareReverseTest, OptionsThatDoNotGoTogetherAreUsageErrors) {
  WriteFile(dir / "in.bin", "abc");
  const std::string list = "octaview-list [--skip OFFSET] [--size SIZE] [--encoding ENCODING] INPUT [LISTING]";
  const std::string compare = "octaview-list --compare OTHER [OPTION]... INPUT [LISTING]";
  const std::string reverse = "octaview-list --reverse [--force] LISTING OUTPUT";
  // Each command line and the usage line it shows.
  const std::pair<const char*, const std::string&> cases[] = {
      {"--force in.bin out.txt", list},
      {"--reverse --skip 3 l.txt out.bin", reverse},
      {"--reverse --size 3 l.txt o", reverse},
      {"--reverse --compare in.bin l.txt out.bin", reverse},
      {"--compare in.bin - out.txt", compare},
      {"--compare - in.bin out.txt", compare},
      {"--compare", compare},
      {"--reverse l.txt", reverse},
      {"l.txt --reverse", reverse},
      {"--reverse", reverse},
      {"--reverse --bogus l.txt o", reverse},
      {"--bogus --reverse l.txt o", reverse},
      {"--reverse a b c", reverse},
      {"--compare=in.bin --size 0 in.bin", compare},
  };
  for (const auto& [args, usage] : cases) {
    const Result r = Run(std::string("$L ") + args);
    EXPECT_EQ(r.status, 2) << args;
    const std::size_t line = r.err.find('\n') + 1;
    EXPECT_EQ(r.err.substr(line), "usage: " + usage + "\nTry 'octaview-list --help' for more information.\n") << args;
  }
  EXPECT_EQ(::access((dir / "out.txt").c_str(), F_OK), -1);
}

// The null device takes the comparison's listing, as it takes a listing:
// only the exit status tells.
TEST_F(CompareReverseTest, CompareWritesItsListingToTheNullDevice) {
  WriteFile(dir / "a.bin", "abc");
  WriteFile(dir / "b.bin", "abd");
  Result r = Run("$L --compare a.bin b.bin /dev/null");
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_EQ(r.err, "");
  r = Run("$L --compare a.bin a.bin /dev/null");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // Without LISTING it goes to standard output.
  r = Run("$L --compare a.bin b.bin");
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.out.find("Differing bytes : 1, the first byte 3\r\n"), std::string::npos) << r.out;
  EXPECT_EQ(ReadFile("/dev/null"), "");
}

// The decoded bytes wait in a temporary file; when its folder is full the
// message names the folder and TMPDIR, as the listing's does.
TEST_F(CompareReverseTest, ReverseNamesAFullTemporaryFolder) {
  ASSERT_EQ(Run("unshare -rm true").status, 0) << "unshare -rm (util-linux) is needed for the mount of this test";
  ASSERT_EQ(::mkdir((dir / "small").c_str(), 0755), 0);
  const Result r = Run("head -c 1200000 /dev/zero | $L -s all - - | unshare -rm sh -c "
                       "\"mount -t tmpfs -o size=64k tmpfs small && TMPDIR=small $L --reverse - out.bin\"");
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "octaview-list: temporary folder small (from TMPDIR): No space left on device\n");
  EXPECT_EQ(::access((dir / "out.bin").c_str(), F_OK), -1);
}

}  // namespace
}  // namespace ov
