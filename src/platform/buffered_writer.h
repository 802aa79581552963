// A buffered writer that owns where its bytes go: callers write strings or
// fill reserved room, and full buffers are handed to the writer's ByteSink,
// which raises an error when delivering fails.
//
// Every buffer but the last is handed over exactly full, and the capacity is
// a whole number of pages, so the system is given whole pages at page-aligned
// file offsets. Full buffers may be handed over on a writer thread, so that
// the next buffer is filled while the last one is being written. The writer
// owns its sink and ends its thread before the sink is destroyed.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdlib>
#include <exception>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

namespace ov {

// Where a BufferedWriter's bytes go.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  // Delivers bytes; raises on failure. Called only with n > 0, never twice
  // at once, possibly on the writer's thread.
  virtual void Put(const char* data, std::size_t n) = 0;
  // Ends the destination after the last Put; raises on failure.
  virtual void Close() {}
  // Throws away what it was given where it can (a file is emptied); a stream
  // keeps what it has sent. Never raises.
  virtual void Discard() noexcept {}
};

class BufferedWriter final {
 public:
  // Who hands full buffers to the sink: the caller, or a writer thread
  // started when the first buffer fills (small outputs never start one).
  enum class Handover { kCaller, kWriterThread };

  static constexpr std::size_t kPageBytes = 4096;
  static constexpr std::size_t kDefaultCapacity = std::size_t{1} << 20;
  // The most one Reserve may ask for.
  static constexpr std::size_t kMaxReserve = std::size_t{64} << 10;
  // Buffers in turn with a writer thread: while one is filled, the others
  // wait for the system or are being written, which rides out the moments
  // when either thread is not scheduled.
  static constexpr int kBuffers = 4;

  // The capacity is rounded up to whole pages.
  explicit BufferedWriter(std::unique_ptr<ByteSink> sink, std::size_t capacity = kDefaultCapacity,
                          Handover handover = Handover::kCaller);
  // Reached without Close only on a failure path: what is buffered is
  // dropped, and the writer thread ends before the sink goes.
  ~BufferedWriter();
  BufferedWriter(const BufferedWriter&) = delete;
  BufferedWriter& operator=(const BufferedWriter&) = delete;

  void Write(std::string_view text);
  void WriteLn() { Write("\r\n"); }

  // Room for `n` bytes (n at most kMaxReserve) after what is buffered; fill
  // at most n of them, then Commit how many were used. Bytes beyond a full
  // buffer are carried into the next one.
  char* Reserve(std::size_t n);
  void Commit(std::size_t n) {
    used_ += n;
    if (used_ >= capacity_) HandOverFull();
  }

  // Hands everything buffered to the sink and waits until it has been
  // taken. Raises the sink's first failure; after a failure nothing more is
  // handed over, and every later hand-over raises that failure again, so
  // the destination holds exactly what the sink took before it failed.
  void Flush();
  // Flushes, ends the writer thread and closes the sink; raises on failure.
  void Close();
  // Drops what is buffered, ends the writer thread, then has the sink throw
  // away what it took (ByteSink::Discard). Never raises.
  void Discard() noexcept;

  std::size_t Capacity() const { return capacity_; }

 private:
  struct FreeDeleter {
    void operator()(char* p) const { std::free(p); }
  };
  using Buffer = std::unique_ptr<char, FreeDeleter>;

  static Buffer NewBuffer(std::size_t bytes);
  char* Current();
  void HandOverFull();
  // Starts the writer thread unless it runs; false when none can be had.
  bool StartWriter();
  // Waits until at most `pending` handed buffers are still unwritten;
  // raises a recorded failure.
  void WaitForWriter(std::unique_lock<std::mutex>& lock, long pending);
  void WriterLoop();
  // Waits for a write in progress and ends the writer thread; buffers not
  // yet written are dropped. Safe to call more than once.
  void StopWriting() noexcept;
  // Hands bytes to the sink, recording its failure.
  void Deliver(const char* data, std::size_t n);

  std::unique_ptr<ByteSink> sink_;
  std::size_t capacity_;
  Buffer buffers_[kBuffers];
  std::size_t used_ = 0;  // below capacity_ between calls

  bool background_;
  std::thread writer_;
  std::mutex mutex_;
  std::condition_variable changed_;
  // Buffers handed to the writer and written by it, counted from the start;
  // buffer k is buffers_[k % kBuffers], and the one being filled is number
  // handed_ (always 0 without a writer).
  long handed_ = 0;
  long written_ = 0;
  bool stop_ = false;
  std::exception_ptr failure_;
};

}  // namespace ov
