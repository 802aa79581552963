#include <gtest/gtest.h>

#include <cstdio>

#include <chrono>
#include <condition_variable>
#include <dirent.h>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

#include "listing/listing.h"
#include "platform/errors.h"
#include "support/string_output.h"

namespace ov {
namespace {

using test::StringOutput;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t eol; (eol = text.find("\r\n", start)) != std::string::npos; start = eol + 2)
    lines.push_back(text.substr(start, eol - start));
  EXPECT_EQ(start, text.size()) << "text must end in CR LF";
  return lines;
}

std::string Body(const std::vector<uint8_t>& bytes) {
  StringOutput out;
  const int64_t n = static_cast<int64_t>(bytes.size());
  for (int64_t k = 1; k <= SegmentCount(n); ++k) WriteSegment(out, bytes.data(), n, k);
  return out.Text();
}

TEST(ListingFormat, FiveByteExampleIsByteExact) {
  const std::vector<uint8_t> bytes = {'H', 'i', '!', 13, 10};
  StringOutput out;
  WriteListingHeader(out, "C:\\Data\\hi.txt", 5, "5");
  WriteSegment(out, bytes.data(), 5, 1);
  const std::string expected =
      std::string(30, ' ') + "File Name : C:\\Data\\hi.txt Size : 5 of 5 Bytes\r\n" +
      std::string(30, ' ') + kListingNotice + "\r\n" +
      "                                1                             2                             3"
      "                             4                             5\r\n"
      "     1  2  3  4  5  6  7  8  9  0  1  2  3  4  5  6  7  8  9  0  1  2  3  4  5  6  7  8  9  0  "
      "1  2  3  4  5  6  7  8  9  0  1  2  3  4  5  6  7  8  9  0  \r\n" +
      std::string(155, '-') + "\r\n" +
      "RAW| H  i  !  CR LF \r\n"
      "ASC| 72 10533 13 10 \r\n"
      "HEX| 48 69 21 D  A  \r\n"
      "\r\n";
  EXPECT_EQ(out.Text(), expected);
}

TEST(ListingFormat, NoticeIsOneLineNamingTheMaker) {
  const std::string notice = kListingNotice;
  EXPECT_NE(notice.find("Tavrix"), std::string::npos);
  EXPECT_EQ(notice.find_first_of("\r\n"), std::string::npos);
}

TEST(ListingFormat, BodySizeFollowsTheSegmentFormula) {
  // Full segments take 942 bytes, a last one of r bytes 492 + 9r.
  EXPECT_EQ(Body(std::vector<uint8_t>(1, 'a')).size(), 501u);
  EXPECT_EQ(Body(std::vector<uint8_t>(50, 'a')).size(), 942u);
  EXPECT_EQ(Body(std::vector<uint8_t>(51, 'a')).size(), 1443u);
  for (std::size_t n : {2u, 49u, 99u, 100u, 101u, 1024u, 8192u, 10000u}) {
    const std::size_t r = n % 50;
    EXPECT_EQ(Body(std::vector<uint8_t>(n, 0)).size(), 942 * (n / 50) + (r ? 492 + 9 * r : 0)) << n;
  }
}

TEST(ListingFormat, HeaderLineLengths) {
  StringOutput out;
  const std::string path = "/home/u/my file \xE9.bin";  // blanks and an 8-bit byte pass unchanged
  WriteListingHeader(out, path, 50, "700");
  auto lines = Lines(out.Text());
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], std::string(30, ' ') + "File Name : " + path + " Size : 50 of 700 Bytes");
  EXPECT_EQ(lines[0].size(), 60 + path.size() + 2 + 3);
  EXPECT_EQ(lines[1].size(), 30 + std::string(kListingNotice).size());
}

