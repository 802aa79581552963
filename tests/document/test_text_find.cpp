// Find over a snapshot's bytes: forward and backward with Notepad's wrap,
// matches across the edges of the blocks it reads and of edited pieces,
// case folding in both encodings, a stop flag and progress.
#include <gtest/gtest.h>

#include <atomic>
#include <random>

#include "document/text_document.h"
#include "document/text_find.h"
#include "document/text_replace.h"
#include "document_fixture.h"

namespace ov {
namespace {

using namespace test;  // positions and reading helpers

class FindTest : public ::testing::Test {
 protected:
  TextDocument& Open(const std::string& bytes) {
    test::WriteFile(dir_ / "t.txt", bytes);
    document_ = std::make_unique<TextDocument>();
    document_->Open(dir_ / "t.txt");
    EXPECT_TRUE(document_->WaitForLines(nullptr));
    return *document_;
  }
  int64_t Find(const std::string& what, bool matchCase, int64_t from, bool backward = false) {
    FindOptions options;
    options.matchCase = matchCase;
    options.backward = backward;
    const FindResult r = FindText(*document_->Snapshot(), what, options, O(from));
    EXPECT_FALSE(r.stopped);
    if (r.found) {
      EXPECT_EQ(r.length, static_cast<int64_t>(what.size()));
    }
    return r.found ? r.at.Get() : -1;
  }

