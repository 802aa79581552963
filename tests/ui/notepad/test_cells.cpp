// The cell under a position and the position of a byte, on listings of
// known bytes; every expectation is worked out by hand from the layout: two
// header lines, then per segment three ruler lines, RAW, ASC, HEX and a blank
// line; each row a 5-character label and 3-character cells.
#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

#include "ui/notepad/notepad_fixture.h"
#include "ui/notepad/listing_cells.h"

namespace ov {
namespace {

QTextDocument* Document(const std::string& listing) {
  auto* document = new QTextDocument;
  document->setPlainText(QString::fromLatin1(listing.data(), static_cast<qsizetype>(listing.size())));
  return document;
}

TEST(ListingCells, CellUnderAPosition) {
  // 120 bytes: segments of 50, 50 and 20. Blocks 5, 12 and 19 are the RAW rows.
  std::unique_ptr<QTextDocument> document(Document(test::ListingOf(test::Counting(120))));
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
    EXPECT_EQ(cell->decimal.toStdString(), c.decimal);
    EXPECT_EQ(cell->hex.toStdString(), c.hex);
  }
}

TEST(ListingCells, PositionOfAByte) {
  std::unique_ptr<QTextDocument> document(Document(test::ListingOf(test::Counting(120))));
  const auto rawRow = [&](int block) { return document->findBlockByNumber(block).position(); };
  EXPECT_EQ(RawCellPosition(*document, 1), rawRow(5) + 5);
  EXPECT_EQ(RawCellPosition(*document, 50), rawRow(5) + 5 + 49 * 3);
  EXPECT_EQ(RawCellPosition(*document, 51), rawRow(12) + 5);
  EXPECT_EQ(RawCellPosition(*document, 120), rawRow(19) + 5 + 19 * 3);
  for (const int64_t missing : {int64_t{0}, int64_t{-1}, int64_t{121}, int64_t{150}, int64_t{151}, int64_t{1} << 40}) {
    EXPECT_EQ(RawCellPosition(*document, missing), -1) << missing;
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
    std::unique_ptr<QTextDocument> document(Document(c.notes + listing));
    const std::string notes = c.notes;
    const int raw = 5 + static_cast<int>(std::count(notes.begin(), notes.end(), '\n'));
    const int rawPosition = document->findBlockByNumber(raw).position() + 5;
    const int raw2Position = document->findBlockByNumber(raw + 7).position() + 5;

    EXPECT_EQ(ListingFirstByte(*document), c.first);
    ASSERT_TRUE(CellAt(*document, raw, 5).has_value());
    EXPECT_EQ(CellAt(*document, raw, 5)->byteNumber, c.first);
    EXPECT_EQ(CellAt(*document, raw, 5)->decimal.toStdString(), "0");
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
  std::unique_ptr<QTextDocument> document(Document(listing));
  EXPECT_FALSE(CellAt(*document, 5, 5).has_value());
  EXPECT_EQ(RawCellPosition(*document, 1), -1);
  ASSERT_TRUE(CellAt(*document, 12, 5).has_value());  // segment 2 is whole
  EXPECT_EQ(CellAt(*document, 12, 5)->byteNumber, 51);
  // Text without any RAW row is no listing.
  std::unique_ptr<QTextDocument> plain(Document("just\r\ntext\r\n"));
  EXPECT_FALSE(CellAt(*plain, 0, 0).has_value());
  EXPECT_EQ(RawCellPosition(*plain, 1), -1);
}

}  // namespace
}  // namespace ov
