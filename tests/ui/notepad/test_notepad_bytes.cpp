// The Notepad's File › Save Bytes As, Write Bytes Into and Compare With, on
// listings edited as a user edits them (a cell selected and typed over).
// Every expected byte is written out by hand.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QTest>

#include "platform/fileio.h"
#include "support/print_positions.h"
#include "support/temp_dir.h"
#include "ui/notepad/document_cells.h"
#include "ui/notepad/text_view.h"
#include "ui/notepad/notepad.h"
#include "ui/notepad/notepad_fixture.h"
#include "document/text_document.h"

namespace ov {
namespace {

using test::Finish;

std::vector<uint8_t> Bytes(const std::string& text) { return std::vector<uint8_t>(text.begin(), text.end()); }

std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

// test::Counting(n) with some bytes set: {byte number, value}.
std::string CountingWith(int n, std::vector<std::pair<int, uint8_t>> changes) {
  std::vector<uint8_t> bytes = test::Counting(n);
  for (const auto& [number, value] : changes) bytes[static_cast<std::size_t>(number - 1)] = value;
  return Text(bytes);
}

// The Notepad's window fixture, with the bytes' own helpers.
class NotepadBytesTest : public test::NotepadWindowTest {
 protected:
  // Types `text` over the cell of byte `byteNumber` in `row` (0 RAW, 1 ASC, 2 HEX).
  static void Retype(NotepadWindow& window, int64_t byteNumber, int row, const char* text) {
    const TextDocument& document = window.Document();
    document.WaitForLines(nullptr);
    const auto place = FindListingPlace(document);
    ASSERT_TRUE(place);
    const auto cell = CellOfByte(*place, byteNumber, row);
    ASSERT_TRUE(cell);
    window.Editor()->Select(document.OffsetOfColumn(LineNumber(cell->line), Column(cell->column)),
                            document.OffsetOfColumn(LineNumber(cell->line), Column(cell->column + 3)));
    ASSERT_TRUE(window.Editor()->InsertText(QString::fromLatin1(text)));
  }
  // The text of the cells marked as differing, in order.
  static std::vector<std::string> MarkedDifferences(const NotepadWindow& window) {
    std::vector<std::string> marked;
    for (const auto& mark : window.Editor()->Marks()) {
      if (mark.background != NotepadWindow::DifferenceBackground()) continue;
      marked.push_back(window.Document().Bytes(mark.begin, mark.end - mark.begin));
    }
    return marked;
  }
};

TEST_F(NotepadBytesTest, SaveBytesAsWritesTheBytesAsTheTextStands) {
  const struct {
    const char* name;
    std::string input;
    int64_t byteNumber;
    const char* cells[3];  // typed over RAW, ASC, HEX
    std::string expected;
  } cases[] = {
      {"one segment", "abcdef", 3, {"X  ", "88 ", "58 "}, "abXdef"},
      // Byte 50 is segment 1's last cell, byte 51 segment 2's first.
      {"a segment's last cell", Text(test::Counting(120)), 50, {"Z  ", "90 ", "5A "}, CountingWith(120, {{50, 'Z'}})},
      {"a segment's first cell", Text(test::Counting(120)), 51, {"NUL", "0  ", "0  "}, CountingWith(120, {{51, 0}})},
      {"unedited", Text(test::Counting(120)), 0, {}, Text(test::Counting(120))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto window = OpenWindow(Write("listing.txt", test::ListingOf(Bytes(c.input))));
    if (c.byteNumber > 0) {
      for (int row = 0; row < 3; ++row) Retype(*window, c.byteNumber, row, c.cells[row]);
    }
    const std::string out = dir_ / "bytes.bin";
    std::remove(out.c_str());
    ASSERT_TRUE(Finish(*window, [&] { window->SaveBytesAs(out); }));
    EXPECT_EQ(test::ReadFile(out), c.expected);
    EXPECT_TRUE(dialogs_.errors.empty());
    EXPECT_TRUE(dialogs_.questions.empty());
    // The listing itself is not saved by it.
    EXPECT_EQ(window->IsModified(), c.byteNumber > 0);
  }
}

TEST_F(NotepadBytesTest, SaveBytesAsAsksBeforeReplacingAFile) {
  const auto window = OpenWindow(Write("listing.txt", test::ListingOf(Bytes("abc"))));
  const std::string out = Write("bytes.bin", "a longer file than three bytes");
  dialogs_.answer = mrNo;
  EXPECT_FALSE(Finish(*window, [&] { window->SaveBytesAs(out); }));
  EXPECT_EQ(test::ReadFile(out), "a longer file than three bytes");
  ASSERT_EQ(dialogs_.questions.size(), 1u);
  EXPECT_NE(dialogs_.questions[0].find("already exists"), std::string::npos) << dialogs_.questions[0];
  dialogs_.answer = mrYes;
  EXPECT_TRUE(Finish(*window, [&] { window->SaveBytesAs(out); }));
  EXPECT_EQ(test::ReadFile(out), "abc");
}

// The brief's case: byte 20 is ',' (decimal 44) and its HEX cell was typed
// over with 90.
TEST_F(NotepadBytesTest, ADisagreeingCellIsNamedAndWrittenOnlyWhenTheUserSays) {
  const auto window = OpenWindow(Write("listing.txt", test::ListingOf(Bytes("The quick brown fox, jumps"))));
  Retype(*window, 20, 2, "90 ");
  window->Editor()->SetCursorOffset(Offset(0));
  const std::string out = dir_ / "bytes.bin";

  dialogs_.answer = mrNo;
  EXPECT_FALSE(Finish(*window, [&] { window->SaveBytesAs(out); }));
  ASSERT_EQ(dialogs_.questions.size(), 1u);
  EXPECT_EQ(dialogs_.questions[0].substr(0, dialogs_.questions[0].find('\n')),
            "Byte 20: its cells disagree: RAW ',', ASC '44', HEX '90'.");
  EXPECT_FALSE(FileExists(out));
  // The cursor went to the cell at fault.
  EXPECT_EQ(window->CellStatus().toStdString(), "Byte 20: decimal 44, hex 90");
  EXPECT_TRUE(dialogs_.errors.empty());

  dialogs_.answer = mrYes;
  EXPECT_TRUE(Finish(*window, [&] { window->SaveBytesAs(out); }));
  EXPECT_EQ(test::ReadFile(out), "The quick brown fox\x90 jumps");
}

TEST_F(NotepadBytesTest, ADamagedListingNamesItsLineAndPutsTheCursorThere) {
  // Segment 2's ASC row (line 14) deleted: line 14 is now its HEX row.
  const auto window = OpenWindow(Write("listing.txt", test::ListingOf(test::Counting(60))));
  const TextDocument& document = window->Document();
  window->Editor()->Select(document.LineStart(LineNumber(13)), document.LineStart(LineNumber(14)));
  window->Editor()->DeleteSelection();
  window->Editor()->SetCursorOffset(Offset(0));
  const std::string out = dir_ / "bytes.bin";
  EXPECT_FALSE(Finish(*window, [&] { window->SaveBytesAs(out); }));
  ASSERT_EQ(dialogs_.errors.size(), 1u);
  EXPECT_EQ(dialogs_.errors[0].substr(0, 9), "Line 14: ") << dialogs_.errors[0];
  EXPECT_NE(dialogs_.errors[0].find("Nothing was written"), std::string::npos) << dialogs_.errors[0];
  EXPECT_EQ(window->Editor()->CursorLine(), LineNumber(13));
  EXPECT_FALSE(FileExists(out));
}

// A listing made with --skip 16 --size 8 (bytes 17 to 24), byte 20 typed
// over, written into a copy of the file through the File menu: only byte 20
// changes, the file keeps its length. In both encodings of the listing.
TEST_F(NotepadBytesTest, WriteBytesIntoPatchesTheFileAtTheListingsFirstByte) {
  std::string original(100, '\0');
  for (int i = 0; i < 100; ++i) original[static_cast<std::size_t>(i)] = static_cast<char>(i * 7 + 200);
  Write("input.bin", original);
  for (const char* encoding : {"utf-8", "windows-1252"}) {
    SCOPED_TRACE(encoding);
    const std::string list = "cd '" + dir_.Path() + "' && '" OCTAVIEW_LIST "' --skip 16 --size 8 --encoding " +
                             encoding + " input.bin listing.txt";
    ASSERT_EQ(std::system(list.c_str()), 0) << list;
    const std::string copy = Write("copy.bin", original);
    const auto window = OpenWindow(dir_ / "listing.txt");
    Retype(*window, 20, 0, "A  ");
    Retype(*window, 20, 1, "65 ");
    Retype(*window, 20, 2, "41 ");
    dialogs_.chosen = copy;
    EXPECT_TRUE(Finish(*window, [&] { window->findChild<QAction*>(QStringLiteral("mnuWriteBytesInto"))->trigger(); }));
    EXPECT_EQ(dialogs_.openTitles.back(), "Write Bytes Into");
    EXPECT_TRUE(dialogs_.errors.empty()) << dialogs_.errors.front();
    std::string expected = original;
    expected[19] = 'A';
    EXPECT_EQ(test::ReadFile(copy), expected);
  }
}

TEST_F(NotepadBytesTest, WritingOverTheListingItselfIsRefused) {
  const std::string listing = Write("listing.txt", test::ListingOf(Bytes("abc")));
  const auto window = OpenWindow(listing);
  dialogs_.answer = mrYes;
  EXPECT_FALSE(Finish(*window, [&] { window->SaveBytesAs(listing); }));
  EXPECT_FALSE(Finish(*window, [&] { window->WriteBytesInto(listing); }));
  EXPECT_EQ(dialogs_.errors.size(), 2u);
  EXPECT_EQ(test::ReadFile(listing), test::ListingOf(Bytes("abc")));
}

// The listing of Counting(120) (byte b holds b - 1) against other files;
// the marks are the differing cells' text in RAW, ASC and HEX, worked out
// by hand.
TEST_F(NotepadBytesTest, CompareWithMarksTheDifferingCellsAndF8WalksThem) {
  const std::vector<std::string> firstAndLastCells = {"NUL", "0  ", "0  ", "1  ", "49 ", "31 ", "2  ", "50 ", "32 "};
  const std::string changed = CountingWith(120, {{1, 9}, {50, 9}, {51, 9}});
  const struct {
    const char* name;
    std::string other;
    bool otherAsListing;
    const char* found;
    std::vector<std::string> marked;  // with the listing's top on screen
    std::vector<std::string> walk;    // F8 three times, then Shift+F8 twice
  } cases[] = {
      {"a segment's first and last cells", changed, false, "3 differences from other.bin", firstAndLastCells,
       {"1 of 3 differences, byte 1", "2 of 3 differences, byte 50", "3 of 3 differences, byte 51",
        "2 of 3 differences, byte 50", "1 of 3 differences, byte 1"}},
      {"the same, told a listing by its header", "", true, "3 differences from other.bin",
       firstAndLastCells,
       {"1 of 3 differences, byte 1", "2 of 3 differences, byte 50", "3 of 3 differences, byte 51",
        "2 of 3 differences, byte 50", "1 of 3 differences, byte 1"}},
      // Bytes 101 to 120 are past the other's end.
      {"a shorter file", Text(test::Counting(100)), false, "20 differences from other.bin",
       {"d  ", "100", "64 ", "e  ", "101", "65 "},
       {"1 of 20 differences, byte 101", "2 of 20 differences, byte 102", "3 of 20 differences, byte 103",
        "2 of 20 differences, byte 102", "1 of 20 differences, byte 101"}},
      {"a longer file", CountingWith(130, {{120, 0}}), false,
       "1 difference from other.bin; other.bin holds 10 bytes more past the listing's last", {"w  ", "119", "77 "},
       {"1 of 1 differences, byte 120", "1 of 1 differences, byte 120", "1 of 1 differences, byte 120",
        "1 of 1 differences, byte 120", "1 of 1 differences, byte 120"}},
      {"the same bytes", Text(test::Counting(120)), false, "No differences from other.bin", {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string other =
        Write("other.bin", c.otherAsListing ? test::ListingOf(Bytes(changed)) : c.other);
    const auto window = OpenWindow(Write("listing.txt", test::ListingOf(test::Counting(120))));
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->activateWindow();
    window->Editor()->setFocus();
    ASSERT_TRUE(Finish(*window, [&] { window->CompareWith(other); }));
    EXPECT_TRUE(dialogs_.errors.empty()) << dialogs_.errors.front();
    EXPECT_EQ(window->DifferenceStatus().toStdString(), c.found);
    std::vector<std::string> marked = MarkedDifferences(*window);
    if (marked.size() > c.marked.size()) marked.resize(c.marked.size());
    EXPECT_EQ(marked, c.marked);

    std::vector<std::string> walk;
    for (int i = 0; i < 5; ++i) {
      QTest::keyClick(window->Editor(), Qt::Key_F8, i < 3 ? Qt::NoModifier : Qt::ShiftModifier);
      if (c.walk.empty()) continue;
      walk.push_back(window->DifferenceStatus().toStdString());
      // On the difference's RAW cell, its byte in the cell status.
      const std::string byte = walk.back().substr(walk.back().rfind(' ') + 1);
      EXPECT_EQ(window->CellStatus().toStdString().substr(0, 6 + byte.size()), "Byte " + byte + ":");
    }
    EXPECT_EQ(walk, c.walk);
    // Saving the listing keeps the marks: its bytes are where they were.
    ASSERT_TRUE(Finish(*window, [&] { window->Save(); }));
    // Shown once the lines of the file read afresh are known.
    for (int i = 0; i < 500 && MarkedDifferences(*window).size() < c.marked.size(); ++i) QTest::qWait(10);
    marked = MarkedDifferences(*window);
    if (marked.size() > c.marked.size()) marked.resize(c.marked.size());
    EXPECT_EQ(marked, c.marked);
    if (c.walk.empty()) {
      EXPECT_EQ(dialogs_.messages.size(), 5u);  // "There is no difference to go to."
    }
    dialogs_.messages.clear();
  }
}

}  // namespace
}  // namespace ov
