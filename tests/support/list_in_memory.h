// A listing of bytes that are all in memory, written as the Process command
// and octaview-list write it (ListBytes), in one block that nothing more is
// ever read into.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "engine/list_bytes.h"

namespace ov::test {

inline void ListBytesInMemory(const uint8_t* bytes, int64_t n, const std::string& totalText,
                              const std::string& inputName, ListingOutput& listing, ProgressSink& progress,
                              ListingEncoding encoding = ListingEncoding::Utf8) {
  const std::size_t all = static_cast<std::size_t>(std::max<int64_t>(SegmentCount(n), 1) * kSegmentBytes);
  ListBytes(bytes, all, ReadBlock(), n, ListingHead{inputName, totalText, 0, false, encoding}, listing, progress);
}

}  // namespace ov::test
