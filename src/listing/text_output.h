// A buffered text output: the listing routines write strings and line ends
// into it; a derived class hands full buffers to wherever the listing goes
// and raises an error when that fails.
//
// Every buffer but the last is handed over exactly full, and the capacity is
// a whole number of pages, so the system is given whole pages at page-aligned
// file offsets. A derived class may have full buffers handed over on a writer
// thread of their own, so that the next buffer is filled while the last one
// is being written.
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

class TextOutput {
 public:
  static constexpr std::size_t kPageBytes = 4096;
  static constexpr std::size_t kDefaultCapacity = std::size_t{1} << 20;
  // The most one Reserve may ask for.
  static constexpr std::size_t kMaxReserve = std::size_t{64} << 10;
  // Buffers in turn with a writer thread: while one is filled, the others
  // wait for the system or are being written, which rides out the moments
  // when either thread is not scheduled.
  static constexpr int kBuffers = 4;

  // The capacity is rounded up to whole pages.
  explicit TextOutput(std::size_t capacity = kDefaultCapacity);
  virtual ~TextOutput();
  TextOutput(const TextOutput&) = delete;
  TextOutput& operator=(const TextOutput&) = delete;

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

  // Hands everything buffered to Sink and waits until it has been taken.
  // Raises the first failure of Sink; after a failure nothing more is
  // handed over, and every later hand-over raises that failure again, so
  // the destination holds exactly what Sink took before it failed.
  void Flush();

  std::size_t Capacity() const { return capacity_; }

 protected:
  // Delivers bytes; raises on failure. Called only with n > 0, never twice
  // at once. With WriteInBackground it runs on the writer thread and must
  // use nothing of this object but its own members.
  virtual void Sink(const char* data, std::size_t n) = 0;

  // From now on full buffers are handed to Sink on a writer thread, started
  // when the first buffer fills (small outputs never start one). A class that
  // calls this must call StopWriting at the start of its destructor, before
  // anything Sink uses is gone.
  void WriteInBackground() { background_ = true; }
  // Waits for a write in progress and ends the writer thread; buffers not
  // yet written are dropped. Safe to call more than once.
  void StopWriting() noexcept;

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

  std::size_t capacity_;
  Buffer buffers_[kBuffers];
  std::size_t used_ = 0;  // below capacity_ between calls

  bool background_ = false;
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
