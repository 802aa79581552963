/*
 * Bytes gathers into one string every piece ForEachChunk hands over for [offset, offset + n).
 */
#include "document/text_source.h"

namespace ov {

std::string TextSource::Bytes(Offset offset, int64_t n) const {
  std::string out;
  ForEachChunk(offset, offset + n, [&](const char* p, std::size_t k) {
    out.append(p, k);
    return true;
  });
  return out;
}

}  // namespace ov
