// Typing over a listing's cells as over bytes: each row's keys, the three
// cells written anew together, what is refused, and undo a byte at a time.
// Every expected text is the printer's listing of the bytes as they should
// now be.
#include <gtest/gtest.h>

#include <QStatusBar>
#include <QTest>

#include <functional>
#include <string>
#include <vector>

#include "document/text_document.h"
#include "ui/notepad/document_cells.h"
#include "ui/notepad/notepad.h"
#include "ui/notepad/notepad_fixture.h"

namespace ov {
namespace {

// Builds the whole listing of `bytes` as the printer writes it: a header for a fixed path, with
// the byte count given both as a number and as its text, then every segment from 1 through
// SegmentCount(n). Each test compares the editor's entire document with this text, so an edit that
// touches any other byte or line shows up as a mismatch.
std::string ListingIn(const std::vector<uint8_t>& bytes, ListingEncoding encoding) {
  test::StringOutput out;
  const auto n = static_cast<int64_t>(bytes.size());
  WriteListingHeader(out, "/data/input.bin", n, std::to_string(n), encoding);
  for (int64_t k = 1; k <= SegmentCount(n); ++k) WriteSegment(out, bytes.data(), n, k, encoding);
  return out.Text();
}

class CellEditingTest : public test::NotepadWindowTest {
 protected:
  // The cursor on byte `byteNumber`'s cell in `row` (0 RAW, 1 ASC, 2 HEX),
  // `into` columns into it.
  static void Put(NotepadWindow& window, int64_t byteNumber, int row, int into = 0) {
    // Used by reference, so the place and cell found below describe the window's current text,
    // including any earlier edits.
    const TextDocument& document = window.Document();
    const auto place = FindListingPlace(document);
    ASSERT_TRUE(place);
    // CellOfByte gives the cell's line and first column; `into` is then added to that column. A
    // failed ASSERT here returns only from Put, and the calling test goes on.
    const auto cell = CellOfByte(*place, byteNumber, row);
    ASSERT_TRUE(cell);
    window.Editor()->SetCursorOffset(document.OffsetOfColumn(LineNumber(cell->line), Column(cell->column + into)));
  }
  static std::string Shown(const NotepadWindow& window) {
    // Covers every byte from offset 0 to Size, so header and ruler lines are compared as well as
    // the cells.
    return window.Document().Bytes(Offset(0), window.Document().Size());
  }
};

TEST_F(CellEditingTest, EachRowSetsItsByteAndTheOtherTwoCellsFollow) {
  const struct {
    const char* name;
    ListingEncoding encoding;
    int64_t byteNumber;
    int row;
    const char* typed;
    std::vector<std::pair<int, uint8_t>> set;  // {byte number, value}
    // Compared together with the ':' that follows it, so "Byte 5" cannot match a status that
    // begins "Byte 53".
    std::string cellAfter;                     // the byte under the cursor then
  } cases[] = {
      {"HEX, two digits", ListingEncoding::Utf8, 53, 2, "90", {{53, 0x90}}, "Byte 54"},
      {"HEX, one digit sets the high half", ListingEncoding::Utf8, 53, 2, "A", {{53, 0xA4}}, "Byte 53"},
      {"HEX, lower case, on over a segment's end", ListingEncoding::Utf8, 50, 2, "ff0d", {{50, 0xFF}, {51, 0x0D}},
       "Byte 52"},
      {"ASC, three digits", ListingEncoding::Utf8, 10, 1, "200", {{10, 200}}, "Byte 11"},
      {"ASC, a space ends a short value", ListingEncoding::Utf8, 10, 1, "7 8", {{10, 7}, {11, 8}}, "Byte 11"},
      {"ASC, 26 cannot take a third digit", ListingEncoding::Utf8, 10, 1, "269", {{10, 26}, {11, 9}}, "Byte 11"},
      {"RAW, characters", ListingEncoding::Utf8, 2, 0, "A\xC3\xA9\xE2\x82\xAC", {{2, 'A'}, {3, 0xE9}, {4, 0x80}},
       "Byte 5"},
      {"RAW in Windows-1252", ListingEncoding::Windows1252, 2, 0, "\xC3\xA9z", {{2, 0xE9}, {3, 'z'}}, "Byte 4"},
      {"HEX in Windows-1252", ListingEncoding::Windows1252, 120, 2, "E9", {{120, 0xE9}}, "Byte 120"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Byte 119 is not UTF-8 alone: a Windows-1252 listing reads as one.
    std::vector<uint8_t> before = test::Counting(120);
    // Byte numbers count from 1, so index 118 is byte 119.
    before[118] = 0xFF;
    const auto window = OpenWindow(Write("listing.txt", ListingIn(before, c.encoding)));
    // Checks that the listing was opened in the encoding the case was written in, since RAW cells
    // are read and typed through that encoding.
    ASSERT_EQ(window->Encoding(), c.encoding);
    Put(*window, c.byteNumber, c.row);
    EXPECT_TRUE(window->Editor()->InsertText(QString::fromUtf8(c.typed)));
    std::vector<uint8_t> after = before;
    // Applies each expected {byte number, value} pair at index number - 1 to get the bytes the
    // listing should now show.
    for (const auto& [number, value] : c.set) after[static_cast<std::size_t>(number - 1)] = value;
    EXPECT_EQ(Shown(*window), ListingIn(after, c.encoding));
    // Comparing the prefix through the colon checks which byte the cursor moved onto after the
    // typing.
    EXPECT_EQ(window->CellStatus().toStdString().substr(0, c.cellAfter.size() + 1), c.cellAfter + ":");
    EXPECT_TRUE(window->IsModified());
  }
}

TEST_F(CellEditingTest, WhatIsNoBytesValueIsRefusedAndChangesNothing) {
  const std::string listing = test::ListingOf(test::Counting(120));
  const auto window = OpenWindow(Write("listing.txt", listing));
  const auto place = FindListingPlace(window->Document());
  ASSERT_TRUE(place);
  const struct {
    const char* name;
    std::function<void()> put;
    const char* typed;
  } cases[] = {
      {"a letter on a HEX cell", [&] { Put(*window, 5, 2); }, "g"},
      {"a letter on an ASC cell", [&] { Put(*window, 5, 1); }, "x"},
      {"a control code on a RAW cell", [&] { Put(*window, 5, 0); }, "\t"},
      {"a character Windows-1252 lacks", [&] { Put(*window, 5, 0); }, "\xE2\x86\x92"},
      {"the header", [&] { window->Editor()->SetCursorOffset(Offset(40)); }, "x"},
      {"the notice", [&] { window->SetCursorOffset(window->Document().LineStart(LineNumber(1)).Get()); }, "x"},
      {"a ruler", [&] { window->GoToLine(place->firstRawLine - 1); }, "1"},
      {"the rule", [&] { window->GoToLine(place->firstRawLine); }, "-"},
      {"a label", [&] { window->GoToLine(place->firstRawLine + 2 + 1); }, "9"},
      {"the blank line between segments", [&] { window->GoToLine(place->firstRawLine + 4); }, "x"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.put();
    // Each refused insert must leave the text, the modified flag and the undo history as they
    // were, and must put an explanation in the status bar.
    EXPECT_FALSE(window->Editor()->InsertText(QString::fromUtf8(c.typed)));
    EXPECT_EQ(Shown(*window), listing);
    EXPECT_FALSE(window->IsModified());
    EXPECT_FALSE(window->statusBar()->currentMessage().isEmpty());
  }
  // 30 takes no third digit: the next goes to the next byte.
  Put(*window, 5, 1);
  // Byte 5 holds 4. "30" fills its ASC cell, and because a third digit would make 300, past 255,
  // the last "0" sets byte 6 to 0.
  EXPECT_TRUE(window->Editor()->InsertText(QStringLiteral("300")));
  std::vector<uint8_t> bytes = test::Counting(120);
  bytes[4] = 30;
  bytes[5] = 0;
  EXPECT_EQ(Shown(*window), test::ListingOf(bytes));
  // Delete removes no byte of a listing file; Backspace steps back a cell.
  Put(*window, 7, 2);
  // Delete must leave the document unchanged, even with the cursor on a cell.
  QTest::keyClick(window->Editor(), Qt::Key_Delete);
  EXPECT_EQ(Shown(*window), test::ListingOf(bytes));
  // Backspace moves the cursor from byte 7 back to byte 6's cell and changes no value.
  QTest::keyClick(window->Editor(), Qt::Key_Backspace);
  EXPECT_EQ(window->CellStatus().toStdString().substr(0, 7), "Byte 6:");
  EXPECT_EQ(Shown(*window), test::ListingOf(bytes));
}

TEST_F(CellEditingTest, UndoAndRedoGoAByteAtATime) {
  const std::vector<uint8_t> before = test::Counting(120);
  const auto window = OpenWindow(Write("listing.txt", test::ListingOf(before)));
  Put(*window, 1, 2);
  ASSERT_TRUE(window->Editor()->InsertText(QStringLiteral("90")));
  // "1" and "2" arrive as separate inserts, yet together they fill byte 2 with 0x12, so the next
  // Undo removes both digits in a single step.
  ASSERT_TRUE(window->Editor()->InsertText(QStringLiteral("1")));
  ASSERT_TRUE(window->Editor()->InsertText(QStringLiteral("2")));
  std::vector<uint8_t> one = before, both = before;
  one[0] = both[0] = 0x90;
  both[1] = 0x12;
  EXPECT_EQ(Shown(*window), test::ListingOf(both));
  window->Editor()->Undo();
  EXPECT_EQ(Shown(*window), test::ListingOf(one));
  window->Editor()->Undo();
  EXPECT_EQ(Shown(*window), test::ListingOf(before));
  // Undoing every edit brings back the text as opened, and the window then counts as unmodified
  // again.
  EXPECT_FALSE(window->IsModified());
  window->Editor()->Redo();
  EXPECT_EQ(Shown(*window), test::ListingOf(one));
  // After Redo the cursor sits on the byte that follows the one restored.
  EXPECT_EQ(window->CellStatus().toStdString().substr(0, 7), "Byte 2:");
  window->Editor()->Redo();
  EXPECT_EQ(Shown(*window), test::ListingOf(both));
}

TEST_F(CellEditingTest, ASelectionAndTextOffTheListingAreTypedAsText) {
  const std::string listing = test::ListingOf(test::Counting(60));
  const auto window = OpenWindow(Write("listing.txt", listing));
  window->Editor()->SetCursorOffset(window->Document().End());
  // The end of the document lies past the last segment, so the text is appended as it is typed.
  ASSERT_TRUE(window->Editor()->InsertText(QStringLiteral("note")));
  EXPECT_EQ(Shown(*window), listing + "note");
  // A selected cell is replaced as text, whatever the other rows say.
  const auto place = FindListingPlace(window->Document());
  const auto cell = CellOfByte(*place, 1, 2);
  const TextDocument& document = window->Document();
  // Selects one character inside byte 1's HEX cell. Typing over a selection replaces it as plain
  // text, so the row's text changes instead of a byte value being set.
  window->Editor()->Select(document.OffsetOfColumn(LineNumber(cell->line), Column(cell->column)),
                           document.OffsetOfColumn(LineNumber(cell->line), Column(cell->column + 1)));
  ASSERT_TRUE(window->Editor()->InsertText(QStringLiteral("77")));
  EXPECT_NE(Shown(*window).find("HEX| 77  1  2 "), std::string::npos);
}

}  // namespace
}  // namespace ov