TEST(ListingFormat, SegmentLinesAndColumns) {
  // 51 bytes: a full segment, then one byte under full-length rulers.
  std::vector<uint8_t> bytes(51);
  for (int i = 0; i < 51; ++i) bytes[i] = static_cast<uint8_t>(200 + i % 50);
  auto lines = Lines(Body(bytes));
  ASSERT_EQ(lines.size(), 14u);
  const std::size_t lengths[] = {153, 155, 155, 155, 155, 155, 0, 153, 155, 155, 8, 8, 8, 0};
  for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(lines[i].size(), lengths[i]) << "line " << i;
  EXPECT_EQ(lines[7], lines[0]);
  EXPECT_EQ(lines[8], lines[1]);
  // Byte j's cell takes columns 3j+3..3j+5 (from 1); the units ruler puts j's
  // last digit over the first of them, the tens ruler t over byte 10t.
  for (int j = 1; j <= 50; ++j) {
    const std::size_t col = 3 * j + 2;  // 0-based
    EXPECT_EQ(lines[1][col], static_cast<char>('0' + j % 10)) << j;
    char hex[4];
    std::snprintf(hex, sizeof hex, "%-3X", 200 + (j - 1) % 50);
    EXPECT_EQ(lines[5].substr(col, 3), hex) << j;
    if (j % 10 == 0) {
      EXPECT_EQ(lines[0][col], static_cast<char>('0' + j / 10)) << j;
    }
  }
  EXPECT_EQ(lines[0].find_first_not_of(" 12345"), std::string::npos);
  EXPECT_EQ(lines[2], std::string(155, '-'));
  EXPECT_EQ(lines[10], "RAW| \xC8  ");
}

TEST(ListingFormat, CellsOfSingleBytes) {
  struct Case { int v; const char* raw; const char* asc; const char* hex; };
  const Case cases[] = {
      {0, "NUL", "0  ", "0  "},   {10, "LF ", "10 ", "A  "},  {13, "CR ", "13 ", "D  "},
      {27, "ESC", "27 ", "1B "},  {31, "US ", "31 ", "1F "},  {32, "   ", "32 ", "20 "},
      {126, "~  ", "126", "7E "}, {127, "\x7F  ", "127", "7F "}, {128, "\x80  ", "128", "80 "},
      {171, "\xAB  ", "171", "AB "}, {255, "\xFF  ", "255", "FF "},
  };
  for (const Case& c : cases) {
    const auto v = static_cast<uint8_t>(c.v);
    EXPECT_EQ(RawCell(v), c.raw) << c.v;
    EXPECT_EQ(AscCell(v), c.asc) << c.v;
    EXPECT_EQ(HexCell(v), c.hex) << c.v;
  }
  // Every control code under its name, as a listed row shows them.
  std::vector<uint8_t> controls(32);
  for (int v = 0; v < 32; ++v) controls[v] = static_cast<uint8_t>(v);
  EXPECT_EQ(Lines(Body(controls))[3],
            "RAW| NULSOHSTXETXEOTENQACKBELBS HT LF VT FF CR SO SI DLEDC1DC2DC3DC4NAKSYNETBCANEM SUBESCFS GS RS US ");
}

TEST(ListingFormat, ThreeDigitValuesTouch) {
  const std::vector<uint8_t> bytes = {126, 127, 128};
  auto lines = Lines(Body(bytes));
  EXPECT_EQ(lines[4], "ASC| 126127128");
  EXPECT_EQ(lines[5], "HEX| 7E 7F 80 ");
}

TEST(ListingFormat, RowsDecodeBackToTheBytes) {
  std::mt19937 rng(7);
  std::vector<uint8_t> bytes(1234);
  for (auto& b : bytes) b = static_cast<uint8_t>(rng());
  auto lines = Lines(Body(bytes));
  std::vector<uint8_t> fromHex, fromAsc;
  for (std::size_t i = 0; i + 7 <= lines.size(); i += 7) {
    const std::string& asc = lines[i + 4];
    const std::string& hex = lines[i + 5];
    for (std::size_t c = 5; c < hex.size(); c += 3) {
      fromHex.push_back(static_cast<uint8_t>(std::stoi(hex.substr(c, 3), nullptr, 16)));
      fromAsc.push_back(static_cast<uint8_t>(std::stoi(asc.substr(c, 3))));
    }
  }
  EXPECT_EQ(fromHex, bytes);
  EXPECT_EQ(fromAsc, bytes);
}

