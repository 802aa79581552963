#include "platform/buffered_writer.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>
#include <system_error>

namespace ov {

namespace {

std::size_t WholePages(std::size_t n) {
  const std::size_t pages = (n + BufferedWriter::kPageBytes - 1) / BufferedWriter::kPageBytes;
  return std::max<std::size_t>(pages, 1) * BufferedWriter::kPageBytes;
}

}  // namespace

BufferedWriter::Buffer BufferedWriter::NewBuffer(std::size_t bytes) {
  void* p = nullptr;
  // Page-aligned, so the system copies whole pages from whole pages.
  if (::posix_memalign(&p, kPageBytes, bytes) != 0) throw std::bad_alloc();
  return Buffer(static_cast<char*>(p));
}

BufferedWriter::BufferedWriter(std::unique_ptr<ByteSink> sink, std::size_t capacity, Handover handover)
    : sink_(std::move(sink)), capacity_(WholePages(capacity)), background_(handover == Handover::kWriterThread) {
  // The spare room past the capacity takes the end of a Reserve that
  // overruns it until that end is carried into the next buffer.
  buffers_[0] = NewBuffer(capacity_ + kMaxReserve);
}

// The body runs before any member goes, so the writer thread never outlives
// the sink.
BufferedWriter::~BufferedWriter() { StopWriting(); }

char* BufferedWriter::Current() { return buffers_[handed_ % kBuffers].get(); }

void BufferedWriter::Write(std::string_view text) {
  while (!text.empty()) {
    const std::size_t n = std::min(text.size(), capacity_ - used_);
    std::memcpy(Current() + used_, text.data(), n);
    text.remove_prefix(n);
    Commit(n);
  }
}

char* BufferedWriter::Reserve(std::size_t n) {
  if (n > kMaxReserve) throw std::length_error("BufferedWriter::Reserve beyond kMaxReserve");
  return Current() + used_;
}

void BufferedWriter::HandOverFull() {
  char* const full = Current();
  const std::size_t carried = used_ - capacity_;
  used_ = 0;  // whatever happens next, these bytes are not handed over twice
  if (background_ && !stop_ && StartWriter()) {
    Buffer& next = buffers_[(handed_ + 1) % kBuffers];
    if (!next) {
      try {
        next = NewBuffer(capacity_ + kMaxReserve);
      } catch (...) {
        // The full buffer is lost, so nothing may follow it.
        std::lock_guard<std::mutex> lock(mutex_);
        failure_ = std::current_exception();
        throw;
      }
    }
    {
      std::unique_lock<std::mutex> lock(mutex_);
      // The next buffer is free once the writer is done with the one handed
      // over kBuffers - 1 before this one.
      WaitForWriter(lock, kBuffers - 2);
      ++handed_;
    }
    changed_.notify_all();
    std::memcpy(next.get(), full + capacity_, carried);
    used_ = carried;
    return;
  }

  {
    std::unique_lock<std::mutex> lock(mutex_);
    WaitForWriter(lock, 0);
  }
  Deliver(full, capacity_);
  std::memmove(full, full + capacity_, carried);
  used_ = carried;
}

bool BufferedWriter::StartWriter() {
  if (writer_.joinable()) return true;
  try {
    writer_ = std::thread(&BufferedWriter::WriterLoop, this);
    return true;
  } catch (const std::system_error&) {
    background_ = false;  // no thread to be had: write from the caller's
    return false;
  }
}

void BufferedWriter::Flush() {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    WaitForWriter(lock, 0);
  }
  if (used_ == 0) return;
  const std::size_t n = used_;
  used_ = 0;  // a failing sink must not see the same bytes again
  // The writer is idle, so the rest goes from this thread: a small output
  // never starts one.
  Deliver(Current(), n);
}

void BufferedWriter::Deliver(const char* data, std::size_t n) {
  try {
    sink_->Put(data, n);
  } catch (...) {
    std::lock_guard<std::mutex> lock(mutex_);
    failure_ = std::current_exception();
    throw;
  }
}

void BufferedWriter::Close() {
  Flush();
  StopWriting();
  sink_->Close();
}

void BufferedWriter::Discard() noexcept {
  StopWriting();
  used_ = 0;
  sink_->Discard();
}

void BufferedWriter::WaitForWriter(std::unique_lock<std::mutex>& lock, long pending) {
  changed_.wait(lock, [&] { return failure_ || handed_ - written_ <= pending; });
  if (failure_) std::rethrow_exception(failure_);
}

void BufferedWriter::WriterLoop() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stop_ || written_ < handed_; });
    if (stop_) break;
    const char* data = buffers_[written_ % kBuffers].get();
    lock.unlock();
    std::exception_ptr failed;
    try {
      sink_->Put(data, capacity_);
    } catch (...) {
      failed = std::current_exception();
    }
    lock.lock();
    if (failed) {
      // Nothing after a failure is written: what reached the system stays
      // a prefix of the listing.
      failure_ = failed;
      changed_.notify_all();
      changed_.wait(lock, [this] { return stop_; });
      break;
    }
    ++written_;
    changed_.notify_all();
  }
}

void BufferedWriter::StopWriting() noexcept {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  if (writer_.joinable()) writer_.join();
  // Buffers the writer never took are gone; nothing waits for them.
  written_ = handed_;
}

}  // namespace ov
