// The Notepad on a live listing (octaview --bytes, File › Open Bytes): the
// tools work on it with the bytes read from the file, nothing is typed or
// saved over the file, and Save Listing As writes what octaview-list writes.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <QTest>

#include "document/live_listing.h"
#include "support/temp_dir.h"
#include "ui/notepad/notepad.h"
#include "ui/notepad/notepad_fixture.h"

namespace ov {
namespace {

using test::Finish;

// Copies the bytes one for one into a string, zero and high bytes included, so Write can put
// binary data on disk.
std::string Text(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

class NotepadLiveTest : public test::NotepadWindowTest {
 protected:
  // Opens the file as a live listing in the given encoding, then polls every 10 ms, up to 6000
  // times (about 60 s), until its lines are complete; a timeout fails the expectation but the
  // window is still returned.
  std::unique_ptr<NotepadWindow> OpenBytesWindow(const std::string& path,
                                                 ListingEncoding encoding = ListingEncoding::Utf8) {
    auto window = std::make_unique<NotepadWindow>(dir_ / "Octaview.INI", help_, shell_, dialogs_);
    window->OpenBytes(path, encoding);
    for (int i = 0; i < 6000 && !window->Shown().LinesComplete(); ++i) QTest::qWait(10);
    EXPECT_TRUE(window->Shown().LinesComplete());
    return window;
  }
  // The marked cells' text, top row first.
  static std::vector<std::string> Marked(const NotepadWindow& window) {
    // Each mark is read from the shown listing as mark.end - mark.begin bytes from its start, so a
    // cell's padding comes back with it.
    std::vector<std::string> marked;
    for (const auto& mark : window.Editor()->Marks()) {
      marked.push_back(window.Shown().Bytes(mark.begin, mark.end - mark.begin));
    }
    return marked;
  }
};

TEST_F(NotepadLiveTest, GoToByteFindBytesAndCompareWorkOnTheFilesBytes) {
  // High bytes make the UTF-8 rows longer than 3 bytes a cell.
  std::vector<uint8_t> bytes = test::Counting(120);
  // Bytes 60 and 61 (indexes 59 and 60) become E9 and 80; the rest keep Counting's values, where
  // byte n holds n - 1.
  bytes[59] = 0xE9;
  bytes[60] = 0x80;
  const std::string input = Write("input.bin", Text(bytes));
  const auto window = OpenBytesWindow(input);
  EXPECT_TRUE(window->ShowsBytes());
  EXPECT_EQ(window->windowTitle().toStdString(), "input.bin[*] - Octaview Notepad");

  // Byte numbers start at 1: byte 53 holds 52, hex 34, and its three marked cells are the
  // character '4', "52" and "34", each padded to three columns.
  ASSERT_TRUE(window->GoToByte(53));
  EXPECT_EQ(window->CellStatus().toStdString(), "Byte 53: decimal 52, hex 34");
  EXPECT_EQ(Marked(*window), (std::vector<std::string>{"4  ", "52 ", "34 "}));
  ASSERT_TRUE(window->GoToByte(61));
  EXPECT_EQ(window->CellStatus().toStdString(), "Byte 61: decimal 128, hex 80");
  // The RAW cell of 0x80 holds three UTF-8 bytes plus two spaces, so marks follow cells, not fixed
  // widths.
  EXPECT_EQ(Marked(*window), (std::vector<std::string>{"\xE2\x82\xAC  ", "128", "80 "}));
  // 121 is one past the 120 bytes held, so the move is refused and HeldBytes gives the range.
  EXPECT_FALSE(window->GoToByte(121));
  EXPECT_EQ(window->HeldBytes(), "This listing holds bytes 1 to 120.");

  ASSERT_TRUE(window->GoToByte(1));
  // Searching from byte 1, the only E9 80 pair starts at byte 60.
  ASSERT_TRUE(Finish(*window, [&] { window->FindBytes({0xE9, 0x80}, true); }));
  EXPECT_EQ(window->CellStatus().toStdString(), "Byte 60: decimal 233, hex E9");
  EXPECT_EQ(window->MatchStatus().toStdString(), "match 1 of 1");

  // Indexes 0 and 99 held 0 and 99; both become 7, giving differences at bytes 1 and 100.
  std::vector<uint8_t> other = bytes;
  other[0] = 7;
  other[99] = 7;
  const std::string otherPath = Write("other.bin", Text(other));
  ASSERT_TRUE(Finish(*window, [&] { window->CompareWith(otherPath); }));
  EXPECT_EQ(window->DifferenceStatus().toStdString(), "2 differences from other.bin");
  // From the match at byte 60: on to byte 100, then round to byte 1.
  ASSERT_TRUE(window->NextDifference());
  EXPECT_EQ(window->CellStatus().toStdString(), "Byte 100: decimal 99, hex 63");
  ASSERT_TRUE(window->NextDifference());
  EXPECT_EQ(window->CellStatus().toStdString(), "Byte 1: decimal 0, hex 0");
  EXPECT_TRUE(dialogs_.errors.empty()) << dialogs_.errors.front();
}

TEST_F(NotepadLiveTest, SaveListingAsWritesWhatOctaviewListWrites) {
  std::vector<uint8_t> bytes = test::Counting(256);
  // 512 bytes: every value from 0 to 255, twice over.
  bytes.insert(bytes.end(), bytes.begin(), bytes.end());
  const std::string input = Write("input.bin", Text(bytes));
  for (const ListingEncoding encoding : {ListingEncoding::Utf8, ListingEncoding::Windows1252}) {
    SCOPED_TRACE(std::string(ListingEncodingName(encoding)));
    const auto window = OpenBytesWindow(input, encoding);
    const std::string saved = dir_ / "saved.txt";
    ASSERT_TRUE(Finish(*window, [&] { window->SaveListingAs(saved); }));
    const std::string expected = dir_ / "expected.txt";
    // The reference comes from the OCTAVIEW_LIST program with the same encoding name; the paths
    // are single-quoted for the shell, and a non-zero exit fails the case.
    const std::string cmd = std::string(OCTAVIEW_LIST) + " --size all --encoding " +
                            std::string(ListingEncodingName(encoding)) + " '" + input + "' '" + expected + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    EXPECT_EQ(test::ReadFile(saved), test::ReadFile(expected));
  }
}

TEST_F(NotepadLiveTest, NothingIsTypedOrSavedOverTheFile) {
  const std::string input = Write("input.bin", Text(test::Counting(60)));
  const auto window = OpenBytesWindow(input);
  ASSERT_TRUE(window->GoToByte(2));
  // The live listing takes no typing, stays unmodified, and Save fails, so the file keeps its 60
  // bytes.
  EXPECT_FALSE(window->Editor()->InsertText(QStringLiteral("x")));
  EXPECT_FALSE(window->IsModified());
  EXPECT_FALSE(Finish(*window, [&] { window->Save(); }));
  EXPECT_EQ(test::ReadFile(input), Text(test::Counting(60)));
}

TEST_F(NotepadLiveTest, WhatCannotBeListedLeavesTheTextShown) {
  const std::string input = Write("input.bin", Text(test::Counting(60)));
  const auto window = OpenBytesWindow(input);
  const std::string fifo = dir_ / "fifo";
  // A FIFO and a file named "a\nb" both throw Exception; the listing already shown stays, still
  // reaching byte 60.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_THROW(window->OpenBytes(fifo), Exception);
  EXPECT_THROW(window->OpenBytes(Write("a\nb", "x")), Exception);
  EXPECT_TRUE(window->ShowsBytes());
  EXPECT_TRUE(window->GoToByte(60));
}

}  // namespace
}  // namespace ov
