// Random edits checked against a std::string; snapshots read on other
// threads while the document is edited, re-opened and destroyed.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <random>
#include <thread>

#include <cstdio>
#include <unistd.h>

#include "document/text_document.h"
#include "document_fixture.h"
#include "platform/errors.h"

namespace ov {
namespace {

using namespace test;  // positions and reading helpers

// Every line's start, text end and way back, from the text alone.
void ExpectLinesOf(const TextSource& t, const std::string& model) {
  const std::vector<std::string> lines = ExpectedLines(model);
  ASSERT_EQ(t.LineCount(), static_cast<int64_t>(lines.size()));
  std::size_t start = 0;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const auto line = L(static_cast<int64_t>(i));
    ASSERT_EQ(t.LineStart(line), O(static_cast<int64_t>(start))) << "line " << i;
    ASSERT_EQ(t.LineTextEnd(line) - t.LineStart(line), static_cast<int64_t>(lines[i].size())) << "line " << i;
    ASSERT_EQ(t.LineOf(O(static_cast<int64_t>(start))), line);
    start = model.find('\n', start);
    if (start == std::string::npos) break;
    ASSERT_EQ(t.LineOf(O(static_cast<int64_t>(start))), line);
    ++start;
  }
}

std::string RandomBytes(std::mt19937_64& random) {
  static const char* const kParts[] = {"a", "bc", "\n", "\r\n", "\xC3\xA9", "\xE2\x82\xAC", "xyz", " ", "\t"};
  std::string out;
  const int parts = 1 + static_cast<int>(random() % 6);
  for (int i = 0; i < parts; ++i) out += kParts[random() % (sizeof kParts / sizeof *kParts)];
  // Kept from merging with the edit before: a merged step would undo as one.
  if (out.size() <= 4 && out.find('\n') == std::string::npos) out += "\n";
  return out;
}

// Inserts, erases, undos and redos at random places, each checked against
// the same edits on a std::string: bytes, lines, and the bytes of a
// snapshot taken before the edit, which must not move.
TEST(DocumentEdits, RandomEditsUndoAndRedoAgreeWithAString) {
  // A new seed each run; OCTAVIEW_TEST_SEED repeats one.
  const char* given = std::getenv("OCTAVIEW_TEST_SEED");
  const uint64_t seed = given ? std::strtoull(given, nullptr, 10)
                              : std::random_device()() ^
                                    static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  std::cout << "seed " << seed << " (OCTAVIEW_TEST_SEED=" << seed << " repeats this run)\n";
  SCOPED_TRACE("seed " + std::to_string(seed));
  std::mt19937_64 random(seed);
  test::TempDir dir;
  for (int round = 0; round < 20; ++round) {
    std::string model;
    for (int i = 0, n = static_cast<int>(random() % 300); i < n; ++i) model += RandomBytes(random);
    // Long lines now and then, past the column marks' steps.
    if (round % 5 == 4) model.insert(model.size() / 2, std::string(200000, 'L'));
    test::WriteFile(dir / "t.txt", model);
    TextDocument d;
    d.Open(dir / "t.txt");
    ASSERT_TRUE(d.WaitForLines(nullptr));
    std::vector<std::string> undo{model};  // states to go back to
    std::vector<std::string> redo;
    for (int step = 0; step < 60; ++step) {
      const auto before = d.Snapshot();
      const std::string was = model;
      const int what = static_cast<int>(random() % 8);
      const auto size = static_cast<int64_t>(model.size());
      if (what < 3) {
        const int64_t at = size ? static_cast<int64_t>(random() % static_cast<uint64_t>(size + 1)) : 0;
        const std::string bytes = RandomBytes(random);
        d.Insert(O(at), bytes, O(at));
        model.insert(static_cast<std::size_t>(at), bytes);
      } else if (what < 5 && size > 0) {
        const int64_t at = static_cast<int64_t>(random() % static_cast<uint64_t>(size));
        const int64_t n = 1 + static_cast<int64_t>(random() % 20);
        d.Erase(O(at), n, O(at));
        model.erase(static_cast<std::size_t>(at), static_cast<std::size_t>(n));
      } else if (what < 7) {
        const bool did = d.Undo().has_value();
        ASSERT_EQ(did, undo.size() > 1);
        if (did) {
          redo.push_back(model);
          undo.pop_back();
          model = undo.back();
        }
        ASSERT_EQ(AllBytes(d), model);
        continue;
      } else {
        const bool did = d.Redo().has_value();
        ASSERT_EQ(did, !redo.empty());
        if (did) {
          model = redo.back();
          redo.pop_back();
          undo.push_back(model);
        }
        ASSERT_EQ(AllBytes(d), model);
        continue;
      }
      if (model != was) {
        undo.push_back(model);
        redo.clear();
      }
      ASSERT_EQ(AllBytes(d), model) << "step " << step;
      ASSERT_EQ(AllBytes(*before), was) << "a snapshot moved, step " << step;
      ASSERT_EQ(d.CanUndo(), undo.size() > 1);
      ASSERT_EQ(d.CanRedo(), !redo.empty());
      if (step % 10 == 0) ExpectLinesOf(d, model);
    }
    ExpectLinesOf(d, model);
    ASSERT_EQ(test::Contents(*d.Snapshot()), model);
  }
}

// The widest line is the widest that is there: typing does not widen the
// range, and a line made shorter narrows it.
TEST(DocumentEdits, TheWidestLineFollowsTheText) {
  test::TempDir dir;
  test::WriteFile(dir / "t.txt", "12345\n1234567890\nabc");
  TextDocument d;
  d.Open(dir / "t.txt");
  ASSERT_TRUE(d.WaitForLines(nullptr));
  EXPECT_EQ(d.WidestLine(), 10);
  for (int i = 0; i < 50; ++i) d.Insert(O(0), "x\n", O(0));  // many short lines typed
  EXPECT_EQ(d.WidestLine(), 10);
  d.Erase(d.LineStart(L(51)), 6, O(0));  // "1234567890" -> "7890"
  EXPECT_EQ(d.WidestLine(), 5);
  d.Insert(d.End(), "\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC", O(0));
  EXPECT_EQ(d.WidestLine(), 9);  // "abc" and six characters of three bytes
}

// A snapshot keeps reading what it was made from: after edits, a re-open
// of another file and the document's end, on another thread while the
// document changes.
TEST(DocumentSnapshots, ASnapshotOutlivesEditsAReopenAndItsDocument) {
  test::TempDir dir;
  std::string first;
  for (int i = 0; i < 20000; ++i) first += "line " + std::to_string(i) + "\n";
  test::WriteFile(dir / "first.txt", first);
  test::WriteFile(dir / "second.txt", "another file\n");
  auto d = std::make_unique<TextDocument>();
  d->Open(dir / "first.txt");
  const std::shared_ptr<const TextSnapshot> opened = d->Snapshot();

  std::atomic<bool> done{false};
  std::atomic<int> reads{0};
  std::string failure;
  std::thread reader([&] {
    // Reads while the window's thread edits and re-opens: lines, columns and
    // bytes all over the file.
    std::mt19937_64 random(7);
    while (!done || reads < 50) {
      const int64_t line = static_cast<int64_t>(random() % 20000);
      const Offset start = opened->LineStart(L(line));
      const std::string text = opened->Bytes(start, opened->LineTextEnd(L(line)) - start);
      if (text != "line " + std::to_string(line) || opened->LineOf(start) != L(line) ||
          opened->ColumnOf(start + 2) != C(2)) {
        failure = "line " + std::to_string(line) + " read as '" + text + "'";
        return;
      }
      ++reads;
    }
  });
  for (int i = 0; i < 20; ++i) d->Insert(O(0), "typed\n", O(0));
  d->Open(dir / "second.txt");
  EXPECT_EQ(AllBytes(*d), "another file\n");
  d.reset();
  done = true;
  reader.join();
  EXPECT_EQ(failure, "");
  EXPECT_EQ(opened->Version(), 1u);
  EXPECT_EQ(AllBytes(*opened), first);
  EXPECT_EQ(test::Contents(*opened), first);
  EXPECT_EQ(opened->Path(), dir / "first.txt");
  EXPECT_TRUE(opened->Opened().exists);
}


// A file of at most 64 MiB is read whole at the first edit, not before: then
// another program cutting the file takes nothing from the text. Unedited, or
// larger, the text still reads the file, and a cut shows.
TEST(DocumentEdits, AFileOfAtMost64MiBIsHeldWholeFromTheFirstEdit) {
  const int64_t kLimit = int64_t{64} << 20;
  const struct {
    const char* name;
    int64_t size;  // a sparse file: zeros, then "tail\n"
    bool edit;
    bool keptAfterCut;
  } cases[] = {
      {"small, unedited", 0, false, false},
      {"small, edited", 0, true, true},
      {"64 MiB, edited", kLimit - 5, true, true},
      {"a byte more, edited", kLimit - 4, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir / "f.txt";
    {
      std::FILE* f = std::fopen(path.c_str(), "wb");
      ASSERT_NE(f, nullptr);
      ASSERT_EQ(::ftruncate(::fileno(f), c.size), 0);
      ASSERT_EQ(std::fseek(f, 0, SEEK_END), 0);
      ASSERT_GE(std::fputs("tail\n", f), 0);
      std::fclose(f);
    }
    TextDocument doc;
    doc.Open(path);
    ASSERT_TRUE(doc.WaitForLines([] { return false; }));
    std::string expected = std::string(static_cast<std::size_t>(c.size), '\0') + "tail\n";
    if (c.edit) {
      doc.Insert(doc.End(), "X", doc.End());
      expected += "X";
    }
    ASSERT_EQ(::truncate(path.c_str(), 0), 0);
    const std::shared_ptr<const TextSnapshot> text = doc.Snapshot();
    if (c.keptAfterCut) {
      EXPECT_FALSE(text->OriginalChanged());
      EXPECT_EQ(text->Bytes(Offset(c.size), 5), "tail\n");
      std::string written;
      text->WriteContents([&](const char* p, std::size_t n) { written.append(p, n); });
      EXPECT_TRUE(written == expected) << written.size();
    } else {
      // The text still reads the file, and a save refuses.
      EXPECT_TRUE(text->OriginalChanged());
      EXPECT_THROW(text->WriteContents([](const char*, std::size_t) {}), Exception);
    }
  }
}

}  // namespace
}  // namespace ov
