// The Notepad's tools on their own, without Qt or a window: the walk
// through a comparison's differences, what a comparison says it found, the
// reload policy, the byte search with its count, the marks merged for the
// view, the listing's place found once per version of the text, and each
// long job stopping when asked.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "document/text_document.h"
#include "listing/byte_search.h"
#include "listing/listing.h"
#include "platform/fileio.h"
#include "support/string_output.h"
#include "support/temp_dir.h"
#include "ui/notepad/differences.h"
#include "ui/notepad/document_cells.h"
#include "ui/notepad/find.h"
#include "ui/notepad/marks.h"
#include "ui/notepad/place_cache.h"
#include "ui/notepad/reload_policy.h"
#include "ui/notepad/task_control.h"
#include "ui/notepad/write_bytes.h"

namespace ov {
namespace {

std::string ListingOf(const std::vector<uint8_t>& bytes) {
  test::StringOutput out;
  const auto n = static_cast<int64_t>(bytes.size());
  WriteListingHeader(out, "/data/input.bin", n, std::to_string(n));
  for (int64_t k = 1; k <= SegmentCount(n); ++k) WriteSegment(out, bytes.data(), n, k);
  return out.Text();
}

std::vector<uint8_t> Counting(int n) {
  std::vector<uint8_t> bytes;
  for (int i = 0; i < n; ++i) bytes.push_back(static_cast<uint8_t>(i));
  return bytes;
}

TEST(DifferenceWalkTest, F8AndShiftF8GoFromTheCursorsByteOrTheLastShownAndGoRound) {
  struct Case {
    std::optional<int64_t> cursor;  // the cursor's byte; none: off the cells
    std::optional<std::size_t> shown;  // a difference shown before
    std::size_t next;
    std::size_t previous;
  };
  // Differences at bytes 5, 9 and 20.
  const Case cases[] = {
      {1, std::nullopt, 0, 2},   // before the first: next is the first, previous goes round
      {5, std::nullopt, 1, 2},   // on a difference: the ones beside it
      {7, std::nullopt, 1, 0},   // between two
      {20, std::nullopt, 0, 1},  // on the last: next goes round
      {30, std::nullopt, 0, 2},  // past the last
      {std::nullopt, std::nullopt, 0, 2},
      {std::nullopt, 1, 2, 0},  // off the cells: from the one shown
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cursor ? *c.cursor : -1);
    DifferenceWalk walk;
    walk.Set({5, 9, 20}, 3, "3 differences from b.bin");
    if (c.shown) walk.Shown(*c.shown);
    EXPECT_EQ(walk.Next(c.cursor), c.next);
    EXPECT_EQ(walk.Previous(c.cursor), c.previous);
  }
  DifferenceWalk walk;
  EXPECT_FALSE(walk.Next(1));
  EXPECT_FALSE(walk.Previous(std::nullopt));
  walk.Set({5, 9, 20}, 7, "found");
  EXPECT_EQ(walk.Status(), "found");
  walk.Shown(1);
  EXPECT_EQ(walk.Status(), "2 of 7 differences, byte 9");
  walk.Clear();
  EXPECT_TRUE(walk.Empty());
  EXPECT_EQ(walk.Status(), "");
}

TEST(DifferenceWalkTest, TheFindingSaysHowManyHowManyMarkedAndWhatTheOtherHoldsBeyond) {
  EXPECT_EQ(FoundText("b.bin", 0, 0, 0), "No differences from b.bin");
  EXPECT_EQ(FoundText("b.bin", 1, 1, 0), "1 difference from b.bin");
  EXPECT_EQ(FoundText("b.bin", 12, 10, 0), "12 differences from b.bin, the first 10 marked");
  EXPECT_EQ(FoundText("b.bin", 2, 2, 5), "2 differences from b.bin; b.bin holds 5 bytes more past the listing's last");
}

TEST(ReloadPolicyTest, AFileWrittenToWithoutPauseIsReadAtMostOnceASecondAndNotWhileLinesAreFound) {
  ReloadPolicy policy;
  // Never read, lines known: at once.
  auto step = policy.Changed(true, -1);
  EXPECT_TRUE(step.now);
  EXPECT_FALSE(policy.Waiting());
  policy.Read();
  // 300 ms after the last reading: the timer, for the rest of the second.
  step = policy.Changed(true, 300);
  EXPECT_FALSE(step.now);
  EXPECT_EQ(step.timerMs, 700);
  EXPECT_TRUE(policy.Waiting());
  // Lines still being found: no timer until they are.
  policy.Read();
  step = policy.Changed(false, 5000);
  EXPECT_FALSE(step.now);
  EXPECT_EQ(step.timerMs, -1);
  EXPECT_TRUE(policy.Waiting());
  EXPECT_EQ(policy.LinesFound(5000).timerMs, 0);
  EXPECT_EQ(policy.LinesFound(400).timerMs, 600);
  // Nothing waiting: the end of the lines starts nothing.
  policy.GiveUp();
  EXPECT_EQ(policy.LinesFound(5000).timerMs, -1);
  // A second past the last reading: at once.
  EXPECT_TRUE(policy.Changed(true, 1000).now);
}

TEST(ByteFindTest, FindsForwardAndBackRoundTheEndsAndCountsTheMatchesBefore) {
  // "ab" at 2, 10, 11 (overlapping "aba"? no: "ab" at 10 and "ab" at 12).
  std::vector<uint8_t> bytes(20, 'x');
  for (int at : {2, 10, 12}) {
    bytes[static_cast<std::size_t>(at)] = 'a';
    bytes[static_cast<std::size_t>(at) + 1] = 'b';
  }
  const MemoryByteSource source(bytes);
  struct Case {
    std::optional<int64_t> cursor;
    bool forward;
    int64_t at;
    int64_t before;
  };
  const Case cases[] = {
      {std::nullopt, true, 2, 0}, {2, true, 10, 1}, {12, true, 2, 0},  // round the end
      {std::nullopt, false, 12, 2}, {10, false, 2, 0}, {2, false, 12, 2},  // round the start
      {0, true, 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.cursor ? *c.cursor : -1) << (c.forward ? " forward" : " back"));
    TaskControl control;
    const ByteMatch match = FindBytes(source, {{'a', 'b'}, c.forward, c.cursor, true}, control);
    EXPECT_EQ(match.at, c.at);
    EXPECT_EQ(match.count, 3);
    EXPECT_EQ(match.before, c.before);
  }
  TaskControl control;
  EXPECT_EQ(FindBytes(source, {{'q'}, true, std::nullopt, true}, control).at, -1);
  control.Stop();
  EXPECT_THROW(FindBytes(source, {{'a', 'b'}, true, std::nullopt, true}, control), TaskStopped);

