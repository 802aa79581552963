// The text view as an editor: clusters and words under the keys, input
// methods, overwrite, hit-testing on shaped text, tabs, control symbols,
// mouse selections, zoom, the caret's contrast, and in the window the
// settings, drops and cells that go with them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <QWheelEvent>

#include <string>
#include <vector>

#include "document/text_document.h"
#include "notepad_fixture.h"
#include "settings/inifile.h"
#include "support/print_positions.h"
#include "support/temp_dir.h"
#include "ui/notepad/listing_font.h"
#include "ui/notepad/text_view.h"

namespace ov {
namespace {

// A document of `bytes` read from a file, shown in a view of fixed size.
class Edited {
 public:
  // Writes the bytes to a file in a temporary directory, opens it and waits for its lines before
  // the view is given a font, a fixed 600 by 300 size and the document, so each test starts on the
  // whole text.
  explicit Edited(const std::string& bytes) {
    test::WriteFile(dir_ / "t.txt", bytes);
    document_.Open(dir_ / "t.txt");
    EXPECT_TRUE(document_.WaitForLines(nullptr));
    view_.setFont(ListingFont());
    view_.resize(600, 300);
    view_.SetDocument(&document_);
  }
  TextView& View() { return view_; }
  TextDocument& Document() { return document_; }
  // The whole document from offset 0 to its size, as bytes, so edits are checked against exact
  // UTF-8.
  std::string Text() { return document_.Bytes(Offset(0), document_.Size()); }

