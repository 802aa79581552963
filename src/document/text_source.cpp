#include "document/text_source.h"

#include <algorithm>

#include "listing/utf8.h"

namespace ov {

std::string TextSource::Bytes(Offset offset, int64_t n) const {
  std::string out;
  ForEachChunk(offset, offset + n, [&](const char* p, std::size_t k) {
    out.append(p, k);
    return true;
  });
  return out;
}

namespace {

// Calls step(offset) at each character start of `bytes` until it returns
// false; the offset where it stopped, or the size.
template <class Step>
int64_t EachStart(const std::string& bytes, bool utf8, Step step) {
  for (std::size_t i = 0; i < bytes.size();) {
    if (!step(static_cast<int64_t>(i))) return static_cast<int64_t>(i);
    const Utf8Char c = utf8 ? DecodeUtf8(bytes.data() + i, bytes.size() - i) : Utf8Char{};
    i += c.length > 0 ? static_cast<std::size_t>(c.length) : 1;
  }
  return static_cast<int64_t>(bytes.size());
}

}  // namespace

int64_t TextSource::CharsBefore(Offset offset) const {
  const int64_t end = std::clamp<int64_t>(offset.Get(), 0, Size());
  const std::string bytes = Bytes(Offset(0), Size());
  int64_t count = 0;
  EachStart(bytes, Encoding() == ListingEncoding::Utf8, [&](int64_t at) {
    if (at >= end) return false;
    ++count;
    return true;
  });
  return count;
}

Offset TextSource::OffsetOfChar(int64_t k) const {
  const std::string bytes = Bytes(Offset(0), Size());
  int64_t count = 0;
  return Offset(EachStart(bytes, Encoding() == ListingEncoding::Utf8, [&](int64_t) { return count++ < k; }));
}

}  // namespace ov
