// The buffered writer: what it hands its sink, whole pages at a time, and
// what it keeps when the sink fails. The listing's segments are its data.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <dirent.h>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "listing/listing.h"
#include "platform/buffered_writer.h"
#include "platform/errors.h"
#include "support/string_output.h"

namespace ov {
namespace {

using test::StringOutput;

std::string Body(const std::vector<uint8_t>& bytes) {
  StringOutput out;
  const int64_t n = static_cast<int64_t>(bytes.size());
  for (int64_t k = 1; k <= SegmentCount(n); ++k) WriteSegment(out, bytes.data(), n, k);
  return out.Text();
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
