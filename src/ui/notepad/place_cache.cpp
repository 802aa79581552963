#include "ui/notepad/place_cache.h"

#include <algorithm>

#include "ui/notepad/document_cells.h"
#include "ui/notepad/text_document.h"

namespace ov {

namespace {
// The place is found within the first lines; more known lines change nothing.
constexpr int64_t kLinesThatMatter = 32;
}  // namespace

const std::optional<ListingPlace>& PlaceCache::Of(const TextDocument& document) {
  Key key;
  key.document = &document;
  key.version = document.Version();
  key.size = document.Size();
  key.linesKnown = std::min(document.LineCount(), kLinesThatMatter);
  // A document opened anew at the same address is another text.
  key.opened = document.Opened().mtimeNs ^ static_cast<int64_t>(document.Opened().inode);
  if (!(key == key_)) {
    key_ = key;
    place_ = FindListingPlace(document);
    ++lookups_;
  }
  return place_;
}

}  // namespace ov
