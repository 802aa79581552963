/*
 * Hands a TextSnapshot's text to a listing writer in pieces, checking before each piece that the
 * file under it is unchanged, and rewords a reader's disagreement message as a sentence.
 */
#include "ui/notepad/listing_text.h"

#include <algorithm>
#include <cstring>

#include "platform/errors.h"
#include "document/text_snapshot.h"

namespace ov {

ListingText DocumentListingText(const TextSnapshot& text) {
  return [&text, offset = int64_t{0}](char* into, std::size_t n) mutable -> std::size_t {
    if (text.OriginalChanged()) {
      throw Exception(text.Path() + " was changed on disk by another program after it was opened, so the "
                      "text shown can no longer be read from it. Nothing was written.");
    }
    // Clamped to what is left. For example, size 10, offset 8 and n 4 give 2. At or past the end
    // this gives 0, which ends the reading, and Read is then not called.
    const auto piece = static_cast<std::size_t>(std::clamp<int64_t>(text.Size() - offset, 0, static_cast<int64_t>(n)));
    if (piece > 0) text.Read(Offset(offset), into, piece);
    offset += static_cast<int64_t>(piece);
    return piece;
  };
}

// Only an ASCII a to z first letter is raised; anything else stays as it is.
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