  ByteSearch search;
  search.Begin({'a', 'b'});
  search.Found({10, 3, 1}, 17);
  EXPECT_EQ(search.Status(), "match 2 of 3");
  EXPECT_EQ(search.At(), 10);
  EXPECT_TRUE(search.CountKnown());
  search.Begin({'a', 'b'});
  EXPECT_TRUE(search.CountKnown());
  search.Begin({'a'});
  EXPECT_FALSE(search.CountKnown());
  search.Found({4, -1, 0}, 17);
  EXPECT_EQ(search.Status(), "Match at byte 21");
  search.Forget();
  EXPECT_EQ(search.At(), -1);
  EXPECT_EQ(search.Status(), "");
}

class ToolsOnADocumentTest : public ::testing::Test {
 protected:
  void OpenListing(const std::vector<uint8_t>& bytes) {
    test::WriteFile(dir_ / "listing.txt", ListingOf(bytes));
    document_.Open(dir_ / "listing.txt");
    EXPECT_TRUE(document_.WaitForLines(nullptr));
  }
  // The text as the jobs read it.
  const TextSnapshot& Text() {
    snapshot_ = document_.Snapshot();
    return *snapshot_;
  }
  test::TempDir dir_;
  TextDocument document_;
  std::shared_ptr<const TextSnapshot> snapshot_;
};

TEST_F(ToolsOnADocumentTest, MarksAreDifferencesThenTheMatchThenTheCursorsCellEachInThreeRows) {
  OpenListing(Counting(120));
  const auto place = FindListingPlace(document_);
  ASSERT_TRUE(place);
  const std::vector<int64_t> differences = {3, 90};
  MarkSources sources;
  sources.cursorCell = CellAt(document_, *place, place->firstRawLine, kRowLabelWidth);  // byte 1
  ASSERT_TRUE(sources.cursorCell);
  sources.differences = &differences;
  sources.topLine = 0;
  sources.visibleLines = 10;
  sources.matchAt = 1;  // bytes 2 and 3
  sources.matchLength = 2;
  const std::vector<CellMark> marks = MergeMarks(document_, place, sources);
  std::vector<std::pair<MarkKind, std::string>> seen;
  for (const CellMark& mark : marks) {
    seen.emplace_back(mark.kind, document_.Bytes(Offset(mark.begin), mark.end - mark.begin));
  }
  // Byte 90 is in segment 2, on and near the screen too (a screen's worth to spare).
  const std::vector<std::pair<MarkKind, std::string>> expected = {
      {MarkKind::kDifference, "STX"}, {MarkKind::kDifference, "2  "},  {MarkKind::kDifference, "2  "},
      {MarkKind::kDifference, "Y  "},     {MarkKind::kDifference, "89 "},  {MarkKind::kDifference, "59 "},
      {MarkKind::kMatch, "SOH"},      {MarkKind::kMatch, "1  "},       {MarkKind::kMatch, "1  "},
      {MarkKind::kMatch, "STX"},      {MarkKind::kMatch, "2  "},       {MarkKind::kMatch, "2  "},
      {MarkKind::kCursorCell, "NUL"}, {MarkKind::kCursorCell, "0  "},  {MarkKind::kCursorCell, "0  "},
  };
  ASSERT_EQ(seen.size(), expected.size());
  for (std::size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].first, expected[i].first) << i;
    EXPECT_EQ(seen[i].second, expected[i].second) << i;
  }
  // No listing: the cursor's cell alone, and here none.
  EXPECT_TRUE(MergeMarks(document_, std::nullopt, MarkSources{}).empty());
}

