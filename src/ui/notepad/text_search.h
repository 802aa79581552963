// Find over a document of any size, a slice at a time, so that the window
// can show progress and stop between slices. Looks from a place to the end,
// then from the start round to that place: Notepad's wrap-around. Reads a
// snapshot of the text taken when it starts.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace ov {

class TextDocument;
class TextSnapshot;

class TextSearch {
 public:
  // `pattern`: bytes in the document's encoding. Without `matchCase`,
  // letters match in either case (document/text_find.h).
  TextSearch(const TextDocument& document, std::string pattern, bool matchCase, int64_t from);
  ~TextSearch();

  // Looks through about `budget` more bytes; true once done.
  bool Step(int64_t budget);
  // The offset of the match, or -1 for none (once done).
  int64_t Found() const { return found_; }
  int64_t Searched() const { return searched_; }
  int64_t Total() const { return total_; }

 private:
  std::shared_ptr<const TextSnapshot> text_;
  std::string pattern_;
  bool matchCase_;
  int64_t from_;
  int64_t at_;
  int64_t end_;
  bool wrapped_ = false;
  int64_t found_ = -1;
  int64_t searched_ = 0;
  int64_t total_;
};

}  // namespace ov
