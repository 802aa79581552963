// The live listing against octaview-list's own output: its text byte for
// byte, and every line, column and character as a document opened on that
// output finds them.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <random>

#include "document/live_listing.h"
#include "listing/listing.h"
#include "document_fixture.h"
#include "platform/errors.h"

namespace ov::test {
namespace {

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

// octaview-list's listing of `input`, as the command writes it.
std::string ListedByCommand(const std::string& input, ListingEncoding encoding, const std::string& options,
                            const std::string& listing) {
  const std::string cmd = std::string(OCTAVIEW_LIST) + " " + options + " --encoding " +
                          std::string(ListingEncodingName(encoding)) + " " + Quoted(input) + " " +
                          Quoted(listing) + " >/dev/null 2>&1";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  return ReadFile(listing);
}

std::string Random(std::size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (char& c : s) c = static_cast<char>(gen() & 0xFF);
  return s;
}

std::string Range(int from, int to) {
  std::string s;
  for (int v = from; v <= to; ++v) s.push_back(static_cast<char>(v));
  return s;
}

struct Case {
  const char* name;
  std::string bytes;
};

class LiveListingTest : public ::testing::TestWithParam<ListingEncoding> {};

// Every TextSource answer of `live` is what a document of the same text gives.
void ExpectSameText(const LiveListing& live, const TextDocument& written, const std::string& what) {
  SCOPED_TRACE(what);
  ASSERT_EQ(live.Size(), written.Size());
  ASSERT_EQ(live.LineCount(), written.LineCount());
  EXPECT_EQ(live.WidestLine(), written.WidestLine());
  for (int64_t line = 0; line < written.LineCount(); ++line) {
    ASSERT_EQ(live.LineStart(L(line)), written.LineStart(L(line))) << "line " << line;
    ASSERT_EQ(live.LineTextEnd(L(line)), written.LineTextEnd(L(line))) << "line " << line;
    const Offset start = written.LineStart(L(line)), end = written.LineTextEnd(L(line));
    EXPECT_EQ(live.Characters(start, end, 1000), written.Characters(start, end, 1000)) << "line " << line;
    for (int64_t column = 0; column <= 160; column += 7) {
      ASSERT_EQ(live.OffsetOfColumn(L(line), C(column)), written.OffsetOfColumn(L(line), C(column)))
          << "line " << line << " column " << column;
    }
  }
  for (int64_t at = 0; at <= written.Size(); ++at) {
    ASSERT_EQ(live.LineOf(O(at)), written.LineOf(O(at))) << "offset " << at;
    ASSERT_EQ(live.ColumnOf(O(at)), written.ColumnOf(O(at))) << "offset " << at;
    ASSERT_EQ(live.NextChar(O(at)), written.NextChar(O(at))) << "offset " << at;
    ASSERT_EQ(live.PreviousChar(O(at)), written.PreviousChar(O(at))) << "offset " << at;
    ASSERT_EQ(live.CharsBefore(O(at)), written.CharsBefore(O(at))) << "offset " << at;
  }
  const int64_t chars = written.CharsBefore(written.End());
  for (int64_t k = 0; k <= chars + 1; ++k) {
    ASSERT_EQ(live.OffsetOfChar(k), written.OffsetOfChar(k)) << "character " << k;
  }
}

TEST_P(LiveListingTest, IsOctaviewListsListingLineByLine) {
  const ListingEncoding encoding = GetParam();
  const std::vector<Case> cases = {
      {"empty", ""},
      {"one", "A"},
      {"forty-nine", std::string(49, 'x')},
      {"fifty", Random(50, 1)},
      {"fifty-one", Random(51, 2)},
      {"controls", Range(0, 31) + "\x7F" + Range(0, 31)},
      {"high", Range(0x80, 0xFF) + Range(0x80, 0xFF)},
      {"spaces", std::string(120, ' ')},
      {"random", Random(3000, 3)},
      // A name that is not UTF-8: the header shows it in the encoding's way.
      {"name\xE9\xFF", "name"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    const std::string input = dir / c.name;
    WriteFile(input, c.bytes);
    const std::string listing = ListedByCommand(input, encoding, "--size all", dir / "listing.txt");
    LiveListing live(input, encoding);
    ASSERT_TRUE(live.WaitForLines({}));
    EXPECT_EQ(AllBytes(live), listing) << c.name;
    TextDocument written;
    written.Open(dir / "listing.txt");
    ASSERT_TRUE(written.WaitForLines({}));
    // All ASCII reads the same either way; the document guesses UTF-8 then.
    const bool ascii = std::all_of(listing.begin(), listing.end(), [](char b) { return (b & 0x80) == 0; });
    if (!ascii) {
      ASSERT_EQ(written.Encoding(), encoding) << c.name;
    }
    ExpectSameText(live, written, c.name);
  }
}

// Past the index's first run of segments, with the high bytes that make
// UTF-8 rows longer than Windows-1252 ones: every line still starts where
// octaview-list put it, and pieces read from anywhere are its bytes.
TEST_P(LiveListingTest, LinesAcrossIndexRuns) {
  const ListingEncoding encoding = GetParam();
  TempDir dir;
  const std::string input = dir / "runs.bin";
  const std::size_t n = LiveListing::kIndexSegments * kSegmentBytes * 2 + 777;
  WriteFile(input, Random(n, 4));
  const std::string listing = ListedByCommand(input, encoding, "--size all", dir / "listing.txt");
  LiveListing live(input, encoding);
  ASSERT_TRUE(live.WaitForLines({}));
  ASSERT_EQ(live.Size(), static_cast<int64_t>(listing.size()));
  TextDocument written;
  written.Open(dir / "listing.txt");
  ASSERT_TRUE(written.WaitForLines({}));
  ASSERT_EQ(live.LineCount(), written.LineCount());
  std::mt19937 gen(5);
  for (int i = 0; i < 3000; ++i) {
    const int64_t line = static_cast<int64_t>(gen() % static_cast<uint64_t>(written.LineCount()));
    ASSERT_EQ(live.LineStart(L(line)), written.LineStart(L(line))) << "line " << line;
    const int64_t at = static_cast<int64_t>(gen() % static_cast<uint64_t>(written.Size() + 1));
    ASSERT_EQ(live.LineOf(O(at)), written.LineOf(O(at))) << "offset " << at;
    ASSERT_EQ(live.ColumnOf(O(at)), written.ColumnOf(O(at))) << "offset " << at;
    const int64_t length = static_cast<int64_t>(gen() % 20000);
    ASSERT_EQ(live.Bytes(O(at), length), listing.substr(static_cast<std::size_t>(at), static_cast<std::size_t>(length)))
        << "offset " << at;
  }
}

// A 64 GiB sparse file opens at once, and its last segment reads as
// octaview-list lists those bytes.
TEST_P(LiveListingTest, SparseFileEndsAsTheCommandListsIt) {
  const ListingEncoding encoding = GetParam();
  TempDir dir;
  const std::string input = dir / "sparse.bin";
  const int64_t size = (int64_t{64} << 30) + 7;
  {
    const int fd = ::open(input.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, size), 0);
    const std::string tail = "\xE9\x80 end\x01";
    ASSERT_EQ(::pwrite(fd, tail.data(), tail.size(), size - static_cast<int64_t>(tail.size())),
              static_cast<ssize_t>(tail.size()));
    ::close(fd);
  }
  LiveListing live(input, encoding);
  ASSERT_TRUE(live.WaitForLines({}));
  const int64_t segments = SegmentCount(size);
  ASSERT_EQ(live.LineCount(), kHeaderLines + kSegmentLines * segments + 1);
  const int64_t lastSkip = (segments - 1) * kSegmentBytes;
  const std::string tail = ListedByCommand(input, encoding, "--skip " + std::to_string(lastSkip) + " --size all",
                                           dir / "tail.txt");
  // The command's header names the skip; the segment after it is the same.
  const std::string segment = tail.substr(tail.find('\n', tail.find('\n') + 1) + 1);
  const int64_t first = kHeaderLines + kSegmentLines * (segments - 1);
  const Offset begin = live.LineStart(L(first));
  EXPECT_EQ(live.Bytes(begin, live.Size() - begin.Get()), segment);
  EXPECT_EQ(live.LineOf(live.End()), L(live.LineCount() - 1));
  EXPECT_EQ(live.LineOf(begin), L(first));
}

INSTANTIATE_TEST_SUITE_P(Encodings, LiveListingTest,
                         ::testing::Values(ListingEncoding::Utf8, ListingEncoding::Windows1252),
                         [](const auto& info) { return info.param == ListingEncoding::Utf8 ? "Utf8" : "Windows1252"; });

// What octaview-list refuses to list, the live listing refuses too, and
// nothing waits on a FIFO.
TEST(LiveListing, RefusesWhatCannotBeListed) {
  TempDir dir;
  const std::string fifo = dir / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_THROW(LiveListing(fifo, ListingEncoding::Utf8), Exception);
  const std::string broken = dir / "a\nb";
  WriteFile(broken, "x");
  try {
    LiveListing live(broken, ListingEncoding::Utf8);
    ADD_FAILURE() << "a name with a line break was listed";
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.what()).find("line break"), std::string::npos) << e.what();
  }
  EXPECT_THROW(LiveListing(dir / "missing", ListingEncoding::Utf8), Exception);
}

}  // namespace
}  // namespace ov::test
