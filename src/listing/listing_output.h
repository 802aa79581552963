// Where the listing routines put their text: room is reserved, filled and
// committed. Formatting only: buffering, threads and the destination belong
// to whoever implements it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace ov {

class ListingOutput {
 public:
  // The most one Reserve may ask for.
  static constexpr std::size_t kMaxReserve = std::size_t{64} << 10;

  // Room for `n` bytes (n at most kMaxReserve) after what was committed;
  // fill at most n of them, then Commit how many were used. Either may
  // raise the destination's failure.
  virtual char* Reserve(std::size_t n) = 0;
  virtual void Commit(std::size_t n) = 0;

  void Write(std::string_view text) {
    while (!text.empty()) {
      const std::size_t n = std::min(text.size(), kMaxReserve);
      std::memcpy(Reserve(n), text.data(), n);
      Commit(n);
      text.remove_prefix(n);
    }
  }
  void WriteLn() { Write("\r\n"); }

 protected:
  ~ListingOutput() = default;
};

}  // namespace ov
