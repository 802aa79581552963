// A listing output kept in memory: a BufferedWriter whose sink keeps what it
// is handed, and can be told to fail after a number of bytes, as a full disk
// would.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "listing/listing_output.h"
#include "platform/buffered_writer.h"
#include "platform/errors.h"

namespace ov::test {

class StringSink : public ByteSink {
 public:
  explicit StringSink(std::size_t failAfter = std::string::npos) : failAfter_(failAfter) {}
  void Put(const char* data, std::size_t n) override {
    chunks_.push_back(n);
    if (text_.size() + n > failAfter_) {
      text_.append(data, failAfter_ - text_.size());
      throw EInOutError(101);
    }
    text_.append(data, n);
  }
  const std::string& Text() const { return text_; }
  // The size of every hand-over, in order.
  const std::vector<std::size_t>& Chunks() const { return chunks_; }

 private:
  std::string text_;
  std::vector<std::size_t> chunks_;
  std::size_t failAfter_;
};

class StringOutput : public ListingOutput {
 public:
  explicit StringOutput(std::size_t capacity = 4096, std::size_t failAfter = std::string::npos)
      : StringOutput(new StringSink(failAfter), capacity, BufferedWriter::Handover::kCaller) {}
  // Takes `sink` over.
  StringOutput(StringSink* sink, std::size_t capacity, BufferedWriter::Handover handover)
      : sink_(sink), writer_(std::unique_ptr<ByteSink>(sink), capacity, handover) {}

  char* Reserve(std::size_t n) override { return writer_.Reserve(n); }
  void Commit(std::size_t n) override { writer_.Commit(n); }
  void Flush() { writer_.Flush(); }
  std::string Text() {
    Flush();
    return sink_->Text();
  }
  const std::string& Handed() const { return sink_->Text(); }
  const std::vector<std::size_t>& Chunks() const { return sink_->Chunks(); }
  std::size_t Capacity() const { return writer_.Capacity(); }

 private:
  StringSink* sink_;  // owned by writer_
  BufferedWriter writer_;
};

}  // namespace ov::test