TEST_F(ToolsOnADocumentTest, ThePlaceIsLookedForOncePerVersionOfTheText) {
  OpenListing(Counting(40));
  PlaceCache cache;
  const auto first = cache.Of(document_);
  for (int i = 0; i < 100; ++i) EXPECT_EQ(cache.Of(document_).has_value(), first.has_value());
  EXPECT_EQ(cache.Lookups(), 1);
  ASSERT_TRUE(first);
  // An edit above the first RAW row moves it one line down.
  document_.Insert(Offset(0), "a note\n", Offset(0));
  const auto moved = cache.Of(document_);
  EXPECT_EQ(cache.Lookups(), 2);
  ASSERT_TRUE(moved);
  EXPECT_EQ(moved->firstRawLine, first->firstRawLine + 1);
}

TEST_F(ToolsOnADocumentTest, EachLongJobStopsWhenAskedAndWritesNothing) {
  OpenListing(Counting(3000));
  test::WriteFile(dir_ / "other.bin", std::string(3000, 'x'));
  TaskControl stopped;
  stopped.Stop();
  bool otherFailed = false;
  EXPECT_THROW(Compare(Text(), dir_ / "other.bin", 10, stopped, otherFailed), TaskStopped);
  EXPECT_THROW(SearchText(Text(), "not there", true, 0, stopped), TaskStopped);
  EXPECT_THROW(WriteBytes(Text(), dir_ / "out.bin", BytesPlacement::kReplace, false, stopped), TaskStopped);
  EXPECT_FALSE(FileExists(dir_ / "out.bin"));

  // Run to their ends, the same jobs give their answers.
  TaskControl control;
  const Comparison found = Compare(Text(), dir_ / "other.bin", 10, control, otherFailed);
  // Byte k holds (k - 1) mod 256: 'x' (120) at bytes 121, 377, ... 2937.
  EXPECT_EQ(found.differing, 3000 - 12);
  EXPECT_EQ(found.differences.size(), 10u);
  EXPECT_EQ(found.differences.front(), 1);
  EXPECT_EQ(control.Permille(), 1000);
  const WrittenBytes written = WriteBytes(Text(), dir_ / "out.bin", BytesPlacement::kReplace, false, control);
  EXPECT_EQ(written.count, 3000);
  const std::vector<uint8_t> bytes = Counting(3000);
  EXPECT_EQ(test::ReadFile(dir_ / "out.bin"), std::string(bytes.begin(), bytes.end()));
  // Writing has begun: no Stop ends it now.
  EXPECT_FALSE(control.Stoppable());
  EXPECT_EQ(SearchText(Text(), "RAW|", true, 0, control),
            document_.LineStart(LineNumber(FindListingPlace(document_)->firstRawLine)).Get());
}

TEST_F(ToolsOnADocumentTest, FindTextLooksOnThenWrapsRound) {
  test::WriteFile(dir_ / "text.txt", "Alpha beta ALPHA gamma alpha");
  document_.Open(dir_ / "text.txt");
  ASSERT_TRUE(document_.WaitForLines(nullptr));
  const auto find = [&](const std::string& what, bool matchCase, int64_t from) {
    TaskControl control;
    return SearchText(Text(), what, matchCase, from, control);
  };
  EXPECT_EQ(find("alpha", true, 0), 23);
  EXPECT_EQ(find("alpha", false, 1), 11);
  EXPECT_EQ(find("alpha", false, 12), 23);
  EXPECT_EQ(find("alpha", false, 24), 0);  // round to the start
  EXPECT_EQ(find("Alpha", true, 1), 0);    // the match the search began inside
  EXPECT_EQ(find("delta", false, 5), -1);
}

}  // namespace
}  // namespace ov