 private:
  // Declared first, so the directory exists before the document opens its file and outlives both
  // the document and the view when they are destroyed.
  test::TempDir dir_;
  TextDocument document_;
  TextView view_;
};

// Where each press of `key` from `start` leaves the cursor.
std::vector<int64_t> Stops(TextView& view, int64_t start, Qt::Key key, Qt::KeyboardModifiers modifiers, int presses) {
  // Places the cursor directly, then records the byte offset after each press; a press that cannot
  // move leaves the same offset again.
  view.SetCursorOffset(Offset(start));
  std::vector<int64_t> stops;
  for (int i = 0; i < presses; ++i) {
    QTest::keyClick(&view, key, modifiers);
    stops.push_back(view.CursorOffset().Get());
  }
  return stops;
}

TEST(TextViewEditing, ArrowsMoveByGraphemeCluster) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<int64_t> right;  // from 0
    std::vector<int64_t> left;   // from the end
  };
  // Each right list is the first cluster's byte length, then the text's end, then the end again
  // because a press there stays put; each left list mirrors it from the end down to 0. For the
  // first case, 3 bytes of letter and accent then one byte gives 3, 4, 4 and 3, 0, 0.
  const std::vector<Case> cases = {
      {"a letter and a combining accent", "e\xCC\x81x", {3, 4, 4}, {3, 0, 0}},
      {"a flag of two regional indicators", "\xF0\x9F\x87\xAB\xF0\x9F\x87\xB7!", {8, 9, 9}, {8, 0, 0}},
      {"a ZWJ sequence", "\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x92\xBB.", {11, 12, 12}, {11, 0, 0}},
      {"Hangul jamo", "\xE1\x84\x80\xE1\x85\xA1z", {6, 7, 7}, {6, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Edited edited(c.text);
    TextView& view = edited.View();
    EXPECT_EQ(Stops(view, 0, Qt::Key_Right, Qt::NoModifier, 3), c.right);
    EXPECT_EQ(Stops(view, static_cast<int64_t>(c.text.size()), Qt::Key_Left, Qt::NoModifier, 3), c.left);
    // Delete takes the whole cluster, not the accent or one indicator.
    view.SetCursorOffset(Offset(0));
    QTest::keyClick(&view, Qt::Key_Delete);
    // Deleting at 0 leaves the text after the first cluster, so the first case keeps only "x".
    EXPECT_EQ(edited.Text(), c.text.substr(static_cast<std::size_t>(c.right[0])));
  }
}

// Offsets: "bar" starts at 4, "baz" at 9, the line end is 12, "next" runs 13 to 17.
TEST(TextViewEditing, CtrlArrowsAndCtrlDeletesGoByWords) {
  Edited edited("foo bar, baz\nnext");
  TextView& view = edited.View();
  // To the next word's start, over blanks and punctuation; a line end is a
  // stop of its own.
  EXPECT_EQ(Stops(view, 0, Qt::Key_Right, Qt::ControlModifier, 5), (std::vector<int64_t>{4, 9, 12, 13, 17}));
  // From 15, inside "next", the word's start 13 comes first, then the line end 12, then back over
  // ", " to 9 and over " " to 4.
  EXPECT_EQ(Stops(view, 15, Qt::Key_Left, Qt::ControlModifier, 4), (std::vector<int64_t>{13, 12, 9, 4}));
  // Offset 7 is the end of "bar", so Ctrl+Backspace removes 4 to 7 and leaves the blank and the
  // comma.
  view.SetCursorOffset(Offset(7));
  QTest::keyClick(&view, Qt::Key_Backspace, Qt::ControlModifier);
  EXPECT_EQ(edited.Text(), "foo , baz\nnext");
  view.SetCursorOffset(Offset(0));
  // Ctrl+Delete at 0 removes up to the next word's start: "foo , " is 6 bytes, so "baz" moves to
  // offset 0.
  QTest::keyClick(&view, Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(edited.Text(), "baz\nnext");
}

TEST(TextViewEditing, InputMethodCommitsGoInWholeAndPreeditChangesNothing) {
  Edited edited("ab");
  TextView& view = edited.View();
  EXPECT_TRUE(view.testAttribute(Qt::WA_InputMethodEnabled));
  EXPECT_TRUE(view.inputMethodQuery(Qt::ImEnabled).toBool());
  view.SetCursorOffset(Offset(1));

  // A preedit string with its own cursor is only shown; the document stays unchanged and
  // unmodified.
  QInputMethodEvent preedit(QStringLiteral("ni"), {QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, 2, 1)});
  QApplication::sendEvent(&view, &preedit);
  EXPECT_EQ(edited.Text(), "ab");
  EXPECT_FALSE(edited.Document().IsModified());

  // Commits arrive as whole strings: the four-byte character goes in at once, not split into
  // UTF-16 halves.
  QInputMethodEvent emoji;
  emoji.setCommitString(QString::fromUtf8("\xF0\x9F\x98\x80"));
  QApplication::sendEvent(&view, &emoji);
  EXPECT_EQ(edited.Text(), "a\xF0\x9F\x98\x80" "b");
  QInputMethodEvent accent;
  accent.setCommitString(QString::fromUtf8("\xC3\xA9"));
  QApplication::sendEvent(&view, &accent);
  EXPECT_EQ(edited.Text(), "a\xF0\x9F\x98\x80\xC3\xA9" "b");
  // 1 byte before the cursor, plus 4 and 2 committed bytes, puts the cursor at byte 7.
  EXPECT_EQ(view.CursorOffset(), Offset(7));
  // What an input method reads back: the line, the cursor in UTF-16 units.
  EXPECT_EQ(view.inputMethodQuery(Qt::ImSurroundingText).toString(), QString::fromUtf8("a\xF0\x9F\x98\x80\xC3\xA9" "b"));
  // In UTF-16 the four-byte character counts as two units and the two-byte one as one, so 1 + 2 +
  // 1 gives 4 against byte offset 7.
  EXPECT_EQ(view.inputMethodQuery(Qt::ImCursorPosition).toInt(), 4);
  // A commit that replaces the character before the cursor (as a dead key
  // shown first does).
  QInputMethodEvent replace;
  // Replacement start -1 and length 1 take the one character before the cursor, so the two bytes
  // committed last give way to "E".
  replace.setCommitString(QStringLiteral("E"), -1, 1);
  QApplication::sendEvent(&view, &replace);
  EXPECT_EQ(edited.Text(), "a\xF0\x9F\x98\x80" "Eb");
}

TEST(TextViewEditing, KeysWithTextOutsideTheBmpAreTyped) {
  Edited edited("");
  TextView& view = edited.View();
  // Key 0 with text: the view types the event's text, including a character beyond one UTF-16
  // unit.
  QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString::fromUtf8("x\xF0\x9F\x98\x80"));
  QApplication::sendEvent(&view, &press);
  // Text holding only a control code types nothing, which the unchanged text below shows.
  QKeyEvent control(QEvent::KeyPress, 0, Qt::NoModifier, QStringLiteral("\x01"));
  QApplication::sendEvent(&view, &control);
  EXPECT_EQ(edited.Text(), "x\xF0\x9F\x98\x80");
}

TEST(TextViewEditing, InsertTogglesOverwriteWhichReplacesOneClusterPerCharacter) {
  Edited edited("e\xCC\x81" "bc\n");
  TextView& view = edited.View();
  // The spy counts overwriteChanged so the toggle is seen as exactly one signal.
  QSignalSpy toggled(&view, &TextView::overwriteChanged);
  QTest::keyClick(&view, Qt::Key_Insert);
  ASSERT_TRUE(view.Overwrite());
  ASSERT_EQ(toggled.size(), 1);
  // "X" replaces the three-byte accented cluster as one unit and "Y" replaces "b", leaving
  // "XYc\n".
  QTest::keyClicks(&view, QStringLiteral("XY"));
  EXPECT_EQ(edited.Text(), "XYc\n");
  // At the line's end it adds, never eating the line end.
  QTest::keyClicks(&view, QStringLiteral("12"));
  EXPECT_EQ(edited.Text(), "XY12\n");
  // Undo gives back what was replaced.
  while (edited.Document().CanUndo()) view.Undo();
  EXPECT_EQ(edited.Text(), "e\xCC\x81" "bc\n");
  // A second Insert turns overwrite off, so "Z" is inserted before the cluster.
  QTest::keyClick(&view, Qt::Key_Insert);
  EXPECT_FALSE(view.Overwrite());
  view.SetCursorOffset(Offset(0));
  QTest::keyClicks(&view, QStringLiteral("Z"));
  EXPECT_EQ(edited.Text(), "Ze\xCC\x81" "bc\n");
}

TEST(TextViewEditing, WideCharactersHitTestOnClusterBoundaries) {
  // Two three-byte ideographs then "|": the only boundaries are 0, 3, 6 and 7.
  Edited edited("\xE6\xBC\xA2\xE5\xAD\x97|");
  TextView& view = edited.View();
  const int charWidth = view.fontMetrics().horizontalAdvance(QLatin1Char('M'));
  const int x0 = view.PointOf(Offset(0)).x(), x1 = view.PointOf(Offset(3)).x(), x2 = view.PointOf(Offset(6)).x();
  // Each ideograph takes its font's width (two columns in a CJK font, which
  // the test set-up installs), not one column.
  const QFontMetricsF metrics(view.font());
  EXPECT_NEAR(x1 - x0, metrics.horizontalAdvance(QString::fromUtf8("\xE6\xBC\xA2")), 1.5);
  EXPECT_GT(x2 - x1, charWidth * 3 / 2);
  // Sweeps every pixel from just left of the text to past "|"; every hit must land on a boundary,
  // never inside a multi-byte character.
  for (int x = x0 - 2; x < x2 + charWidth; ++x) {
    const int64_t at = view.OffsetAtPoint(QPoint(x, 3)).Get();
    EXPECT_TRUE(at == 0 || at == 3 || at == 6 || at == 7) << "x " << x << " gives " << at;
  }
  // A quarter into the first ideograph rounds back to its start and three quarters in rounds on to
  // its end, so a hit takes the nearer boundary.
  EXPECT_EQ(view.OffsetAtPoint(QPoint(x0 + (x1 - x0) / 4, 3)), Offset(0));
  EXPECT_EQ(view.OffsetAtPoint(QPoint(x1 - (x1 - x0) / 4, 3)), Offset(3));
}

TEST(TextViewEditing, TabsAdvanceToTheNextEightColumnStop) {
  // The column of "x" after the tab: 0 and 2 characters reach 8, 7 characters reach 8, 8
  // characters reach the next stop 16, and the two-byte accented letter counts as one column,
  // giving 8.
  const std::vector<std::pair<std::string, int>> cases = {
      {"\tx", 8}, {"ab\tx", 8}, {"abcdefg\tx", 8}, {"abcdefgh\tx", 16}, {"\xC3\xA9\tx", 8}};
  for (const auto& [text, column] : cases) {
    SCOPED_TRACE(text);
    Edited edited(text);
    TextView& view = edited.View();
    const int charWidth = view.fontMetrics().horizontalAdvance(QLatin1Char('M'));
    // The last byte is "x", so its x is compared with the start at column width times the expected
    // column.
    const Offset x(static_cast<int64_t>(text.size()) - 1);
    EXPECT_NEAR(view.PointOf(x).x() - view.PointOf(Offset(0)).x(), column * charWidth, 1);
  }
}

// On a long line of shaped text only a stretch around what is shown is laid
// out: far along it the cursor still stands on screen, and a click finds the
// character under it.
TEST(TextViewEditing, FarAlongALongShapedLineTheCaretAndClicksStillMeet) {
  std::string line;
  // 40000 pieces make a 280000-byte line, so the cursor at 210003 is three quarters of the way
  // along.
  for (int i = 0; i < 40000; ++i) line += "e\xCC\x81\xE6\xBC\xA2 ";  // 7 bytes, 4 characters, 3 clusters
  Edited edited(line + "\n");
  TextView& view = edited.View();
  const Offset target(7 * 30000 + 3);  // the ideograph of the 30001st piece
  view.SetCursorOffset(target);
  const QPoint at = view.PointOf(target);
  // The caret's point, nudged one pixel in, must fall inside the viewport, so placing the cursor
  // brought that stretch into view.
  EXPECT_TRUE(view.viewport()->rect().contains(at + QPoint(1, 1))) << at.x() << "," << at.y();
  EXPECT_EQ(view.OffsetAtPoint(at + QPoint(2, 2)), target);
  // The grapheme moves there as at the start.
  QTest::keyClick(&view, Qt::Key_Left);
  EXPECT_EQ(view.CursorOffset(), Offset(7 * 30000));
  QTest::keyClick(&view, Qt::Key_Right);
  QTest::keyClick(&view, Qt::Key_Right);
  EXPECT_EQ(view.CursorOffset(), Offset(7 * 30000 + 6));
}

// The pixels of `box` in what the view paints.
QImage Cell(TextView& view, const QRect& box) { return view.viewport()->grab().toImage().copy(box).convertToFormat(QImage::Format_RGB32); }

TEST(TextViewEditing, ControlCharactersAreTheViewsOwnSymbols) {
  // A carriage return mid-line, escape and delete each get the same check.
  for (const char control : {'\r', '\x1B', '\x7F'}) {
    SCOPED_TRACE(static_cast<int>(control));
    Edited edited(std::string("a") + control + "b\n");
    TextView& view = edited.View();
    // Offset 4 is the start of the line after "a?b\n", keeping the caret away from the cell at
    // offset 1 being compared.
    view.SetCursorOffset(Offset(4));
    const int charWidth = view.fontMetrics().horizontalAdvance(QLatin1Char('M'));
    const QRect box(view.PointOf(Offset(1)), QSize(charWidth, view.LineHeight()));
    const QImage shown = Cell(view, box);
    // The expected cell: the base colour with PaintControl drawn in the view's font and text
    // colour over the same size.
    QImage symbol(box.size(), QImage::Format_RGB32);
    symbol.fill(view.palette().color(QPalette::Base));
    {
      QPainter painter(&symbol);
      painter.setFont(view.font());
      TextView::PaintControl(painter, QRectF(QPointF(0, 0), box.size()), static_cast<unsigned char>(control),
                             view.palette().color(QPalette::Text));
    }
    EXPECT_EQ(shown, symbol);
    // It shows something: the cell is not blank.
    QImage blank(box.size(), QImage::Format_RGB32);
    blank.fill(view.palette().color(QPalette::Base));
    EXPECT_NE(shown, blank);
    // One column: the next character stands where it would after any other.
    EXPECT_EQ(view.PointOf(Offset(2)).x() - view.PointOf(Offset(1)).x(), charWidth);
  }
}

TEST(TextViewEditing, DoubleClickSelectsAWordAndTripleClickTheLine) {
  Edited edited("foo bar baz\nnext\n");
  TextView& view = edited.View();
  const QPoint inBar = view.PointOf(Offset(5)) + QPoint(2, 3);
  // A double click at offset 5 inside "bar" selects 4 to 7.
  QTest::mouseDClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, inBar);
  EXPECT_EQ(view.Selection(), (std::pair<Offset, Offset>{Offset(4), Offset(7)}));
  // A click soon after the double click counts as a third, selecting the line with its newline, 0
  // to 12.
  QTest::mouseClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, inBar);
  EXPECT_EQ(view.Selection(), (std::pair<Offset, Offset>{Offset(0), Offset(12)}));
  // A listing's view selects what its finder gives instead of a word.
  view.SetCellFinder([](Offset) { return std::make_optional(std::make_pair(Offset(2), Offset(5))); });
  // Waits past the double-click interval so the next clicks start a new sequence and are not read
  // as more of the triple click.
  QTest::qWait(QApplication::doubleClickInterval() + 50);
  QTest::mouseDClick(view.viewport(), Qt::LeftButton, Qt::NoModifier, inBar);
  EXPECT_EQ(view.Selection(), (std::pair<Offset, Offset>{Offset(2), Offset(5)}));
}

