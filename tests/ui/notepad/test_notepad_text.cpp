// The Notepad's text tools on real files: Find Previous for text, Replace
// and Replace All as one step to undo each, a save that keeps the history,
// the view and the cursor, a UTF-8 file with a stray byte typed into and
// saved, Reopen with Encoding, and what a screen reader is given of the
// text (the whole of it in characters, boundaries at its end, the
// selection and the boxes; the events are heard over the bus).
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTest>

#include <algorithm>

#include <string>
#include <vector>

#include "notepad_fixture.h"
#include "ui/notepad/replace_dialog.h"
#include "ui/notepad/text_view.h"

namespace ov {
namespace {

using test::Finish;

class NotepadTextTest : public test::NotepadWindowTest {
 protected:
  static std::string All(const NotepadWindow& window) {
    return window.Document().Bytes(Offset(0), window.Document().Size());
  }
  static std::string Selected(const NotepadWindow& window) {
    const auto [begin, end] = window.Editor()->Selection();
    return window.Document().Bytes(begin, end - begin);
  }
};

TEST_F(NotepadTextTest, FindPreviousGoesBackwardAndWrapsRound) {
  const auto window = OpenWindow(Write("t.txt", "Alpha beta\nalpha gamma ALPHA\n"));
  window->Editor()->SetCursorOffset(Offset(17));  // after "alpha g" on line 2
  const auto back = [&] {
    return Finish(*window, [&] { window->FindText(QStringLiteral("alpha"), false, {}, false); });
  };
  ASSERT_TRUE(back());
  EXPECT_EQ(window->Editor()->Selection().first, Offset(11));
  ASSERT_TRUE(back());
  EXPECT_EQ(window->Editor()->Selection().first, Offset(0));
  ASSERT_TRUE(back());  // round to the last
  EXPECT_EQ(window->Editor()->Selection().first, Offset(23));
  EXPECT_EQ(Selected(*window), "ALPHA");
  // And forward again from the match shown.
  ASSERT_TRUE(Finish(*window, [&] { window->FindText(QStringLiteral("alpha"), false); }));
  EXPECT_EQ(window->Editor()->Selection().first, Offset(0));
}

TEST_F(NotepadTextTest, ReplaceAndReplaceAllAreOneStepToUndoEach) {
  const std::string text = "one two ONE\nthree one caf\xC3\xA9\n";
  const auto window = OpenWindow(Write("t.txt", text));
  const auto replace = [&] {
    return Finish(*window, [&] { window->ReplaceNext(QStringLiteral("one"), QStringLiteral("1"), false); });
  };
  // Nothing selected: Replace finds the first match and selects it.
  ASSERT_TRUE(replace());
  EXPECT_EQ(window->Editor()->Selection().first, Offset(0));
  EXPECT_EQ(All(*window), text);
  // Then replaces it and selects the next.
  ASSERT_TRUE(replace());
  EXPECT_EQ(All(*window), "1 two ONE\nthree one caf\xC3\xA9\n");
  EXPECT_EQ(Selected(*window), "ONE");
  window->Editor()->Undo();
  EXPECT_EQ(All(*window), text);
  EXPECT_FALSE(window->Document().CanUndo());

  // Replace All, case folded by Unicode's rules (É matches é), one step.
  int64_t replaced = -1;
  ASSERT_TRUE(Finish(*window, [&] {
    window->ReplaceAll(QStringLiteral("CAF\u00C9"), QStringLiteral("tea"), false, [&](int64_t n) { replaced = n; });
  }));
  EXPECT_EQ(replaced, 1);
  ASSERT_TRUE(Finish(*window, [&] {
    window->ReplaceAll(QStringLiteral("one"), QStringLiteral("\u00FC"), false, [&](int64_t n) { replaced = n; });
  }));
  EXPECT_EQ(replaced, 3);
  EXPECT_EQ(All(*window), "\xC3\xBC two \xC3\xBC\nthree \xC3\xBC tea\n");
  EXPECT_TRUE(window->IsModified());
  window->Editor()->Undo();
  EXPECT_EQ(All(*window), "one two ONE\nthree one tea\n");
  window->Editor()->Undo();
  EXPECT_EQ(All(*window), text);
  EXPECT_FALSE(window->IsModified());
  window->Editor()->Redo();
  window->Editor()->Redo();
  EXPECT_EQ(All(*window), "\xC3\xBC two \xC3\xBC\nthree \xC3\xBC tea\n");
  // None found: nothing changes, and the count says so.
  EXPECT_FALSE(Finish(*window, [&] {
    window->ReplaceAll(QStringLiteral("zebra"), QStringLiteral("z"), false, [&](int64_t n) { replaced = n; });
  }));
  EXPECT_EQ(replaced, 0);
  // The box itself: its texts come from its form.
  EXPECT_EQ(window->Replacer()->windowTitle(), QStringLiteral("Replace"));
  EXPECT_EQ(window->Replacer()->ReplacedText(3), QStringLiteral("Replaced 3 occurrences."));
}

TEST_F(NotepadTextTest, SaveKeepsTheHistoryTheViewAndTheCursor) {
  std::string text;
  for (int i = 0; i < 5000; ++i) text += "line " + std::to_string(i) + " " + std::string(300, 'w') + "\n";
  const std::string path = Write("long.txt", text);
  const auto window = OpenWindow(path);
  window->resize(800, 600);
  window->show();
  TextView* view = window->Editor();
  ASSERT_TRUE(window->GoToLine(4000));
  view->SetCursorOffset(view->CursorOffset() + 250);
  view->EnsureCursorVisible();
  ASSERT_TRUE(view->InsertText(QStringLiteral("X")));
  const Offset cursor = view->CursorOffset();
  const LineNumber top = view->TopLine();
  const int left = view->horizontalScrollBar()->value();
  ASSERT_GT(left, 0);
  ASSERT_TRUE(Finish(*window, [&] { window->Save(); }));
  std::string edited = text;
  edited.insert(static_cast<std::size_t>(cursor.Get() - 1), "X");
  EXPECT_EQ(test::ReadFile(path), edited);
  EXPECT_FALSE(window->IsModified());
  EXPECT_EQ(view->CursorOffset(), cursor);
  EXPECT_EQ(view->TopLine(), top);
  EXPECT_EQ(view->horizontalScrollBar()->value(), left);
  // The edit saved can still be taken back, and that is a change again.
  ASSERT_TRUE(window->Document().CanUndo());
  view->Undo();
  EXPECT_TRUE(window->IsModified());
  EXPECT_TRUE(window->isWindowModified());
  ASSERT_TRUE(Finish(*window, [&] { window->Save(); }));
  EXPECT_EQ(test::ReadFile(path), text);
}

TEST_F(NotepadTextTest, AStrayByteInUtf8IsKeptAndTypingWritesUtf8) {
  const std::string text = "caf\xC3\xA9 \xE9t\xC3\xA9\n";
  const std::string path = Write("stray.txt", text);
  const auto window = OpenWindow(path);
  EXPECT_EQ(window->Encoding(), ListingEncoding::Utf8);
  EXPECT_EQ(window->Document().Characters(Offset(0), window->Document().End(), 20),
            U"caf\u00E9 \uFFFDt\u00E9\n");
  window->Editor()->SetCursorOffset(Offset(0));
  ASSERT_TRUE(window->Editor()->InsertText(QStringLiteral("\u00E9")));
  ASSERT_TRUE(Finish(*window, [&] { window->Save(); }));
  EXPECT_EQ(test::ReadFile(path), "\xC3\xA9" + text);
}

TEST_F(NotepadTextTest, ReopenWithEncodingAsksFirstAndHoldsForTheFile) {
  const std::string path = Write("t.txt", "caf\xC3\xA9\n");
  const auto window = OpenWindow(path);
  EXPECT_EQ(window->Encoding(), ListingEncoding::Utf8);
  window->Editor()->SetCursorOffset(Offset(3));
  ASSERT_TRUE(window->ReopenWithEncoding(ListingEncoding::Windows1252));
  EXPECT_EQ(window->Encoding(), ListingEncoding::Windows1252);
  EXPECT_EQ(window->CursorOffset(), 3);
  EXPECT_EQ(window->Document().Characters(Offset(0), window->Document().End(), 10), U"caf\u00C3\u00A9\n");
  EXPECT_TRUE(dialogs_.questions.empty());
  // Reloading keeps the choice.
  window->Reload();
  EXPECT_EQ(window->Encoding(), ListingEncoding::Windows1252);
  // With changes: asked first; No keeps them.
  ASSERT_TRUE(window->Editor()->InsertText(QStringLiteral("x")));
  dialogs_.answer = mrNo;
  EXPECT_FALSE(window->ReopenWithEncoding(ListingEncoding::Utf8));
  ASSERT_EQ(dialogs_.questions.size(), 1u);
  EXPECT_TRUE(window->IsModified());
  EXPECT_EQ(window->Encoding(), ListingEncoding::Windows1252);
  dialogs_.answer = mrYes;
  EXPECT_TRUE(window->ReopenWithEncoding(ListingEncoding::Utf8));
  EXPECT_FALSE(window->IsModified());
  EXPECT_EQ(window->Encoding(), ListingEncoding::Utf8);
  EXPECT_EQ(test::ReadFile(path), "caf\xC3\xA9\n");
  // Another file is read by its own bytes.
  window->Open(Write("other.txt", "caf\xC3\xA9\n"));
  EXPECT_EQ(window->Encoding(), ListingEncoding::Utf8);
  EXPECT_EQ(window->Document().ChosenEncoding(), std::nullopt);
}

// --- What a screen reader is given ---

TEST_F(NotepadTextTest, AScreenReaderGetsTheWholeTextInCharacters) {
  // Characters beyond one byte, and beyond one UTF-16 unit, before the end.
  const std::string text = "caf\xC3\xA9 \xF0\x9F\x98\x80 line one.\nSecond line. Two words\nfoo 1";
  const auto window = OpenWindow(Write("t.txt", text));
  window->resize(800, 600);
  window->show();
  TextView* view = window->Editor();
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(view);
  ASSERT_NE(a, nullptr);
  QAccessibleTextInterface* t = a->textInterface();
  ASSERT_NE(t, nullptr);
  ASSERT_NE(a->editableTextInterface(), nullptr);
  const QString whole = QString::fromUtf8(text.c_str());
  const std::u32string codes = whole.toStdU32String();
  const int count = static_cast<int>(codes.size());
  EXPECT_EQ(t->characterCount(), count);
  EXPECT_EQ(t->text(0, count), whole);
  EXPECT_EQ(t->text(5, 6), QString::fromUtf8("\xF0\x9F\x98\x80"));

  // Boundaries: a table of (offset, type) and the unit at, before and after.
  struct Case {
    int offset;
    QAccessible::TextBoundaryType type;
    int at[2];
    int before[2];
    int after[2];
  };
  const int end = count;  // "foo 1" ends the text: 1 is [end-1, end)
  const Case cases[] = {
      {end, QAccessible::WordBoundary, {end - 1, end}, {end - 2, end - 1}, {end, end}},
      {end - 1, QAccessible::WordBoundary, {end - 1, end}, {end - 2, end - 1}, {end, end}},
      {0, QAccessible::WordBoundary, {0, 4}, {0, 0}, {4, 5}},
      {end, QAccessible::CharBoundary, {end, end}, {end - 1, end}, {end, end}},
      {5, QAccessible::CharBoundary, {5, 6}, {4, 5}, {6, 7}},
      {end, QAccessible::LineBoundary, {end - 5, end}, {17, end - 5}, {end, end}},
      {0, QAccessible::LineBoundary, {0, 17}, {0, 0}, {17, end - 5}},
      {20, QAccessible::SentenceBoundary, {17, 30}, {0, 17}, {30, end - 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.offset) + " type " + std::to_string(c.type));
    int s = -1, e = -1;
    const QString at = t->textAtOffset(c.offset, c.type, &s, &e);
    EXPECT_EQ(s, c.at[0]);
    EXPECT_EQ(e, c.at[1]);
    EXPECT_EQ(at, QString::fromUcs4(codes.data() + c.at[0], c.at[1] - c.at[0]));
    t->textBeforeOffset(c.offset, c.type, &s, &e);
    EXPECT_EQ(s, c.before[0]);
    EXPECT_EQ(e, c.before[1]);
    t->textAfterOffset(c.offset, c.type, &s, &e);
    EXPECT_EQ(s, c.after[0]);
    EXPECT_EQ(e, c.after[1]);
  }

  // The selection and the cursor, in characters.
  view->Select(Offset(3), Offset(10));  // "é 😀" from é's first byte
  EXPECT_EQ(t->selectionCount(), 1);
  int s = -1, e = -1;
  t->selection(0, &s, &e);
  EXPECT_EQ(s, 3);
  EXPECT_EQ(e, 6);
  EXPECT_EQ(t->cursorPosition(), 6);
  t->setCursorPosition(end);
  EXPECT_EQ(view->CursorOffset(), window->Document().End());
  EXPECT_EQ(t->selectionCount(), 0);
  // Boxes on screen, one column each, the next to the right.
  const QRect first = t->characterRect(0);
  const QRect second = t->characterRect(1);
  EXPECT_FALSE(first.isEmpty());
  EXPECT_EQ(second.left(), first.right() + 1);
  EXPECT_EQ(second.top(), first.top());
  EXPECT_EQ(t->offsetAtPoint(second.center()), 1);
  // The events of edits and moves need a running bridge: the script over
  // the accessibility bus hears them (notepad_reader.py).
}

}  // namespace
}  // namespace ov