  test::TempDir dir_;
  std::unique_ptr<TextDocument> document_;
};

TEST_F(FindTest, ForwardAndBackwardWrapRound) {
  Open("Alpha beta ALPHA gamma alpha");
  const struct {
    const char* what;
    bool matchCase;
    int64_t from;
    bool backward;
    int64_t found;
  } cases[] = {
      {"alpha", true, 0, false, 23},
      {"alpha", false, 1, false, 11},
      {"alpha", false, 12, false, 23},
      {"alpha", false, 24, false, 0},  // round to the start
      {"Alpha", true, 1, false, 0},    // the match the search began inside
      {"delta", false, 5, false, -1},
      {"alpha", false, 23, true, 11},  // the last before `from`
      {"alpha", false, 11, true, 0},
      {"alpha", false, 0, true, 23},   // round to the end
      {"alpha", true, 5, true, 23},
      {"ALPHA", true, 28, true, 11},
      {"a", false, 28, true, 27},
      {"delta", false, 5, true, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Find(c.what, c.matchCase, c.from, c.backward), c.found)
        << c.what << " from " << c.from << (c.backward ? " backward" : " forward");
  }
}

// Matches that straddle the 1 MiB blocks Find reads, and the pieces edits
// made, against a plain search of the same bytes.
TEST_F(FindTest, MatchesAcrossBlockEdgesAndEditsAgreeWithAPlainSearch) {
  std::string text(int64_t{3} << 20, '.');
  const std::string pattern = "NeedleInText";
  for (const std::size_t at : {std::size_t{1} << 20, std::size_t{2} << 20}) {
    text.replace(at - 5, pattern.size(), pattern);  // across the edge
  }
  text.replace(100, pattern.size(), pattern);
  TextDocument& d = Open(text);
  // A match made of the file's bytes and typed ones.
  d.Insert(O(500000), "NeedleIn", O(0));
  d.Insert(O(500008 + 3000), "Text", O(0));
  d.Erase(O(500008), 3000, O(0));
  const std::string now = d.Bytes(O(0), d.Size());
  std::vector<int64_t> expected;
  for (std::size_t at = now.find(pattern); at != std::string::npos; at = now.find(pattern, at + 1)) {
    expected.push_back(static_cast<int64_t>(at));
  }
  ASSERT_EQ(expected.size(), 4u);
  // Each match from just before it, forward; and from just after it, backward.
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(Find(pattern, true, expected[i] - 1), expected[i]) << i;
    EXPECT_EQ(Find("needleintext", false, expected[i] + 1, true), expected[i]) << i;
  }
  EXPECT_EQ(Find(pattern, true, expected.back() + 1), expected.front());        // wrapped
  EXPECT_EQ(Find(pattern, true, expected.front(), true), expected.back());      // wrapped
}

TEST_F(FindTest, LettersMatchInEitherCaseInTheTextsEncoding) {
  const struct {
    std::string text;
    std::string pattern;
    int64_t found;
  } cases[] = {
      // UTF-8: ASCII, Latin-1, Greek with its final sigma, Cyrillic.
      {"x caf\xC3\xA9 y", "CAF\xC3\x89", 2},
      {"\xCF\x83\xCE\xBF\xCF\x86\xCE\xBF\xCF\x82!", "\xCE\xA3\xCE\x9F\xCE\xA6\xCE\x9F\xCE\xA3", 0},  // σοφος / ΣΟΦΟΣ
      {"..\xD0\xBC\xD0\xB8\xD1\x80", "\xD0\x9C\xD0\x98\xD0\xA0", 2},                                   // мир / МИР
      {"A\xC3\xA9", "\xC3\xA8", -1},  // é is not è
      {"Stra\xC3\x9F" "e", "STRASSE", -1},  // folding is letter for letter: ß is not SS
      // Windows-1252 (the file holds a byte that is not UTF-8): its letters.
      {"\xFF \x9Akoda \xE9t\xE9", "\x8AKODA", 2},  // škoda / ŠKODA
      {"\xFF \x9Akoda \xE9t\xE9", "\xC9T\xC9", 8},  // été / ÉTÉ
      {"\xFF \x9C\x9E", "\x8C\x8E", 2},             // œž / ŒŽ
  };
  for (const auto& c : cases) {
    Open(c.text);
    EXPECT_EQ(Find(c.pattern, false, 0), c.found) << testing::PrintToString(c.pattern);
    EXPECT_EQ(Find(c.pattern, true, 0), c.text.find(c.pattern) == std::string::npos
                                            ? -1
                                            : static_cast<int64_t>(c.text.find(c.pattern)));
  }
}

TEST_F(FindTest, AStopFlagEndsTheSearchAndProgressReachesTheTotal) {
  Open(std::string(int64_t{5} << 20, 'x'));
  const std::shared_ptr<const TextSnapshot> s = document_->Snapshot();
  std::atomic<bool> stop{false};
  int64_t last = 0, total = 0;
  int calls = 0;
  FindResult r = FindText(*s, "y", FindOptions(), O(0), &stop, [&](int64_t searched, int64_t all) {
    EXPECT_GE(searched, last);
    last = searched;
    total = all;
    ++calls;
  });
  EXPECT_FALSE(r.found);
  EXPECT_FALSE(r.stopped);
  EXPECT_EQ(total, s->Size());
  EXPECT_EQ(last, s->Size());
  EXPECT_GE(calls, 5);
  // Stopped after the second block.
  calls = 0;
  r = FindText(*s, "y", FindOptions(), O(0), &stop, [&](int64_t, int64_t) {
    if (++calls == 2) stop = true;
  });
  EXPECT_TRUE(r.stopped);
  EXPECT_FALSE(r.found);
  EXPECT_EQ(calls, 2);
}

// Replace All: every match, across an edit's pieces and in either case,
// replaced in one step that Undo takes back whole and Redo makes again;
// lines counted anew, a stray byte elsewhere kept as it is.
TEST_F(FindTest, ReplaceAllIsOneStepOverEveryPiece) {
  TextDocument& d = Open("one two One\n\xFF three ONE\n");
  d.Insert(O(4), "one ", O(4));  // "one one two One\n..."
  const std::string before = d.Bytes(O(0), d.Size());
  const struct {
    bool matchCase;
    std::string with;
    int64_t count;
    std::string after;
    int64_t lines;
  } cases[] = {
      {false, "1\n", 4, "1\n 1\n two 1\n\n\xFF three 1\n\n", 7},
      {true, "", 2, "  two One\n\xFF three ONE\n", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.with);
    const ReplacePlan plan = PlanReplaceAll(*d.Snapshot(), "one", c.with, c.matchCase);
    EXPECT_EQ(plan.count, c.count);
    EXPECT_EQ(plan.firstAt, 0);
    ASSERT_TRUE(d.Adopt(plan, O(0), O(0)));
    EXPECT_EQ(d.Bytes(O(0), d.Size()), c.after);
    EXPECT_EQ(d.LineCount(), c.lines);
    EXPECT_EQ(d.Bytes(d.LineStart(L(c.lines - 2)), 1), c.lines == 7 ? "\n" : "\xFF");
    // The plan was made on that text only.
    EXPECT_FALSE(d.Adopt(plan, O(0), O(0)));
    ASSERT_TRUE(d.Undo());
    EXPECT_EQ(d.Bytes(O(0), d.Size()), before);
    EXPECT_EQ(d.LineCount(), 3);
    ASSERT_TRUE(d.Redo());
    EXPECT_EQ(d.Bytes(O(0), d.Size()), c.after);
    ASSERT_TRUE(d.Undo());
  }
  // Nothing to replace: nothing adopted, nothing to undo added.
  const ReplacePlan none = PlanReplaceAll(*d.Snapshot(), "zebra", "z", false);
  EXPECT_EQ(none.count, 0);
  EXPECT_FALSE(d.Adopt(none, O(0), O(0)));
}

// Replacing one stretch is one step to undo, not an erase and an insert.
TEST_F(FindTest, ReplacingOneMatchIsOneStep) {
  TextDocument& d = Open("alpha beta\n");
  d.ReplaceText(O(6), 4, "gamma", O(10));
  EXPECT_EQ(d.Bytes(O(0), d.Size()), "alpha gamma\n");
  EXPECT_EQ(d.Undo(), O(10));
  EXPECT_EQ(d.Bytes(O(0), d.Size()), "alpha beta\n");
  EXPECT_FALSE(d.CanUndo());
  EXPECT_EQ(d.Redo(), O(11));
  EXPECT_EQ(d.Bytes(O(0), d.Size()), "alpha gamma\n");
}

}  // namespace
}  // namespace ov
