// The cell under a place and the place of a byte, on listings of known
// bytes; every expectation is worked out by hand from the layout: two header
// lines, then per segment three ruler lines, RAW, ASC, HEX and a blank line;
// each row a 5-character label and 3-character cells.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "ui/notepad/notepad_fixture.h"
#include "support/temp_dir.h"
#include "ui/notepad/document_cells.h"
#include "document/text_document.h"

namespace ov {
namespace {

// The listing as the Notepad holds it: written to a file and opened.
std::unique_ptr<TextDocument> Document(const std::string& listing) {
  static test::TempDir dir;
  static int n = 0;
  const std::string path = dir / ("listing" + std::to_string(n++) + ".txt");
  test::WriteFile(path, listing);
  auto document = std::make_unique<TextDocument>();
  document->Open(path);
  document->WaitForLines(nullptr);
  return document;
}

std::optional<ListingCell> CellAt(const TextDocument& document, int64_t line, int64_t column) {
  const auto place = FindListingPlace(document);
  return place ? ov::CellAt(document, *place, line, column) : std::nullopt;
}

int64_t RawCellPosition(const TextDocument& document, int64_t byte) {
  const auto place = FindListingPlace(document);
  return place ? RawCellOffset(document, *place, byte) : -1;
}

int64_t ListingFirstByte(const TextDocument& document) {
  const auto place = FindListingPlace(document);
  return place ? place->firstByte : 1;
}

TEST(ListingCells, CellUnderAPosition) {
  // 120 bytes: segments of 50, 50 and 20. Blocks 5, 12 and 19 are the RAW rows.
  const auto document(Document(test::ListingOf(test::Counting(120))));
  const struct {
    int block, column;
    int64_t byte;  // 0: no cell there
    const char* decimal;
    const char* hex;
  } cases[] = {
      {5, 5, 1, "0", "0"},          // first cell of the first RAW row
      {5, 7, 1, "0", "0"},          // its last character
      {5, 36, 11, "10", "A"},       // inside cell 11
      {6, 11, 53 - 50, "2", "2"},   // ASC row of segment 1, cell 3
      {13, 11, 53, "52", "34"},     // ASC row of segment 2, cell 3
      {14, 154, 100, "99", "63"},   // HEX row of segment 2, its last character
      {14, 155, 100, "99", "63"},   // the end of the row: its last cell
      {21, 64, 120, "119", "77"},   // HEX row of the short segment 3, last cell
      {19, 65, 120, "119", "77"},   // end of its RAW row
      {19, 66, 0, "", ""},          // past the end of that row
      {5, 4, 0, "", ""},            // on the label
      {0, 40, 0, "", ""},           // the header
      {2, 10, 0, "", ""},           // a ruler
      {4, 10, 0, "", ""},           // the rule
      {8, 0, 0, "", ""},            // the blank line between segments
      {15, 3, 0, "", ""},           // the blank line after segment 2
  };
  for (const auto& c : cases) {
    const auto cell = CellAt(*document, c.block, c.column);
    SCOPED_TRACE("block " + std::to_string(c.block) + " column " + std::to_string(c.column));
    if (c.byte == 0) {
      EXPECT_FALSE(cell.has_value());
      continue;
    }
    ASSERT_TRUE(cell.has_value());
    EXPECT_EQ(cell->byteNumber, c.byte);
    EXPECT_EQ(cell->decimal, c.decimal);
    EXPECT_EQ(cell->hex, c.hex);
  }
}

TEST(ListingCells, PositionOfAByte) {
  const auto document(Document(test::ListingOf(test::Counting(120))));
  const auto rawRow = [&](int line) { return document->LineStart(LineNumber(line)).Get(); };
  EXPECT_EQ(RawCellPosition(*document, 1), rawRow(5) + 5);
  EXPECT_EQ(RawCellPosition(*document, 50), rawRow(5) + 5 + 49 * 3);
  EXPECT_EQ(RawCellPosition(*document, 51), rawRow(12) + 5);
  EXPECT_EQ(RawCellPosition(*document, 120), rawRow(19) + 5 + 19 * 3);
  for (const int64_t missing : {int64_t{0}, int64_t{-1}, int64_t{121}, int64_t{150}, int64_t{151}, int64_t{1} << 40}) {
    EXPECT_EQ(RawCellPosition(*document, missing), -1) << missing;
  }
}

// Every byte's three cells, from the byte to its place and back, for a
// listing that starts at the file's first byte and one that starts past it:
// the place holds the row's label at its line's start and the byte's value.
TEST(ListingCells, EveryByteToItsCellsAndBack) {
  for (const int64_t first : {int64_t{1}, int64_t{37}}) {
    std::string listing = test::ListingOf(test::Counting(120));
    if (first > 1) listing.insert(listing.find("\r\n"), " from byte " + std::to_string(first));
    const auto document(Document(listing));
    const auto place = FindListingPlace(*document);
    ASSERT_TRUE(place.has_value());
    EXPECT_EQ(place->firstRawLine, 5);
    EXPECT_EQ(place->firstByte, first);
    for (int64_t byte = first; byte < first + 120; ++byte) {
      for (int row = 0; row < 3; ++row) {
        const auto at = CellOfByte(*place, byte, row);
        ASSERT_TRUE(at.has_value());
        const Offset lineStart = document->LineStart(LineNumber(at->line));
        EXPECT_EQ(document->Bytes(lineStart, 5), std::string(kRowLabels[row]));
        const auto cell = ov::CellAt(*document, *place, at->line, at->column + 1);
        ASSERT_TRUE(cell.has_value()) << byte;
        EXPECT_EQ(cell->byteNumber, byte);
        EXPECT_EQ(cell->decimal, std::to_string(byte - first));
      }
    }
    EXPECT_FALSE(CellOfByte(*place, first - 1).has_value());
  }
}

// Byte numbers are the file's: header line 1 says where the listing starts
// ("... Bytes from byte K"); a header that says it wrongly counts from 1.
TEST(ListingCells, NumbersCountFromWhereTheHeaderSaysTheListingStarts) {
  const struct {
    const char* notes;      // lines someone put above the header
    const char* headerEnd;  // what follows "Size : 60 of 60 Bytes"
    int64_t first;          // the file's number of the listing's first byte
    int64_t second;         // ... of segment 2's first byte; 0: no such byte
  } cases[] = {
      {"", " from byte 37", 37, 87},
      {"", "", 1, 51},
      {"", " from byte 1000002", 1000002, 1000052},
      {"note\r\nanother note\r\n", " from byte 37", 37, 87},
      {"", " from byte 0", 1, 51},
      {"", " from byte 99999999999999999999", 1, 51},
      {"", " from byte 12x", 1, 51},
      {"", " from byte -36", 1, 51},
      // The first byte is the largest number there is; the next has none.
      {"", " from byte 9223372036854775807", 9223372036854775807, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.notes) + c.headerEnd);
    std::string listing = test::ListingOf(test::Counting(60));
    listing.insert(listing.find("\r\n"), c.headerEnd);
    const auto document(Document(c.notes + listing));
    const std::string notes = c.notes;
    const int raw = 5 + static_cast<int>(std::count(notes.begin(), notes.end(), '\n'));
    const int64_t rawPosition = document->LineStart(LineNumber(raw)).Get() + 5;
    const int64_t raw2Position = document->LineStart(LineNumber(raw + 7)).Get() + 5;

    EXPECT_EQ(ListingFirstByte(*document), c.first);
    ASSERT_TRUE(CellAt(*document, raw, 5).has_value());
    EXPECT_EQ(CellAt(*document, raw, 5)->byteNumber, c.first);
    EXPECT_EQ(CellAt(*document, raw, 5)->decimal, "0");
    EXPECT_EQ(RawCellPosition(*document, c.first), rawPosition);
    EXPECT_EQ(RawCellPosition(*document, c.first - 1), -1);
    if (c.second == 0) {
      EXPECT_FALSE(CellAt(*document, raw + 7, 5).has_value());
      continue;
    }
    ASSERT_TRUE(CellAt(*document, raw + 7, 5).has_value());
    EXPECT_EQ(CellAt(*document, raw + 7, 5)->byteNumber, c.second);
    EXPECT_EQ(RawCellPosition(*document, c.second), raw2Position);
    EXPECT_EQ(RawCellPosition(*document, c.second + 9), raw2Position + 9 * 3);  // the last byte
    EXPECT_EQ(RawCellPosition(*document, c.second + 10), -1);
  }
}

// A row that lost its layout maps to nothing instead of to a wrong byte.
TEST(ListingCells, ABrokenSegmentMapsToNothing) {
  std::string listing = test::ListingOf(test::Counting(60));
  const auto asc = listing.find("ASC| ");
  listing.replace(asc, 5, "asc| ");
  const auto document(Document(listing));
  EXPECT_FALSE(CellAt(*document, 5, 5).has_value());
  EXPECT_EQ(RawCellPosition(*document, 1), -1);
  ASSERT_TRUE(CellAt(*document, 12, 5).has_value());
  EXPECT_EQ(RawCellPosition(*document, 51), document->LineStart(LineNumber(12)).Get() + 5);  // segment 2 is whole
  EXPECT_EQ(CellAt(*document, 12, 5)->byteNumber, 51);
  // Text without any RAW row is no listing.
  const auto plain(Document("just\r\ntext\r\n"));
  EXPECT_FALSE(CellAt(*plain, 0, 0).has_value());
  EXPECT_EQ(RawCellPosition(*plain, 1), -1);
}

}  // namespace
}  // namespace ov
