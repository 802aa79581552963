#include "listing/text_output.h"

#include <cstring>

namespace ov {

TextOutput::TextOutput(std::size_t capacity)
    : capacity_(capacity < 4096 ? 4096 : capacity), buffer_(new char[capacity_]) {}

TextOutput::~TextOutput() = default;

void TextOutput::Write(std::string_view text) {
  while (!text.empty()) {
    if (used_ == capacity_) Flush();
    std::size_t n = std::min(text.size(), capacity_ - used_);
    std::memcpy(buffer_.get() + used_, text.data(), n);
    used_ += n;
    text.remove_prefix(n);
  }
}

char* TextOutput::Reserve(std::size_t n) {
  if (capacity_ - used_ < n) Flush();
  return buffer_.get() + used_;
}

void TextOutput::Flush() {
  if (used_ == 0) return;
  std::size_t n = used_;
  used_ = 0;  // a failing Sink must not see the same bytes again
  Sink(buffer_.get(), n);
}

}  // namespace ov