TEST(StringRoutines, Table) {
  EXPECT_EQ(Spaces(3), "   ");
  EXPECT_EQ(Spaces(0), "");
  EXPECT_EQ(Spaces(-2), "");
  EXPECT_EQ(ChooseStr(true, "a", "b"), "a");
  EXPECT_EQ(ChooseStr(false, "a", "b"), "b");
  EXPECT_EQ(RepeatStr("ab", 3), "ababab");
  EXPECT_EQ(RepeatStr("ab", 0), "");
  EXPECT_EQ(RepeatStr("ab", -1), "");
  EXPECT_EQ(LeftChars("abcdef", 3), "abc");
  EXPECT_EQ(LeftChars("ab", 3), "ab");
  EXPECT_EQ(LeftChars("ab", 0), "");
  EXPECT_EQ(LeftChars("ab", -4), "");
}

TEST(StringRoutines, SegmentCount) {
  const std::pair<int64_t, int64_t> cases[] = {{0, 0}, {1, 1}, {49, 1}, {50, 1}, {51, 2}, {100, 2},
                                                {101, 3}, {8192, 164}, {int64_t{5} << 30, 107374183}};
  for (auto [n, s] : cases) EXPECT_EQ(SegmentCount(n), s) << n;
}

TEST(BufferedWriter, LongWritesAndFailuresKeepWhatWasHanded) {
  StringOutput big(4096);
  const std::string chunk(10000, 'x');
  big.Write(chunk);
  big.WriteLn();
  EXPECT_EQ(big.Text(), chunk + "\r\n");

  // A sink that fails after 5000 bytes: what went before stays, the error comes out.
  std::vector<uint8_t> bytes(1000, 'z');
  StringOutput failing(4096, 5000);
  try {
    for (int64_t k = 1; k <= SegmentCount(1000); ++k) WriteSegment(failing, bytes.data(), 1000, k);
    failing.Flush();
    FAIL() << "the failure must come out";
  } catch (const EInOutError& e) {
    EXPECT_EQ(e.Message(), "Disk full");
  }
  EXPECT_EQ(failing.Handed().size(), 5000u);
  EXPECT_EQ(failing.Handed(), Body(bytes).substr(0, 5000));
}

TEST(BufferedWriter, HandsOverWholePagesAndSplitsSegmentsAcrossBuffers) {
  EXPECT_EQ(StringOutput(5000).Capacity(), 8192u);
  EXPECT_EQ(StringOutput(1).Capacity(), 4096u);

  std::vector<uint8_t> bytes(3000);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 13);
  StringOutput out(8192);
  WriteListingHeader(out, "in.bin", 3000, "3000");
  for (int64_t k = 1; k <= SegmentCount(3000); ++k) WriteSegment(out, bytes.data(), 3000, k);
  const std::string text = out.Text();

  StringOutput reference(1 << 20);
  WriteListingHeader(reference, "in.bin", 3000, "3000");
  EXPECT_EQ(text, reference.Text() + Body(bytes));
  // Every hand-over but the last is one whole buffer, so the system is given
  // whole pages at page-aligned offsets.
  ASSERT_GE(out.Chunks().size(), 3u);
  for (std::size_t i = 0; i + 1 < out.Chunks().size(); ++i) EXPECT_EQ(out.Chunks()[i], 8192u) << i;
  EXPECT_EQ(out.Chunks().back(), text.size() % 8192);
}

int Threads() {
  int n = 0;
  DIR* d = ::opendir("/proc/self/task");
  while (const dirent* e = ::readdir(d)) n += e->d_name[0] != '.';
  ::closedir(d);
  return n;
}

// Hands its buffers over on the writer thread; while held, Put waits until
// Release (or, should the writer be the caller's own thread, gives up after a
// while and says so, so that a test fails instead of hanging).
class HeldSink : public test::StringSink {
 public:
  HeldSink(std::size_t failAfter, bool held) : StringSink(failAfter), held_(held) {}
  void Release() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      held_ = false;
    }
    changed_.notify_all();
  }
  // Waits until a Put call has begun.
  bool SinkEntered() {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(20), [this] { return entered_ > 0; });
  }
  std::thread::id sinkThread;
  bool gaveUp = false;

  void Put(const char* data, std::size_t n) override {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      if (entered_++ == 0) sinkThread = std::this_thread::get_id();
      changed_.notify_all();
      if (!changed_.wait_for(lock, std::chrono::seconds(20), [this] { return !held_; })) gaveUp = true;
    }
    StringSink::Put(data, n);
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool held_;
  int entered_ = 0;
};

