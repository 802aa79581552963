/*
 * Turns keys typed over a listing's cells into byte edits. Type reads the byte's current value
 * from its HEX cell, then by the cursor's row (0 RAW, 1 ASC, else HEX) works out the new value and
 * where the cursor goes. CellTypist's pending_ remembers a cell left half typed, so the next digit
 * finishes that value instead of starting a new one; any other outcome clears it. Erase refuses
 * deletions and turns Backspace into a step back. RewriteCells builds the one replacement that
 * prints a value in all three rows.
 */
#include "ui/notepad/cell_editing.h"

#include <string_view>

#include "document/text_source.h"
#include "listing/listing.h"
#include "listing/windows1252.h"
#include "ui/notepad/document_cells.h"

namespace ov {

namespace {

const char kNotTyped[] = "The header, rulers and labels of a listing are not typed over.";

// PutCells writes the cell as the listing's printer would into the buffer and returns its length.
std::string CellText(ListingRow row, uint8_t value, ListingEncoding encoding) {
  char cell[16];
  return std::string(cell, PutCells(cell, row, &value, 1, encoding));
}

std::optional<int> HexDigit(char32_t c) {
  if (c >= '0' && c <= '9') return static_cast<int>(c - '0');
  if (c >= 'a' && c <= 'f') return static_cast<int>(c - 'a' + 10);
  if (c >= 'A' && c <= 'F') return static_cast<int>(c - 'A' + 10);
  return std::nullopt;
}

// A byte's value read back from its HEX cell ("4E", "D").
std::optional<uint8_t> HexValue(const std::string& cell) {
  // One or two hex digits: "4E" gives 4 * 16 + 14 = 78, "D" gives 13.
  if (cell.empty() || cell.size() > 2) return std::nullopt;
  int v = 0;
  for (const char c : cell) {
    // Cast through unsigned char, so a byte above 0x7F does not sign-extend into a huge code
    // point.
    const auto d = HexDigit(static_cast<unsigned char>(c));
    if (!d) return std::nullopt;
    v = v * 16 + *d;
  }
  return static_cast<uint8_t>(v);
}

bool StartsWith(const TextSource& text, int64_t line, std::string_view label) {
  if (line < 0 || line >= text.LineCount()) return false;
  return text.Bytes(text.LineStart(LineNumber(line)), static_cast<int64_t>(label.size())) == label;
}

// Whether `line` is one of the listing's own lines: its header, or a line
// of a segment whose RAW row is there.
bool ListingLine(const TextSource& text, const ListingPlace& place, int64_t line) {
  // The header takes the kHeaderLines just before the first segment begins, which is kRawLine
  // lines before its RAW row.
  const int64_t header = place.firstRawLine - kRawLine - kHeaderLines;
  if (line < header) return false;
  if (line < place.firstRawLine - kRawLine) return true;
  // The line's segment begins inSegment lines back; its RAW row, kRawLine further on, must start
  // with the RAW label, or the line is not the listing's.
  const int64_t inSegment = (line - (place.firstRawLine - kRawLine)) % kSegmentLines;
  return StartsWith(text, line - inSegment + kRawLine, kRowLabels[0]);
}

// The cell of byte `byteNumber` in `row`, when the listing holds it.
std::optional<ListingCell> CellOf(const TextSource& text, const ListingPlace& place, int64_t byteNumber, int row) {
  // CellOfByte says where the byte should sit; the text may be shorter or different, so the cell
  // found there must hold that very byte.
  const auto at = CellOfByte(place, byteNumber, row);
  if (!at || at->line >= text.LineCount()) return std::nullopt;
  auto cell = CellAt(text, place, at->line, at->column);
  if (!cell || cell->byteNumber != byteNumber) return std::nullopt;
  return cell;
}

}  // namespace

CellRewrite RewriteCells(const TextSource& text, int64_t rawLine, int64_t column, uint8_t value) {
  const ListingEncoding encoding = text.Encoding();
  // Rows 0, 1 and 2 from rawLine are the RAW, ASC and HEX lines; all three cells start at the same
  // column.
  const auto at = [&](int row, int64_t col) { return text.OffsetOfColumn(LineNumber(rawLine + row), Column(col)); };
  const Offset rawBegin = at(0, column), rawEnd = at(0, column + kCellWidth);
  const Offset ascBegin = at(1, column), ascEnd = at(1, column + kCellWidth);
  const Offset hexBegin = at(2, column), hexEnd = at(2, column + kCellWidth);
  CellRewrite rewrite;
  rewrite.begin = rawBegin;
  // One span from the RAW cell's start to the HEX cell's end, so all three rows are replaced in a
  // single edit.
  rewrite.length = hexEnd - rawBegin;
  // The text between the cells (the rest of the RAW line, the start of the ASC line and so on) is
  // copied back unchanged.
  rewrite.text = CellText(ListingRow::Raw, value, encoding) + text.Bytes(rawEnd, ascBegin - rawEnd) +
                 CellText(ListingRow::Asc, value, encoding) + text.Bytes(ascEnd, hexBegin - ascEnd) +
                 CellText(ListingRow::Hex, value, encoding);
  return rewrite;
}

CellKey CellTypist::Type(const TextSource& text, const ListingPlace& place, int64_t line, int64_t column,
                         char32_t typed) {
  CellKey key;
  // Outside the listing's lines the key is ordinary editing, and a half-typed cell is forgotten.
  if (!ListingLine(text, place, line)) {
    pending_.reset();
    return key;
  }
  // Refused from here on unless a branch below sets kSet or kMove.
  key.outcome = CellKey::Outcome::kRefused;
  key.why = kNotTyped;
  const int row = RowOfLine(place, line);
  // A negative row is no byte row (a ruler or blank line), so it has no cell.
  const auto cell = row < 0 ? std::nullopt : CellAt(text, place, line, column);
  if (!cell) {
    pending_.reset();
    return key;
  }
  // Each row edits from the value in the HEX cell, even when the key lands on RAW or ASC.
  const auto old = HexValue(cell->hex);
  if (!old) {
    pending_.reset();
    key.why = "Byte " + std::to_string(cell->byteNumber) + "'s HEX cell holds no value to type over.";
    return key;
  }
  // It continues only when the same cell of the same row is typed again with the cursor where the
  // last digit left it.
  const bool continuing = pending_ && pending_->byteNumber == cell->byteNumber && pending_->row == row &&
                          pending_->line == line && pending_->column == column;
  const int digits = continuing ? pending_->digits : 0;
  key.byteNumber = cell->byteNumber;
  key.rawLine = cell->rawLine;
  key.cellColumn = cell->column;
  key.line = line;
  key.continues = continuing;

  // The next byte's cell in the same row, or this one for the last byte.
  const auto moveOn = [&] {
    pending_.reset();
    const auto next = CellOf(text, place, cell->byteNumber + 1, row);
    // The next byte's cell may lie in the next segment; adding the row keeps the cursor in the
    // same kind of row.
    key.line = next ? next->rawLine + row : line;
    key.column = next ? next->column : cell->column;
  };
  const auto stayFor = [&](int typedDigits) {
    // The cursor waits just after the digits typed: one HEX digit leaves it at the cell's column +
    // 1.
    key.column = cell->column + typedDigits;
    pending_ = Pending{cell->byteNumber, row, typedDigits, key.line, key.column};
  };

  // Row 0 is excluded, since a space over a RAW cell is the character 0x20.
  if (typed == ' ' && row != 0) {
    // Between values, as hex editors take it: on to the next cell.
    key.outcome = CellKey::Outcome::kMove;
    moveOn();
    return key;
  }
  switch (row) {
    case 0: {
      // Printable ASCII is itself; past it, the Windows-1252 character the
      // cell shows (the C1 controls have none to type).
      int byte = -1;
      if (typed >= 0x20 && typed < 0x7F) byte = static_cast<int>(typed);
      // A result below 0 means Windows-1252 has no byte for the character, and it is refused next.
      if (typed >= 0xA0) byte = Windows1252Byte(typed);
      if (byte < 0) {
        pending_.reset();
        key.why = "A RAW cell takes a character Windows-1252 has; control codes are typed as their value in "
                  "the ASC or HEX row.";
        return key;
      }
      key.value = static_cast<uint8_t>(byte);
      // A RAW character sets the whole byte, so it is never a second half.
      key.continues = false;
      moveOn();
      break;
    }
    case 1: {
      if (typed < '0' || typed > '9') {
        pending_.reset();
        key.why = "An ASC cell takes decimal digits, 0 to 255.";
        return key;
      }
      // Continuing appends a digit to the value typed so far: 2 then 5 gives 25; a first digit
      // starts over: 7 gives 7.
      const int value = (continuing ? *old * 10 : 0) + static_cast<int>(typed - '0');
      // For example, 25 then 6 would be 256: refused, and pending_ is kept, so the cell still
      // waits for its next digit.
      if (value > 255) {
        key.why = "A byte holds 0 to 255.";
        return key;
      }
      key.value = static_cast<uint8_t>(value);
      // Moves on after three digits, or when one more digit could only overflow: 26 moves on (260
      // > 255), while 25 waits (250).
      if (digits + 1 >= 3 || value * 10 > 255) {
        moveOn();
      } else {
        stayFor(digits + 1);
      }
      break;
    }
    default: {
      const auto d = HexDigit(typed);
      if (!d) {
        pending_.reset();
        key.why = "A HEX cell takes hex digits, 0 to 9 and A to F.";
        return key;
      }
      // The first digit is the high half, the second the low, as hex
      // editors type them.
      if (continuing) {
        // The second digit keeps the high half and sets the low: after 0x7E, typing 1 gives 0x71.
        key.value = static_cast<uint8_t>((*old & 0xF0) | *d);
        moveOn();
      } else {
        // The first digit sets the high half and keeps the low: over 0x4E, typing 7 gives 0x7E.
        key.value = static_cast<uint8_t>((*d << 4) | (*old & 0x0F));
        stayFor(1);
      }
      break;
    }
  }
  key.outcome = CellKey::Outcome::kSet;
  return key;
}

CellKey CellTypist::Erase(const TextSource& text, const ListingPlace& place, int64_t line, int64_t column,
                          bool back) {
  // Any erase ends a half-typed cell.
  pending_.reset();
  CellKey key;
  if (!ListingLine(text, place, line)) return key;
  key.outcome = CellKey::Outcome::kRefused;
  key.why = "The bytes of a listing file are not removed: type a value over them.";
  const int row = RowOfLine(place, line);
  const auto cell = row < 0 ? std::nullopt : CellAt(text, place, line, column);
  if (!cell) {
    key.why = kNotTyped;
    return key;
  }
  // Delete is refused with the message above; only Backspace can move.
  if (!back) return key;
  // Backspace steps back a cell, as hex editors do.
  const auto before = CellOf(text, place, cell->byteNumber - 1, row);
  // Inside a cell past its first column, Backspace goes to the cell's start; at the start it goes
  // to the previous byte's cell in the same row; at the first byte, nothing moves.
  const bool within = column > cell->column;
  if (!within && !before) return key;
  key.outcome = CellKey::Outcome::kMove;
  key.line = within ? line : before->rawLine + row;
  key.column = within ? cell->column : before->column;
  return key;
}

}  // namespace ov
