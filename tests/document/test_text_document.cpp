// The document on real files: lines (LF, CR LF, none at the end, an empty
// file, lines longer than the index's steps), edits and their undo at piece
// boundaries, a save that writes an unedited file byte for byte in either
// encoding, and a file changed on disk after it was opened.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "listing/utf8.h"
#include "platform/errors.h"
#include "document/text_document.h"
#include "support/print_positions.h"
#include "support/temp_dir.h"

namespace ov {
namespace {

Offset O(int64_t v) { return Offset(v); }
LineNumber L(int64_t v) { return LineNumber(v); }
Column C(int64_t v) { return Column(v); }

class TextDocumentTest : public ::testing::Test {
 protected:
  TextDocument& Open(const std::string& bytes, const std::string& name = "text.txt") {
    path_ = dir_ / name;
    test::WriteFile(path_, bytes);
    document_ = std::make_unique<TextDocument>();
    document_->Open(path_);
    EXPECT_TRUE(document_->WaitForLines(nullptr));
    return *document_;
  }
  static std::string Contents(const TextDocument& d) {
    std::string out;
    d.WriteContents([&](const char* p, std::size_t n) { out.append(p, n); });
    return out;
  }
  static std::vector<std::string> Lines(const TextDocument& d) {
    std::vector<std::string> lines;
    for (int64_t i = 0; i < d.LineCount(); ++i) {
      lines.push_back(d.Bytes(d.LineStart(L(i)), d.LineTextEnd(L(i)) - d.LineStart(L(i))));
    }
    return lines;
  }

