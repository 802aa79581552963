// The listing routines' output, written through a BufferedWriter.
#pragma once

#include "listing/listing_output.h"
#include "platform/buffered_writer.h"

namespace ov {

class WriterListing final : public ListingOutput {
 public:
  explicit WriterListing(BufferedWriter& writer) : writer_(writer) {}
  // Both calls pass straight to the writer, so the listing routines fill the writer's own buffer
  // in place, reserving room and then committing the bytes they filled.
  char* Reserve(std::size_t n) override { return writer_.Reserve(n); }
  void Commit(std::size_t n) override { writer_.Commit(n); }

 private:
  static_assert(ListingOutput::kMaxReserve <= BufferedWriter::kMaxReserve,
                "the writer must take every reserve the listing may ask for");
  BufferedWriter& writer_;
};

}  // namespace ov
