// Typing over a listing's cells as over bytes: a character over a RAW cell,
// decimal digits over an ASC cell or hex digits over a HEX cell set that
// byte, and its three cells are written anew by the listing's printer in one
// edit, so the rows never disagree. The header, the rulers, the labels and
// the blank lines are not typed over. Free of Qt: the window hands over the
// keys and makes the edit.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "document/positions.h"
#include "listing/encoding.h"
#include "listing/geometry.h"

namespace ov {

class TextSource;

// One edit of a listing's text: [begin, begin + length) becomes `text`.
struct CellRewrite {
  Offset begin;
  int64_t length = 0;
  std::string text;
};

// The edit that shows `value` in the three cells of the byte whose RAW row
// is `rawLine`, its cells at `column`: each cell as the printer writes it,
// everything between them kept.
CellRewrite RewriteCells(const TextSource& text, int64_t rawLine, int64_t column, uint8_t value);

// What a key typed at the cursor does in a listing.
struct CellKey {
  enum class Outcome {
    kNotMine,  // not on the listing's lines: ordinary text editing
    kRefused,  // on the listing's lines but not a byte's value: nothing changes
    kSet,      // the byte is set to `value`
    kMove,     // only the cursor moves
  };
  Outcome outcome = Outcome::kNotMine;
  std::string why;        // for kRefused
  int64_t byteNumber = 0;  // kSet
  uint8_t value = 0;
  int64_t rawLine = 0;     // the byte's segment, and its cells' first column
  int64_t cellColumn = 0;
  // Where the cursor goes: this line and column.
  int64_t line = 0;
  int64_t column = 0;
  // kSet: the byte's earlier key was the first half of this one (the high
  // hex digit, the first decimal digits), so one undo takes both back.
  bool continues = false;
};

// Follows keys typed into cells: which digit of a cell comes next. Knows
// nothing of the text beyond what each call is told.
class CellTypist {
 public:
  // `typed` (a character, in Unicode) at (line, column) of `text`, a listing
  // whose segments stand at `place`.
  CellKey Type(const TextSource& text, const ListingPlace& place, int64_t line, int64_t column, char32_t typed);
  // Backspace (back) or Delete there.
  CellKey Erase(const TextSource& text, const ListingPlace& place, int64_t line, int64_t column, bool back);
  // Another key, a click or an edit elsewhere: the next digit starts a cell.
  void Forget() { pending_.reset(); }

 private:
  // The cell being typed into: its byte, row and how many digits so far,
  // with where the cursor was left.
  struct Pending {
    int64_t byteNumber = 0;
    int row = 0;
    int digits = 0;
    int64_t line = 0;
    int64_t column = 0;
  };
  std::optional<Pending> pending_;
};

}  // namespace ov
