// A buffered text output: the listing routines write strings and line ends
// into it; a derived class hands full buffers to wherever the listing goes
// and raises an error when that fails.
#pragma once

#include <cstddef>
#include <memory>
#include <string_view>

namespace ov {

class TextOutput {
 public:
  static constexpr std::size_t kDefaultCapacity = std::size_t{1} << 20;

  explicit TextOutput(std::size_t capacity = kDefaultCapacity);
  virtual ~TextOutput();
  TextOutput(const TextOutput&) = delete;
  TextOutput& operator=(const TextOutput&) = delete;

  void Write(std::string_view text);
  void WriteLn() { Write("\r\n"); }

  // Room for `n` bytes at the end of the buffer (n at most the capacity);
  // fill at most n of them, then Commit how many were used.
  char* Reserve(std::size_t n);
  void Commit(std::size_t n) { used_ += n; }

  // Hands everything buffered to Sink. Bytes handed over stay handed over
  // even when Sink fails part-way.
  void Flush();

  std::size_t Capacity() const { return capacity_; }

 protected:
  // Delivers bytes; raises on failure. Called only with n > 0.
  virtual void Sink(const char* data, std::size_t n) = 0;
  // Forget what is buffered, for an output given up after a failure.
  void Discard() { used_ = 0; }

 private:
  std::size_t capacity_;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
};

}  // namespace ov