TEST(TextViewEditing, WheelWithShiftScrollsSidewaysAndWithCtrlZooms) {
  // A 500-character line and 100 more lines give both scroll bars range.
  Edited edited(std::string(500, 'x') + "\n" + std::string(100, '\n'));
  TextView& view = edited.View();
  const QPointF at(50, 50);
  // Shift with one notch down (-120) moves the horizontal bar and leaves the vertical one at 0.
  QWheelEvent shifted(at, view.mapToGlobal(at.toPoint()), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::ShiftModifier,
                      Qt::NoScrollPhase, false);
  QApplication::sendEvent(view.viewport(), &shifted);
  EXPECT_GT(view.horizontalScrollBar()->value(), 0);
  EXPECT_EQ(view.verticalScrollBar()->value(), 0);

  QSignalSpy zoomed(&view, &TextView::zoomChanged);
  const double size = view.font().pointSizeF();
  // Ctrl with one notch up zooms in one step.
  QWheelEvent ctrl(at, view.mapToGlobal(at.toPoint()), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::ControlModifier,
                   Qt::NoScrollPhase, false);
  QApplication::sendEvent(view.viewport(), &ctrl);
  EXPECT_GT(view.font().pointSizeF(), size);
  QTest::keyClick(&view, Qt::Key_Minus, Qt::ControlModifier);
  QTest::keyClick(&view, Qt::Key_Minus, Qt::ControlModifier);
  EXPECT_LT(view.font().pointSizeF(), size);
  QTest::keyClick(&view, Qt::Key_0, Qt::ControlModifier);
  EXPECT_EQ(view.font().pointSizeF(), size);
  // One wheel step, two Ctrl+Minus and one Ctrl+0 make four zoomChanged signals.
  EXPECT_EQ(zoomed.size(), 4);
  // A font the window sets later is the one zoom steps from.
  view.SetZoom(2);
  QFont other = view.font();
  other.setPointSizeF(20);
  view.setFont(other);
  EXPECT_EQ(view.font().pointSizeF(), 22);
}

