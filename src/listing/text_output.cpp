#include "listing/text_output.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <stdexcept>
#include <system_error>

namespace ov {

namespace {

std::size_t WholePages(std::size_t n) {
  const std::size_t pages = (n + TextOutput::kPageBytes - 1) / TextOutput::kPageBytes;
  return std::max<std::size_t>(pages, 1) * TextOutput::kPageBytes;
}

}  // namespace

TextOutput::Buffer TextOutput::NewBuffer(std::size_t bytes) {
  void* p = nullptr;
  // Page-aligned, so the system copies whole pages from whole pages.
  if (::posix_memalign(&p, kPageBytes, bytes) != 0) throw std::bad_alloc();
  return Buffer(static_cast<char*>(p));
}

TextOutput::TextOutput(std::size_t capacity)
    : capacity_(WholePages(capacity)) {
  // The spare room past the capacity takes the end of a Reserve that
  // overruns it until that end is carried into the next buffer.
  buffers_[0] = NewBuffer(capacity_ + kMaxReserve);
}

TextOutput::~TextOutput() { StopWriting(); }

void TextOutput::Write(std::string_view text) {
  while (!text.empty()) {
    const std::size_t n = std::min(text.size(), capacity_ - used_);
    std::memcpy(buffers_[current_].get() + used_, text.data(), n);
    text.remove_prefix(n);
    Commit(n);
  }
}

char* TextOutput::Reserve(std::size_t n) {
  if (n > kMaxReserve) throw std::length_error("TextOutput::Reserve beyond kMaxReserve");
  return buffers_[current_].get() + used_;
}

void TextOutput::HandOverFull() {
  char* const full = buffers_[current_].get();
  const std::size_t carried = used_ - capacity_;
  used_ = 0;  // whatever happens next, these bytes are not handed over twice
  const int next = 1 - current_;
  if (background_ && !stop_ && !buffers_[next]) buffers_[next] = NewBuffer(capacity_ + kMaxReserve);
  if (background_ && !stop_ && StartWriter()) {
    {
      std::unique_lock<std::mutex> lock(mutex_);
      // The other buffer is free once the writer has finished with it.
      WaitIdle(lock);
      job_ = full;
      writing_ = true;
    }
    changed_.notify_all();
    std::memcpy(buffers_[next].get(), full + capacity_, carried);
    current_ = next;
    used_ = carried;
    return;
  }

  {
    std::unique_lock<std::mutex> lock(mutex_);
    WaitIdle(lock);
  }
  try {
    Sink(full, capacity_);
  } catch (...) {
    std::lock_guard<std::mutex> lock(mutex_);
    failure_ = std::current_exception();
    throw;
  }
  std::memmove(full, full + capacity_, carried);
  used_ = carried;
}

bool TextOutput::StartWriter() {
  if (writer_.joinable()) return true;
  try {
    writer_ = std::thread(&TextOutput::WriterLoop, this);
    return true;
  } catch (const std::system_error&) {
    background_ = false;  // no thread to be had: write from the caller's
    return false;
  }
}

void TextOutput::Flush() {
  {
    std::unique_lock<std::mutex> lock(mutex_);
    WaitIdle(lock);
  }
  if (used_ == 0) return;
  const std::size_t n = used_;
  used_ = 0;  // a failing Sink must not see the same bytes again
  // The writer is idle, so the rest goes from this thread: a small output
  // never starts one.
  try {
    Sink(buffers_[current_].get(), n);
  } catch (...) {
    std::lock_guard<std::mutex> lock(mutex_);
    failure_ = std::current_exception();
    throw;
  }
}

void TextOutput::WaitIdle(std::unique_lock<std::mutex>& lock) {
  changed_.wait(lock, [this] { return !writing_; });
  if (failure_) std::rethrow_exception(failure_);
}

void TextOutput::WriterLoop() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return stop_ || job_ != nullptr; });
    if (stop_) break;
    const char* data = job_;
    job_ = nullptr;
    lock.unlock();
    std::exception_ptr failed;
    try {
      Sink(data, capacity_);
    } catch (...) {
      failed = std::current_exception();
    }
    lock.lock();
    if (failed) failure_ = failed;
    writing_ = false;
    changed_.notify_all();
  }
  job_ = nullptr;
  writing_ = false;
  changed_.notify_all();
}

void TextOutput::StopWriting() noexcept {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stop_ = true;
  }
  changed_.notify_all();
  if (writer_.joinable()) writer_.join();
}

}  // namespace ov