  test::TempDir dir_;
  std::string path_;
  std::unique_ptr<TextDocument> document_;
};

TEST_F(TextDocumentTest, LinesEndAtLfWithTheCrBeforeItAndTheLastMayHaveNoEnd) {
  const struct {
    std::string bytes;
    std::vector<std::string> lines;
    bool crlf;
  } cases[] = {
      {"", {""}, false},
      {"one line", {"one line"}, false},
      {"a\nb", {"a", "b"}, false},
      {"a\nb\n", {"a", "b", ""}, false},
      {"a\r\nb\r\n", {"a", "b", ""}, true},
      {"\n\n", {"", "", ""}, false},
      {"a\r\r\nb", {"a\r", "b"}, true},  // a CR alone is a character
      {"a\rb\n", {"a\rb", ""}, false},
      {"x\ny\r\nz", {"x", "y", "z"}, false},  // the first line end decides Enter's
  };
  for (const auto& c : cases) {
    const TextDocument& d = Open(c.bytes);
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(Lines(d), c.lines);
    EXPECT_EQ(d.CrLf(), c.crlf);
    EXPECT_FALSE(d.IsModified());
    EXPECT_EQ(d.LineOf(d.End()), L(static_cast<int64_t>(c.lines.size()) - 1));
    EXPECT_EQ(Contents(d), c.bytes);
  }
}

// Lines far apart and a line longer than the index's steps (64 lines, 1 MiB).
TEST_F(TextDocumentTest, LongFilesAndLongLinesMapBothWays) {
  std::string bytes;
  std::vector<int64_t> starts;
  for (int i = 0; i < 1000; ++i) {
    starts.push_back(static_cast<int64_t>(bytes.size()));
    bytes += "line " + std::to_string(i) + (i == 500 ? std::string(3 << 20, 'x') : std::string()) + "\r\n";
  }
  starts.push_back(static_cast<int64_t>(bytes.size()));
  bytes += "last";
  const TextDocument& d = Open(bytes);
  ASSERT_EQ(d.LineCount(), 1001);
  for (const int64_t line : {0, 1, 63, 64, 65, 499, 500, 501, 502, 999, 1000}) {
    EXPECT_EQ(d.LineStart(L(line)), O(starts[static_cast<std::size_t>(line)])) << line;
    EXPECT_EQ(d.LineOf(O(starts[static_cast<std::size_t>(line)])), L(line)) << line;
    EXPECT_EQ(d.LineOf(d.LineTextEnd(L(line))), L(line)) << line;
  }
  EXPECT_EQ(d.LineTextEnd(L(500)) - d.LineStart(L(500)), 8 + (3 << 20));
  EXPECT_EQ(d.ColumnOf(d.LineTextEnd(L(500))), C(8 + (3 << 20)));
  EXPECT_EQ(d.LineOf(O(starts[500] + (2 << 20))), L(500));
  EXPECT_EQ(d.OffsetOfColumn(L(500), C(2 << 20)), O(starts[500] + (2 << 20)));
  EXPECT_EQ(d.LineTextEnd(L(1000)), d.End());
  EXPECT_EQ(d.WidestLine(), 8 + (3 << 20));
}

// The two encodings: UTF-8 when all of the file is (or nearly: see below),
// else Windows-1252 with one byte a character; invalid bytes far from the
// start decide too.
TEST_F(TextDocumentTest, EncodingAndColumnsFollowTheWholeFile) {
  const TextDocument& utf8 = Open("caf\xC3\xA9 \xE2\x82\xAC!\n");
  EXPECT_EQ(utf8.Encoding(), ListingEncoding::Utf8);
  EXPECT_EQ(utf8.ColumnOf(utf8.LineTextEnd(L(0))), C(7));
  EXPECT_EQ(utf8.OffsetOfColumn(L(0), C(4)), O(5));
  EXPECT_EQ(utf8.NextChar(O(3)), O(5));
  EXPECT_EQ(utf8.PreviousChar(O(9)), O(6));
  EXPECT_EQ(utf8.Characters(O(0), utf8.End(), 100), U"caf\u00E9 \u20AC!\n");

  std::string late(200000, 'a');
  late += "caf\xE9 \xE0 la";
  const TextDocument& w1252 = Open("\xC3\xA9" + late);
  EXPECT_EQ(w1252.Encoding(), ListingEncoding::Windows1252);
  EXPECT_EQ(w1252.ColumnOf(O(2)), C(2));
  EXPECT_EQ(w1252.Characters(O(0), O(2), 10), U"\u00C3\u00A9");
  EXPECT_EQ(Contents(w1252), "\xC3\xA9" + late);
}

// Whole files of either encoding, each byte shown as its character: the
// five bytes Windows-1252 leaves undefined as the C1 characters of the same
// number, a broken-off or overlong UTF-8 sequence as Windows-1252.
TEST_F(TextDocumentTest, ReadsUtf8ElseWindows1252) {
  const struct {
    std::string bytes;
    std::u32string text;
    ListingEncoding encoding;
  } cases[] = {
      {"plain ASCII", U"plain ASCII", ListingEncoding::Utf8},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", U"caf\u00E9 \u20AC \U0001F600", ListingEncoding::Utf8},
      {"\xEF\xBB\xBFx", U"\uFEFFx", ListingEncoding::Utf8},  // the mark stays, to be written back
      {"caf\xE9", U"caf\u00E9", ListingEncoding::Windows1252},
      {"\x80\x81\x8D\x8F\x90\x9D\x9F\xA0\xFF", U"\u20AC\u0081\u008D\u008F\u0090\u009D\u0178\u00A0\u00FF",
       ListingEncoding::Windows1252},
      {"\x93quoted\x94 \x96 dash", U"\u201Cquoted\u201D \u2013 dash", ListingEncoding::Windows1252},
      {"cut short \xC3", U"cut short \u00C3", ListingEncoding::Windows1252},
      {"\xC0\xAF", U"\u00C0\u00AF", ListingEncoding::Windows1252},           // an overlong form
      {"\xED\xA0\x80", U"\u00ED\u00A0\u20AC", ListingEncoding::Windows1252},  // a surrogate
  };
  for (const auto& c : cases) {
    const TextDocument& d = Open(c.bytes);
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    EXPECT_EQ(d.Encoding(), c.encoding);
    EXPECT_EQ(d.Characters(O(0), d.End(), 100), c.text);
    EXPECT_EQ(Contents(d), c.bytes);
  }
}

// A UTF-8 file with a few stray bytes reads as UTF-8: each byte that is no
// valid character shows as U+FFFD, one column and one step of the cursor,
// and is written back as it was, unedited or with edits elsewhere.
TEST_F(TextDocumentTest, StrayBytesInUtf8ShowAsReplacementMarksAndAreKept) {
  const struct {
    std::string bytes;
    std::u32string text;
    std::vector<int64_t> starts;  // each character's offset, then the end
  } cases[] = {
      {"caf\xC3\xA9 \xE9t\xC3\xA9", U"caf\u00E9 \uFFFDt\u00E9", {0, 1, 2, 3, 5, 6, 7, 8, 10}},
      {"\xC3\xA9\x80x", U"\u00E9\uFFFDx", {0, 2, 3, 4}},           // a stray continuation byte
      {"\xE2\x82\xAC\xE2\x82\xAC\xE2\x82!", U"\u20AC\u20AC\uFFFD\uFFFD!", {0, 3, 6, 7, 8, 9}},  // one cut short
      {"\xC3\xA9\xC3\xA9\xFF\xFE", U"\u00E9\u00E9\uFFFD\uFFFD", {0, 2, 4, 5, 6}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    TextDocument& d = Open(c.bytes);
    EXPECT_EQ(d.Encoding(), ListingEncoding::Utf8);
    EXPECT_EQ(d.Characters(O(0), d.End(), 100), c.text);
    EXPECT_EQ(d.WidestLine(), static_cast<int64_t>(c.text.size()));
    for (std::size_t k = 0; k < c.starts.size(); ++k) {
      const Offset at = O(c.starts[k]);
      EXPECT_EQ(d.ColumnOf(at), C(static_cast<int64_t>(k))) << k;
      EXPECT_EQ(d.OffsetOfColumn(L(0), C(static_cast<int64_t>(k))), at) << k;
      if (k + 1 < c.starts.size()) {
        EXPECT_EQ(d.NextChar(at), O(c.starts[k + 1])) << k;
      }
      if (k > 0) {
        EXPECT_EQ(d.PreviousChar(at), O(c.starts[k - 1])) << k;
      }
    }
    EXPECT_EQ(Contents(d), c.bytes);
    // Typing at the end and deleting the first character leave the stray
    // bytes as they were.
    d.Insert(d.End(), "\xC3\xBC", d.End());
    d.Erase(O(0), c.starts[1], O(0));
    EXPECT_EQ(Contents(d), c.bytes.substr(static_cast<std::size_t>(c.starts[1])) + "\xC3\xBC");
  }
}

// The user's choice of encoding wins over what the bytes suggest, either
// way, and the bytes stay as they are.
TEST_F(TextDocumentTest, AChosenEncodingReadsTheSameBytesOtherwise) {
  const std::string utf8 = "caf\xC3\xA9\n";
  const std::string w1252 = "caf\xE9\n";
  const struct {
    const std::string* bytes;
    ListingEncoding chosen;
    std::u32string text;
  } cases[] = {
      {&utf8, ListingEncoding::Windows1252, U"caf\u00C3\u00A9\n"},
      {&utf8, ListingEncoding::Utf8, U"caf\u00E9\n"},
      {&w1252, ListingEncoding::Utf8, U"caf\uFFFD\n"},
      {&w1252, ListingEncoding::Windows1252, U"caf\u00E9\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(*c.bytes));
    test::WriteFile(dir_ / "chosen.txt", *c.bytes);
    TextDocument d;
    d.Open(dir_ / "chosen.txt", c.chosen);
    ASSERT_TRUE(d.WaitForLines(nullptr));
    EXPECT_EQ(d.Encoding(), c.chosen);
    EXPECT_EQ(d.ChosenEncoding(), c.chosen);
    EXPECT_EQ(d.Characters(O(0), d.End(), 100), c.text);
    EXPECT_EQ(d.ColumnOf(d.LineTextEnd(L(0))), C(static_cast<int64_t>(c.text.size()) - 1));
    EXPECT_EQ(Contents(d), *c.bytes);
  }
  // Opened again without a choice, the bytes decide again.
  TextDocument d;
  d.Open(dir_ / "chosen.txt");
  EXPECT_EQ(d.ChosenEncoding(), std::nullopt);
}

// Character offsets over the whole text (what a screen reader counts in)
// agree with reading the text from its start: unedited, through the pass's
// checkpoints and inside a line longer than their step, with a stray byte,
// and across edits.
TEST_F(TextDocumentTest, CharacterOffsetsOverTheWholeTextMapBothWays) {
  std::string text;
  for (int i = 0; i < 20000; ++i) text += "line \xC3\xA9\xE2\x82\xAC " + std::to_string(i) + "\n";
  text += std::string(3 << 20, 'x') + "\xFF tail \xF0\x9F\x98\x80 end";
  // Where each character starts, read from the start.
  const auto starts = [](const std::string& bytes) {
    std::vector<int64_t> at;
    for (std::size_t i = 0; i < bytes.size();) {
      at.push_back(static_cast<int64_t>(i));
      const Utf8Char c = DecodeUtf8(bytes.data() + i, bytes.size() - i);
      i += c.length > 0 ? static_cast<std::size_t>(c.length) : 1;
    }
    return at;
  };
  TextDocument& d = Open(text);
  ASSERT_EQ(d.Encoding(), ListingEncoding::Utf8);
  const auto check = [&](const std::string& bytes) {
    const std::vector<int64_t> at = starts(bytes);
    const TextSnapshot& t = *d.Snapshot();
    EXPECT_EQ(t.CharsBefore(t.End()), static_cast<int64_t>(at.size()));
    EXPECT_EQ(t.OffsetOfChar(static_cast<int64_t>(at.size())), t.End());
    std::vector<std::size_t> picks = {0, 1, 5, 6, 7, at.size() - 1, at.size() - 6, at.size() - 12};
    for (std::size_t k = 0; k < at.size(); k += 49999) picks.push_back(k);
    for (const std::size_t k : picks) {
      EXPECT_EQ(t.CharsBefore(O(at[k])), static_cast<int64_t>(k)) << k;
      EXPECT_EQ(t.OffsetOfChar(static_cast<int64_t>(k)), O(at[k])) << k;
    }
  };
  check(text);
  d.Insert(O(1000), "\xC3\xBC", O(1000));
  text.insert(1000, "\xC3\xBC");
  d.Erase(O(300000), 5, O(300000));
  text.erase(300000, 5);
  d.Insert(d.End(), "\n\xE6\xBC\xA2", d.End());
  text += "\n\xE6\xBC\xA2";
  check(text);

  // Windows-1252: one byte, one character.
  const TextDocument& w = Open("caf\xE9 \xE0\n");
  EXPECT_EQ(w.Snapshot()->CharsBefore(O(4)), 4);
  EXPECT_EQ(w.Snapshot()->OffsetOfChar(6), O(6));
}

// Edits at the start, inside, at the end and across the pieces earlier
// edits made; each undone and redone to the same bytes.
TEST_F(TextDocumentTest, EditsUndoAndRedoAtPieceBoundaries) {
  TextDocument& d = Open("0123456789\nabcdefghij\n");
  std::vector<std::string> states{Contents(d)};
  const auto step = [&](auto edit) {
    edit();
    states.push_back(Contents(d));
  };
  step([&] { d.Insert(O(0), "<", O(0)); });
  step([&] { d.Insert(d.End(), ">", O(0)); });
  step([&] { d.Insert(O(6), "\r\nnew\r\n", O(0)); });  // inside the file's piece
  step([&] { d.Erase(O(4), 6, O(0)); });                // across the inserted piece's start
  step([&] { d.Erase(O(0), 2, O(0)); });
  step([&] { d.Insert(d.End() - 1, "\xE2\x82\xAC", O(0)); });
  EXPECT_EQ(states.back(), "12w\r\n56789\nabcdefghij\n\xE2\x82\xAC>");
  EXPECT_EQ(Lines(d), (std::vector<std::string>{"12w", "56789", "abcdefghij", "\xE2\x82\xAC>"}));
  EXPECT_TRUE(d.IsModified());
  for (std::size_t i = states.size() - 1; i > 0; --i) {
    ASSERT_TRUE(d.Undo());
    EXPECT_EQ(Contents(d), states[i - 1]) << i;
  }
  EXPECT_FALSE(d.CanUndo());
  EXPECT_EQ(d.Undo(), std::nullopt);
  EXPECT_FALSE(d.IsModified());
  for (std::size_t i = 1; i < states.size(); ++i) {
    ASSERT_TRUE(d.Redo());
    EXPECT_EQ(Contents(d), states[i]) << i;
    EXPECT_EQ(static_cast<int64_t>(Lines(d).size()), d.LineCount());
  }
  // Saved here: undoing leaves the saved text, redoing comes back to it.
  d.MarkSaved();
  EXPECT_FALSE(d.IsModified());
  d.Undo();
  EXPECT_TRUE(d.IsModified());
  d.Redo();
  EXPECT_FALSE(d.IsModified());
  // Typing one character after another is undone as one.
  d.Insert(O(0), "a", O(0));
  d.Insert(O(1), "b", O(1));
  d.Insert(O(2), "c", O(2));
  EXPECT_EQ(d.Bytes(O(0), 3), "abc");
  EXPECT_EQ(d.Undo(), O(0));
  EXPECT_EQ(Contents(d), states.back());
}

// What is left of the file after its start or end is cut is one piece of
// it, and still an edited text: its lines are counted anew.
TEST_F(TextDocumentTest, CuttingTheFilesStartOrEndLeavesItsLinesRight) {
  TextDocument& d = Open("line one\nline two\nthree");
  d.Erase(O(0), 9, O(0));
  EXPECT_EQ(Lines(d), (std::vector<std::string>{"line two", "three"}));
  EXPECT_EQ(d.LineOf(O(9)), L(1));
  d.Erase(O(8), 6, O(0));
  EXPECT_EQ(Lines(d), (std::vector<std::string>{"line two"}));
  EXPECT_EQ(d.LineCount(), 1);
}

TEST_F(TextDocumentTest, AnEmptyFileOpensUnmodifiedAndTakesText) {
  TextDocument& d = Open("");
  EXPECT_FALSE(d.IsModified());
  EXPECT_EQ(d.LineCount(), 1);
  d.Insert(O(0), "x\ny", O(0));
  EXPECT_EQ(Lines(d), (std::vector<std::string>{"x", "y"}));
  EXPECT_EQ(Contents(d), "x\ny");
  d.Undo();
  EXPECT_FALSE(d.IsModified());
  EXPECT_EQ(d.Size(), 0);
}

// A file replaced on disk (rename) is still read as opened; one changed in
// place is seen, and its bytes are not saved as if they were the old ones.
TEST_F(TextDocumentTest, AFileChangedOnDiskIsSeenAndNotSavedFrom) {
  TextDocument& d = Open("first\n");
  test::WriteFile(dir_ / "new.txt", "replaced\n");
  ASSERT_EQ(std::rename((dir_ / "new.txt").c_str(), path_.c_str()), 0);
  EXPECT_FALSE(d.OriginalChanged());
  EXPECT_EQ(Contents(d), "first\n");

  TextDocument& e = Open("second\n", "appended.txt");
  test::WriteFile(path_ + ".tmp", "");  // a moment passes for the times
  FILE* f = std::fopen(path_.c_str(), "ab");
  ASSERT_NE(f, nullptr);
  std::fputs("more\n", f);
  std::fclose(f);
  EXPECT_TRUE(e.OriginalChanged());
  e.Insert(O(0), "x", O(0));
  EXPECT_THROW(Contents(e), Exception);
}

}  // namespace
}  // namespace ov
