#include "ui/notepad/place_cache.h"

#include <algorithm>

#include "ui/notepad/document_cells.h"
#include "document/text_source.h"

namespace ov {

namespace {
// The place is found within the first lines; more known lines change nothing.
constexpr int64_t kLinesThatMatter = 32;
}  // namespace

const std::optional<ListingPlace>& PlaceCache::Of(const TextSource& text) {
  Key key;
  key.text = &text;
  key.version = text.Version();
  key.size = text.Size();
  key.linesKnown = std::min(text.LineCount(), kLinesThatMatter);
  if (!(key == key_)) {
    key_ = key;
    place_ = FindListingPlace(text);
    ++lookups_;
  }
  return place_;
}

}  // namespace ov
