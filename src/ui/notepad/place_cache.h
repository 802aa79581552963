// Where a listing's segments start, found once per version of the text: the
// margin asks for every line it paints, the window at every cursor move.
#pragma once

#include <cstdint>
#include <optional>

#include "listing/geometry.h"

namespace ov {

class TextSource;

class PlaceCache {
 public:
  // FindListingPlace(text), looked for again only when the text (its
  // version, bumped by every edit and every opening), or the lines known at
  // its top, changed since the last call.
  const std::optional<ListingPlace>& Of(const TextSource& text);
  // How often it was looked for; for tests.
  int64_t Lookups() const { return lookups_; }

 private:
  struct Key {
    const TextSource* text = nullptr;
    uint64_t version = 0;
    int64_t size = -1;
    int64_t linesKnown = -1;
    bool operator==(const Key& o) const {
      return text == o.text && version == o.version && size == o.size && linesKnown == o.linesKnown;
    }
  };
  Key key_;
  std::optional<ListingPlace> place_;
  int64_t lookups_ = 0;
};

}  // namespace ov