// WCAG's contrast of two colours.
double Contrast(const QColor& a, const QColor& b) {
  const auto luminance = [](const QColor& c) {
    // Relative luminance: each channel in 0 to 1 is linearised, below 0.03928 by division, above
    // by the 2.4 power curve.
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
  };
  const double la = luminance(a), lb = luminance(b);
  // The ratio runs from 1 for equal colours to 21 for black on white, (1 + 0.05) / (0 + 0.05).
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(TextViewEditing, TheCaretStandsOutOnWhateverIsUnderIt) {
  struct Case {
    const char* name;
    QColor base, text, mark;
  };
  // A light mark on dark, a dark mark on light, and no mark, where an invalid colour stands for
  // none.
  const std::vector<Case> cases = {
      {"yellow cell on a dark palette", QColor(30, 30, 30), QColor(240, 240, 240), QColor(255, 230, 120)},
      {"dark mark on a light palette", QColor(255, 255, 255), QColor(0, 0, 0), QColor(20, 20, 90)},
      {"no mark, dark palette", QColor(30, 30, 30), QColor(240, 240, 240), QColor()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Edited edited("abc\n");
    TextView& view = edited.View();
    QPalette palette = view.palette();
    palette.setColor(QPalette::Base, c.base);
    palette.setColor(QPalette::Text, c.text);
    view.setPalette(palette);
    // Shown, activated and focused, waiting until the window is active, before the caret's pixel
    // is grabbed.
    view.show();
    view.activateWindow();
    view.setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    view.SetCursorOffset(Offset(1));
    if (c.mark.isValid()) view.SetMarks({{Offset(1), Offset(2), c.mark, QColor(Qt::black)}});
    // The colour the caret is drawn over: the mark's when there is one, else the base.
    const QColor under = c.mark.isValid() ? c.mark : c.base;
    // Sampled half a line down from the point of offset 1, where the caret is drawn.
    const QPoint caret = view.PointOf(Offset(1)) + QPoint(0, view.LineHeight() / 2);
    const QColor drawn = view.viewport()->grab().toImage().pixelColor(caret);
    // 4.5 to 1 is the threshold the caret's pixel must reach against what lies under it.
    EXPECT_GE(Contrast(drawn, under), 4.5) << drawn.name().toStdString();
  }
}

TEST(TextViewEditing, TheContextMenuEditsAndLeavesRoomForTheWindow) {
  Edited edited("abc\n");
  TextView& view = edited.View();
  // Selecting 0 to 2 gives Cut something to take.
  view.Select(Offset(0), Offset(2));
  QMenu* shown = nullptr;
  // The signal hands the menu to the window before it shows, letting it add its own entry after
  // the view's.
  QObject::connect(&view, &TextView::contextMenuAboutToShow, [&](QMenu* menu, Offset) {
    shown = menu;
    menu->addAction(QStringLiteral("Window's own"));
  });
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5), view.mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(view.viewport(), &event);
  ASSERT_NE(shown, nullptr);
  QStringList names;
  for (QAction* action : shown->actions()) {
    if (!action->isSeparator()) names << action->text();
  }
  EXPECT_EQ(names, (QStringList{"&Undo", "Cu&t", "&Copy", "&Paste", "Select &All", "Window's own"}));
  // actions() keeps separators while names drop them, so index 2 is Cut only with one separator
  // between Undo and Cut; cutting 0 to 2 leaves "c\n".
  shown->actions().at(2)->trigger();  // Cut
  EXPECT_EQ(edited.Text(), "c\n");
  shown->close();
}

// In the window: what the view does is kept and asked about.
class NotepadViewTest : public test::NotepadWindowTest {};

TEST_F(NotepadViewTest, ZoomIsKeptInTheSettings) {
  const std::string path = Write("a.txt", "abc\n");
  double size = 0;
  {
    auto window = OpenWindow(path);
    size = window->Editor()->font().pointSizeF();
    QTest::keyClick(window->Editor(), Qt::Key_Plus, Qt::ControlModifier);
    QTest::keyClick(window->Editor(), Qt::Key_Plus, Qt::ControlModifier);
  }
  // Two Ctrl+Plus steps are kept as "2" under Notepad's Zoom key.
  EXPECT_EQ(TIniFile(dir_ / "Octaview.INI").ReadString("Notepad", "Zoom", ""), "2");
  auto window = OpenWindow(path);
  EXPECT_EQ(window->Editor()->Zoom(), 2);
  // Each step is one point, so two steps add 2 to the font's size.
  EXPECT_EQ(window->Editor()->font().pointSizeF(), size + 2);
}

TEST_F(NotepadViewTest, ADroppedFileOpensAskingFirstWhenTheTextIsModified) {
  const std::string first = Write("a.txt", "abc\n");
  const std::string second = Write("b.txt", "other\n");
  auto window = OpenWindow(first);
  TextView* view = window->Editor();
  const auto drop = [&](const std::string& path) {
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(path))});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &enter);
    // The enter event must be accepted, otherwise no drop would follow.
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent event(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view->viewport(), &event);
  };
  QTest::keyClicks(view, QStringLiteral("X"));
  ASSERT_TRUE(window->IsModified());
  QSignalSpy dropped(view, &TextView::fileDropped);
  // No to the question keeps the typed "X" and leaves the second file unopened.
  dialogs_.answer = mrNo;
  drop(second);
  ASSERT_EQ(dropped.size(), 1);
  ASSERT_EQ(dialogs_.questions.size(), 1u);
  EXPECT_EQ(window->Document().Bytes(Offset(0), 5), "Xabc\n");
  dialogs_.answer = mrYes;
  drop(second);
  EXPECT_EQ(dialogs_.questions.size(), 2u);
  EXPECT_EQ(window->Document().Bytes(Offset(0), 6), "other\n");
  // Unmodified, it opens without a question.
  drop(Write("c.txt", "third\n"));
  EXPECT_EQ(dialogs_.questions.size(), 2u);
  EXPECT_EQ(window->Document().Bytes(Offset(0), 6), "third\n");
  // A dropped file whose save was interrupted offers the text being saved,
  // as opening it does.
  const std::string fourth = Write("d.txt", "NEW, old\n");
  Write(".d.txt.interrupted-save", "NEW, NEW\n");
  // The answer is still yes from before, so the offer of the interrupted save's text is taken.
  drop(fourth);
  ASSERT_EQ(dialogs_.questions.size(), 3u);
  EXPECT_EQ(dialogs_.questions.back(),
            "A save of this file was interrupted; open the complete text that was being saved?");
  // The document loads in the background; waiting for complete lines avoids reading a partial
  // text.
  ASSERT_TRUE(QTest::qWaitFor([&] { return window->Document().LinesComplete(); }, 5000));
  EXPECT_EQ(window->Document().Bytes(Offset(0), 9), "NEW, NEW\n");
  // Opened from the interrupted save, the text counts as modified against the file on disk.
  EXPECT_TRUE(window->IsModified());
}