class BackgroundOutput : public StringOutput {
 public:
  BackgroundOutput(std::size_t capacity, std::size_t failAfter, bool held)
      : BackgroundOutput(new HeldSink(failAfter, held), capacity) {}
  // A held sink is let go before the writer ends its thread.
  ~BackgroundOutput() { sink_->Release(); }
  HeldSink& Sink() { return *sink_; }

 private:
  BackgroundOutput(HeldSink* sink, std::size_t capacity)
      : StringOutput(sink, capacity, BufferedWriter::Handover::kWriterThread), sink_(sink) {}
  HeldSink* sink_;  // owned by the writer
};

TEST(BufferedWriter, TheNextBufferFillsWhileTheLastIsWritten) {
  const int threadsBefore = Threads();
  {
    BackgroundOutput out(4096, std::string::npos, /*held=*/true);
    out.Write(std::string(4096, 'a'));  // full: handed to the writer, which is held in Sink
    ASSERT_TRUE(out.Sink().SinkEntered());
    out.Write(std::string(4000, 'b'));  // fills the second buffer meanwhile
    EXPECT_EQ(out.Handed(), "");
    EXPECT_NE(out.Sink().sinkThread, std::this_thread::get_id());
    out.Sink().Release();
    EXPECT_EQ(out.Text(), std::string(4096, 'a') + std::string(4000, 'b'));
    EXPECT_EQ(out.Chunks(), (std::vector<std::size_t>{4096, 4000}));
    EXPECT_FALSE(out.Sink().gaveUp);
  }
  EXPECT_EQ(Threads(), threadsBefore);

  // Given up while the writer is busy: the buffer being written is finished,
  // the one being filled is dropped, and the thread ends with the output.
  {
    BackgroundOutput out(4096, std::string::npos, /*held=*/true);
    out.Write(std::string(4096 + 100, 'c'));
    ASSERT_TRUE(out.Sink().SinkEntered());
    EXPECT_EQ(Threads(), threadsBefore + 1);
  }
  EXPECT_EQ(Threads(), threadsBefore);

  // A small output never starts a writer.
  BackgroundOutput small(4096, std::string::npos, /*held=*/false);
  small.Write("a few bytes");
  small.WriteLn();
  EXPECT_EQ(small.Text(), "a few bytes\r\n");
  EXPECT_EQ(small.Sink().sinkThread, std::this_thread::get_id());
}

TEST(BufferedWriter, AWriterFailureComesOutAndNothingIsHandedAfterIt) {
  std::vector<uint8_t> bytes(2000);
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
  const std::string body = Body(bytes);  // 37,650 bytes: nine full buffers and a part
  // Failing in the first buffer, in a later one, right at a buffer's end and
  // in the last, partial one that only Flush hands over.
  for (std::size_t failAfter : {std::size_t{100}, std::size_t{3 * 4096 + 17}, std::size_t{5 * 4096},
                                body.size() - 10}) {
    BackgroundOutput out(4096, failAfter, /*held=*/false);
    std::string caught;
    try {
      for (int64_t k = 1; k <= SegmentCount(2000); ++k) WriteSegment(out, bytes.data(), 2000, k);
      out.Flush();
    } catch (const EInOutError& e) {
      caught = e.Message();
    }
    EXPECT_EQ(caught, "Disk full") << failAfter;
    EXPECT_EQ(out.Handed(), body.substr(0, failAfter)) << failAfter;
    // The failure stays: a later Flush raises it again and hands nothing more.
    const std::size_t calls = out.Chunks().size();
    EXPECT_THROW(
        {
          out.Write(std::string(5000, 'x'));
          out.Flush();
        },
        EInOutError)
        << failAfter;
    EXPECT_EQ(out.Chunks().size(), calls) << failAfter;
    EXPECT_EQ(out.Handed().size(), failAfter);
  }
}

}  // namespace
}  // namespace ov
