// A TextOutput that keeps what it is handed, and can be told to fail after a
// number of bytes, as a full disk would.
#pragma once

#include <string>
#include <vector>

#include "listing/text_output.h"
#include "platform/errors.h"

namespace ov::test {

class StringOutput : public TextOutput {
 public:
  explicit StringOutput(std::size_t capacity = 4096, std::size_t failAfter = std::string::npos)
      : TextOutput(capacity), failAfter_(failAfter) {}
  std::string Text() {
    Flush();
    return text_;
  }
  const std::string& Handed() const { return text_; }
  // The size of every hand-over, in order.
  const std::vector<std::size_t>& Chunks() const { return chunks_; }

 protected:
  void Sink(const char* data, std::size_t n) override {
    chunks_.push_back(n);
    if (text_.size() + n > failAfter_) {
      text_.append(data, failAfter_ - text_.size());
      throw EInOutError(101);
    }
    text_.append(data, n);
  }

 private:
  std::string text_;
  std::vector<std::size_t> chunks_;
  std::size_t failAfter_;
};

}  // namespace ov::test