TEST_F(NotepadViewTest, DoubleClickOnAListingSelectsTheCell) {
  auto window = OpenWindow(Write("l.txt", test::ListingOf(test::Counting(60))));
  TextView* view = window->Editor();
  // Going to byte 5 places the cursor on that byte's cell; centring puts it on screen for the
  // click.
  ASSERT_TRUE(window->GoToByte(5));
  const Offset cell = view->CursorOffset();
  view->CenterCursor();
  QTest::mouseDClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->PointOf(cell) + QPoint(2, 3));
  // The listing's finder gives the cell three bytes from its start.
  EXPECT_EQ(view->Selection(), (std::pair<Offset, Offset>{cell, cell + 3}));
}

TEST_F(NotepadViewTest, InsertShowsOverwriteInTheStatusBar) {
  auto window = OpenWindow(Write("a.txt", "abc\n"));
  // Any label in the window counts, so the check holds wherever the status bar keeps its panels.
  const auto labels = window->findChildren<QLabel*>();
  const auto shows = [&](const QString& text) {
    return std::any_of(labels.begin(), labels.end(), [&](QLabel* l) { return l->text() == text; });
  };
  EXPECT_TRUE(shows(QStringLiteral("INS")));
  QTest::keyClick(window->Editor(), Qt::Key_Insert);
  EXPECT_TRUE(shows(QStringLiteral("OVR")));
}

}  // namespace
}  // namespace ov
