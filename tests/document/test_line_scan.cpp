// The document while its lines are still being found (the pass held at a
// known place by the hook it takes), a file cut short under the pass, and a
// sparse file past 4 GiB.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>

#include "document/text_document.h"
#include "document_fixture.h"
#include "platform/errors.h"

namespace ov {
namespace {

using namespace test;  // positions and reading helpers

// Holds the pass before it reads from `at` on, until Release.
class Gate {
 public:
  explicit Gate(int64_t at) : at_(at) {}
  LineScan::ReadHook Hook() {
    return [this](int64_t offset) {
      std::unique_lock<std::mutex> lock(mutex_);
      if (offset < at_) return;
      reached_ = true;
      changed_.notify_all();
      changed_.wait(lock, [&] { return open_; });
    };
  }
  void WaitUntilReached() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [&] { return reached_; });
  }
  void Release() {
    std::lock_guard<std::mutex> lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }

 private:
  int64_t at_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool reached_ = false;
  bool open_ = false;
};

// Opens `path` with the pass held before it reads from `at`; the gate is
// released whatever the test does.
struct HeldDocument {
  HeldDocument(const std::string& path, int64_t at) : gate(at), document(gate.Hook()) {
    document.Open(path);
    gate.WaitUntilReached();
  }
  ~HeldDocument() { gate.Release(); }
  Gate gate;
  TextDocument document;
};

std::string Numbered(int lines, const std::string& tail = "") {
  std::string text;
  for (int i = 0; i < lines; ++i) text += "line " + std::to_string(i) + (i % 7 == 0 ? "\r\n" : "\n");
  return text + tail;
}

// Lines, columns and bytes past where the pass has come are read from the
// file itself; the encoding is the first 64 KiB's guess until the pass
// reaches a byte that is not UTF-8; a wait for lines can be stopped.
TEST(DocumentScan, TheTextReadsRightWhileItsLinesAreStillBeingFound) {
  test::TempDir dir;
  const std::string text = Numbered(300000, "caf\xE9 end");  // about 3.5 MiB, Windows-1252 at its end
  ASSERT_GT(text.size(), std::size_t{3} << 20);
  test::WriteFile(dir / "t.txt", text);
  HeldDocument held(dir / "t.txt", int64_t{1} << 20);
  const TextDocument& d = held.document;
  const std::shared_ptr<const TextSnapshot> s = d.Snapshot();

  EXPECT_FALSE(d.LinesComplete());
  EXPECT_EQ(d.ScannedBytes(), int64_t{1} << 20);
  EXPECT_EQ(d.Encoding(), ListingEncoding::Utf8);
  const std::vector<std::string> lines = ExpectedLines(text);
  std::vector<int64_t> starts{0};
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') starts.push_back(static_cast<int64_t>(i) + 1);
  }
  // Lines well past the pass, by number and by offset.
  for (const int64_t line : {int64_t{10}, int64_t{150000}, int64_t{299999}, int64_t{300000}}) {
    SCOPED_TRACE(line);
    const auto index = static_cast<std::size_t>(line);
    EXPECT_EQ(s->LineStart(L(line)), O(starts[index]));
    EXPECT_EQ(s->LineOf(O(starts[index]) + 3), L(line));
    EXPECT_EQ(s->Bytes(s->LineStart(L(line)), s->LineTextEnd(L(line)) - s->LineStart(L(line))), lines[index]);
    EXPECT_EQ(s->ColumnOf(O(starts[index]) + 3), C(3));
  }
  EXPECT_LT(d.LineCount(), 300001);  // as far as the pass has come

  // The wait gives up when told to, and says so.
  int asked = 0;
  EXPECT_FALSE(s->WaitForLines([&] { return ++asked >= 3; }));
  EXPECT_EQ(asked, 3);

  held.gate.Release();
  EXPECT_TRUE(s->WaitForLines([] { return false; }));
  EXPECT_TRUE(d.LinesComplete());
  EXPECT_EQ(d.LineCount(), 300001);
  EXPECT_EQ(d.Encoding(), ListingEncoding::Windows1252);
  EXPECT_EQ(s->Encoding(), ListingEncoding::Windows1252);
  EXPECT_EQ(AllBytes(*s), text);
}

