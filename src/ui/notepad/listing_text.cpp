#include "ui/notepad/listing_text.h"

#include <cstring>

#include "platform/errors.h"
#include "ui/notepad/text_document.h"

namespace ov {

ListingText DocumentListingText(const TextDocument& document) {
  return [&document, offset = int64_t{0}](char* into, std::size_t n) mutable -> std::size_t {
    if (document.OriginalChanged()) {
      throw Exception(document.Path() + " was changed on disk by another program after it was opened, so the "
                      "text shown can no longer be read from it. Nothing was written.");
    }
    const std::string piece = document.Bytes(offset, static_cast<int64_t>(n));
    std::memcpy(into, piece.data(), piece.size());
    offset += static_cast<int64_t>(piece.size());
    return piece.size();
  };
}

std::string Capitalized(std::string text) {
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
  return text;
}

std::string DisagreementText(const DisagreeingCell& cell) {
  std::string text = cell.Message();
  // "line N: byte K: ..." as the reader words it.
  const std::string line = "line " + std::to_string(cell.Line()) + ": ";
  if (text.compare(0, line.size(), line) == 0) text.erase(0, line.size());
  return Capitalized(std::move(text));
}

}  // namespace ov
