/*
 * Maps each ListingEncoding to its display name and back, both through the one table kEncodings.
 */
#include "listing/encoding.h"

#include <strings.h>

namespace ov {

namespace {

struct NamedEncoding {
  ListingEncoding encoding;
  std::string_view name;
};

constexpr NamedEncoding kEncodings[] = {{ListingEncoding::Utf8, "UTF-8"},
                                        {ListingEncoding::Windows1252, "Windows-1252"}};

}  // namespace

std::string_view ListingEncodingName(ListingEncoding encoding) {
  for (const NamedEncoding& e : kEncodings)
    if (e.encoding == encoding) return e.name;
  // A value not in the table gets the name of UTF-8, the table's first entry.
  return kEncodings[0].name;
}

std::optional<ListingEncoding> ListingEncodingNamed(std::string_view name) {
  for (const NamedEncoding& e : kEncodings) {
    // Comparing sizes first makes strncasecmp match the whole name, and it never reads past the
    // view's end.
    if (name.size() == e.name.size() && ::strncasecmp(name.data(), e.name.data(), name.size()) == 0) return e.encoding;
  }
  return std::nullopt;
}

}  // namespace ov