// An edit made while the lines are still being found waits for them, and
// then counts every line.
TEST(DocumentScan, AnEditWaitsForThePassAndCountsEveryLine) {
  test::TempDir dir;
  const std::string text = Numbered(200000);
  test::WriteFile(dir / "t.txt", text);
  HeldDocument held(dir / "t.txt", int64_t{1} << 20);
  std::thread release([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    held.gate.Release();
  });
  held.document.Insert(O(0), "first\n", O(0));
  release.join();
  EXPECT_EQ(held.document.LineCount(), 200002);
  EXPECT_EQ(AllBytes(held.document), "first\n" + text);
}

// A file cut short while the pass reads it: the text keeps the size it was
// opened with, what was cut away reads as NUL bytes, the lines are those of
// what is left, and nothing is saved from it.
TEST(DocumentScan, AFileCutUnderThePassKeepsItsShapeAndIsNotSavedFrom) {
  test::TempDir dir;
  const std::string text = Numbered(300000);
  test::WriteFile(dir / "t.txt", text);
  const int64_t kept = int64_t{3} << 19;  // 1.5 MiB
  HeldDocument held(dir / "t.txt", int64_t{1} << 20);
  ASSERT_EQ(::truncate((dir / "t.txt").c_str(), kept), 0);
  held.gate.Release();
  const TextDocument& d = held.document;
  ASSERT_TRUE(d.WaitForLines(nullptr));
  EXPECT_EQ(d.Size(), static_cast<int64_t>(text.size()));
  const std::string expected = text.substr(0, static_cast<std::size_t>(kept)) +
                               std::string(text.size() - static_cast<std::size_t>(kept), '\0');
  EXPECT_EQ(AllBytes(d), expected);
  EXPECT_EQ(test::Lines(d), ExpectedLines(expected));
  EXPECT_TRUE(d.OriginalChanged());
  EXPECT_THROW(test::Contents(*d.Snapshot()), Exception);
}

// Offsets past 4 GiB: a sparse file with lines at its start and its end.
TEST(DocumentScan, ASparseFilePast4GiBHasItsLinesWhereTheyAre) {
  test::TempDir dir;
  const std::string path = dir / "sparse.img";
  const int64_t tail = (int64_t{4} << 30) + 12345;
  {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, "head\n", 5, 0), 5);
    ASSERT_EQ(::pwrite(fd, "\nmiddle\r\nlast", 13, tail), 13);
    ::close(fd);
  }
  TextDocument d;
  d.Open(path);
  ASSERT_TRUE(d.WaitForLines(nullptr));
  EXPECT_EQ(d.Size(), tail + 13);
  ASSERT_EQ(d.LineCount(), 4);
  EXPECT_EQ(d.WidestLine(), tail - 5);  // the line of NUL bytes the hole holds
  EXPECT_EQ(d.LineStart(L(2)), O(tail + 1));
  EXPECT_EQ(d.LineTextEnd(L(2)), O(tail + 7));
  EXPECT_EQ(d.LineStart(L(3)), O(tail + 9));
  EXPECT_EQ(d.LineOf(O(tail + 10)), L(3));
  EXPECT_EQ(d.LineOf(O(tail)), L(1));
  EXPECT_EQ(d.Bytes(d.LineStart(L(3)), 4), "last");
  EXPECT_EQ(d.OffsetOfColumn(L(2), C(3)), O(tail + 4));
  EXPECT_EQ(d.ColumnOf(O(tail + 12)), C(3));
  // An edit there, undone.
  d.Insert(O(tail + 9), "new ", O(tail + 9));
  EXPECT_EQ(d.Bytes(d.LineStart(L(3)), 8), "new last");
  EXPECT_EQ(d.LineOf(d.End()), L(3));
  EXPECT_EQ(d.Undo(), O(tail + 9));
  EXPECT_EQ(d.Bytes(O(tail + 9), 4), "last");
}

}  // namespace
}  // namespace ov
