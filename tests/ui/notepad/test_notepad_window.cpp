// The Notepad window on real files: what it reads, where the cursor's cell
// is, Go To Byte, Find, Save in the encoding it read, and Word Wrap
// remembered in the settings file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <tuple>

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QKeyEvent>
#include <QTest>
#include <QTableWidget>

#include "ui/notepad/notepad_fixture.h"
#include "ui/common/help_viewer.h"
#include "platform/launcher.h"
#include "listing/byte_search.h"
#include "support/print_positions.h"
#include "support/temp_dir.h"
#include "ui/notepad/text_view.h"
#include "ui/notepad/notepad.h"
#include "ui/notepad/notepad_prompts.h"
#include "document/text_document.h"
#include "ui/notepad/byte_margin.h"
#include "ui/notepad/values_panel.h"

namespace ov {
namespace {

using test::Finish;

class NotepadTest : public test::NotepadWindowTest {
 protected:
  // The text of the highlighted cells, top row first.
  static std::vector<std::string> Marked(const NotepadWindow& window) {
    std::vector<std::string> marked;
    for (const auto& mark : window.Editor()->Marks()) {
      marked.push_back(window.Document().Bytes(mark.begin, mark.end - mark.begin));
    }
    return marked;
  }
};

TEST_F(NotepadTest, GoToByteHighlightsTheCellInAllThreeRows) {
  const auto window = OpenWindow(Write("listing.txt", test::ListingOf(test::Counting(120))));
  EXPECT_EQ(window->Encoding(), ListingEncoding::Utf8);
  EXPECT_EQ(window->windowTitle().toStdString(), "listing.txt[*] - Octaview Notepad");

  ASSERT_TRUE(window->GoToByte(53));
  EXPECT_EQ(window->CellStatus().toStdString(), "Byte 53: decimal 52, hex 34");
  EXPECT_EQ(Marked(*window), (std::vector<std::string>{"4  ", "52 ", "34 "}));
  ASSERT_TRUE(window->GoToByte(1));
  EXPECT_EQ(window->CellStatus().toStdString(), "Byte 1: decimal 0, hex 0");
  EXPECT_EQ(Marked(*window), (std::vector<std::string>{"NUL", "0  ", "0  "}));

  EXPECT_FALSE(window->GoToByte(121));
  EXPECT_EQ(window->CellStatus().toStdString(), "Byte 1: decimal 0, hex 0");  // the cursor stayed
  // Off the cells: no highlight, no byte.
  ASSERT_TRUE(window->GoToLine(1));
  EXPECT_EQ(window->CellStatus().toStdString(), "");
  EXPECT_TRUE(Marked(*window).empty());
}

// Listings octaview-list wrote with --skip: the status and Go To Byte speak
// of the file's bytes, not the listing's. Byte b of every input holds
// (b - 1) mod 251; the values below are worked out by hand from that.
TEST_F(NotepadTest, AListingPastTheFilesFirstByteCountsTheFilesBytes) {
  const struct {
    std::string input;
    int size;
    const char* options;
    int rawBlock;  // the first RAW row
    int64_t first;  // the listing's first byte, as the file counts it
    const char* firstStatus;
    const char* secondStatus;  // byte first + 50, segment 2's first cell
    int64_t last;
    const char* lastStatus;
  } cases[] = {
      {"small.bin", 200, "--skip 36 --size all", 5, 37, "Byte 37: decimal 36, hex 24", "Byte 87: decimal 86, hex 56", 200,
       "Byte 200: decimal 199, hex C7"},
      {"large.bin", 1048676, "--skip 1000001 --size 120", 5, 1000002, "Byte 1000002: decimal 17, hex 11",
       "Byte 1000052: decimal 67, hex 43", 1000121, "Byte 1000121: decimal 136, hex 88"},
      // A paragraph separator in the name is a character of header line 1,
      // not a line end.
      {"para\xE2\x80\xA9graph.bin", 200, "-j 36 -s 100", 5, 37, "Byte 37: decimal 36, hex 24",
       "Byte 87: decimal 86, hex 56", 136, "Byte 136: decimal 135, hex 87"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.options);
    std::string bytes(static_cast<std::size_t>(c.size), '\0');
    for (int i = 0; i < c.size; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<char>(i % 251);
    Write(c.input, bytes);
    const std::string list = "cd '" + dir_.Path() + "' && '" OCTAVIEW_LIST "' " + c.options + " '" + c.input + "' listing.txt";
    ASSERT_EQ(std::system(list.c_str()), 0) << list;
    const auto window = OpenWindow(dir_ / "listing.txt");
    const auto status = [&] { return window->CellStatus().toStdString(); };

    ASSERT_TRUE(window->GoToByte(c.first));
    EXPECT_EQ(status(), c.firstStatus);
    EXPECT_EQ(window->Editor()->CursorLine(), LineNumber(c.rawBlock));
    EXPECT_EQ(window->Editor()->CursorColumn(), Column(5));
    EXPECT_FALSE(window->GoToByte(c.first - 1));
    EXPECT_EQ(status(), c.firstStatus);  // the cursor stayed
    ASSERT_TRUE(window->GoToByte(c.first + 50));
    EXPECT_EQ(status(), c.secondStatus);
    EXPECT_EQ(window->Editor()->CursorLine(), LineNumber(c.rawBlock + 7));
    ASSERT_TRUE(window->GoToByte(c.last));
    EXPECT_EQ(status(), c.lastStatus);
    EXPECT_FALSE(window->GoToByte(c.last + 1));
    // The cursor put on segment 2's HEX row by hand names the same byte.
    window->Editor()->SetCursorOffset(window->Document().LineStart(LineNumber(c.rawBlock + 9)) + 6);
    EXPECT_EQ(status(), c.secondStatus);

    // Edit, Go To Byte off the cells proposes the listing's first byte; the
    // byte before it is refused with the range the listing holds. Numbers
    // are typed as the size field takes them: hex after 0x, $ or x.
    ASSERT_TRUE(window->GoToLine(1));
    const auto goToByte = [&](const QString& typed) {
      QString proposed;
      QTimer::singleShot(0, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* box = qobject_cast<QDialog*>(modal);
        QLineEdit* field = box ? box->findChild<QLineEdit*>() : nullptr;
        if (!field) {  // not the prompt: closed unanswered, and the checks below fail
          if (modal) modal->close();
          return;
        }
        proposed = field->text();
        field->setText(typed);
        box->accept();
      });
      dialogs_.messages.clear();
      window->mnuGoToByteClick();
      return proposed.toStdString();
    };
    EXPECT_EQ(goToByte(QString::number(c.first - 1)), std::to_string(c.first));
    EXPECT_EQ(dialogs_.messages, std::vector<std::string>{"This listing holds bytes " + std::to_string(c.first) +
                                                          " to " + std::to_string(c.last) + "."});
    goToByte(QStringLiteral("0x") + QString::number(c.first + 50, 16));
    EXPECT_TRUE(dialogs_.messages.empty());
    EXPECT_EQ(status(), c.secondStatus);
    goToByte(QStringLiteral(" $") + QString::number(c.last, 16).toUpper());
    EXPECT_EQ(status(), c.lastStatus);
  }
}

TEST_F(NotepadTest, GoToByteTakesUnitsAndSaysWhatAnEmptyListingHolds) {
  auto window = OpenWindow(Write("listing.txt", test::ListingOf(test::Counting(3000))));
  ASSERT_TRUE(window->GoToLine(1));
  QTimer::singleShot(0, [] {
    if (auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
      box->findChild<QLineEdit*>()->setText(QStringLiteral("2k"));
      box->accept();
    }
  });
  window->mnuGoToByteClick();
  EXPECT_EQ(window->CellStatus().toStdString(), "Byte 2048: decimal 255, hex FF");  // 2047 mod 256
  EXPECT_EQ(window->HeldBytes(), "This listing holds bytes 1 to 3000.");
  window = OpenWindow(Write("empty.txt", test::ListingOf({})));
  EXPECT_EQ(window->HeldBytes(), "This listing holds no bytes.");
  window = OpenWindow(Write("one.txt", test::ListingOf({7})));
  EXPECT_EQ(window->HeldBytes(), "This listing holds byte 1 alone.");
}

TEST_F(NotepadTest, FindMovesToTheNextMatchAndWrapsRound) {
  const auto window = OpenWindow(Write("listing.txt", test::ListingOf(test::Counting(120))));
  // "77" is byte 78's decimal (segment 2) and byte 120's hex (segment 3).
  ASSERT_TRUE(Finish(*window, [&] { window->FindText(QStringLiteral("77"), false); }));
  EXPECT_EQ(window->CellStatus().toStdString(), "Byte 78: decimal 77, hex 4D");
  ASSERT_TRUE(Finish(*window, [&] { window->FindText(QStringLiteral("77"), false); }));
  EXPECT_EQ(window->CellStatus().toStdString(), "Byte 120: decimal 119, hex 77");
  ASSERT_TRUE(Finish(*window, [&] { window->FindText(QStringLiteral("77"), false); }));
  EXPECT_EQ(window->CellStatus().toStdString(), "Byte 78: decimal 77, hex 4D");
  // A match over several cells: the status shows its first byte, and the
  // match is selected.
  ASSERT_TRUE(Finish(*window, [&] { window->FindText(QStringLiteral("4D 4E 4F "), true); }));
  EXPECT_EQ(window->CellStatus().toStdString(), "Byte 78: decimal 77, hex 4D");
  const auto [begin, end] = window->Editor()->Selection();
  EXPECT_EQ(window->Document().Bytes(begin, end - begin), "4D 4E 4F ");
  // Case matters only when asked.
  EXPECT_TRUE(Finish(*window, [&] { window->FindText(QStringLiteral("raw|"), false); }));
  EXPECT_FALSE(Finish(*window, [&] { window->FindText(QStringLiteral("raw|"), true); }));
  EXPECT_FALSE(Finish(*window, [&] { window->FindText(QStringLiteral("not in the listing"), false); }));
}

// A hand-made segment with bytes above 0x7F, in both encodings a listing
// comes in: one character per RAW cell either way.
TEST_F(NotepadTest, HighBytesKeepTheirCellsInBothEncodings) {
  const std::string rulers = "tens\r\nunits\r\n----\r\n";
  const std::string rows = "ASC| 65 233128 66 \r\nHEX| 41 E9 80 42 \r\n\r\n";
  const std::string head = "header\r\nnotice\r\n" + rulers;
  const struct {
    std::string raw;
    ListingEncoding encoding;
  } cases[] = {
      {"RAW| A  \xE9  \x80  B  \r\n", ListingEncoding::Windows1252},
      {"RAW| A  \xC3\xA9  \xE2\x82\xAC  B  \r\n", ListingEncoding::Utf8},
  };
  for (const auto& c : cases) {
    const std::string bytes = head + c.raw + rows;
    const std::string path = Write("high.txt", bytes);
    const auto window = OpenWindow(path);
    EXPECT_EQ(window->Encoding(), c.encoding);
    ASSERT_TRUE(window->GoToByte(4));
    EXPECT_EQ(window->CellStatus().toStdString(), "Byte 4: decimal 66, hex 42");
    EXPECT_EQ(Marked(*window)[0], "B  ");
    ASSERT_TRUE(window->GoToByte(3));
    EXPECT_EQ(window->CellStatus().toStdString(), "Byte 3: decimal 128, hex 80");

    // Saved unchanged, the file is byte for byte what was read, even when
    // another file was put in its place since.
    test::WriteFile(path + ".new", "something else");
    ASSERT_EQ(std::rename((path + ".new").c_str(), path.c_str()), 0);
    ASSERT_TRUE(Finish(*window, [&] { window->Save(); }));
    EXPECT_EQ(test::ReadFile(path), bytes);
    // An edit is written in the same encoding, with the same line ends.
    window->Editor()->SetCursorOffset(window->Document().End());
    ASSERT_TRUE(window->Editor()->InsertText(QString::fromUtf16(u"\u00E9\n")));
    ASSERT_TRUE(Finish(*window, [&] { window->Save(); }));
    EXPECT_EQ(test::ReadFile(path),
              bytes + (c.encoding == ListingEncoding::Utf8 ? "\xC3\xA9\r\n" : "\xE9\r\n"));
    EXPECT_TRUE(dialogs_.errors.empty());
  }
}

TEST_F(NotepadTest, AFailedSaveSaysSoAndKeepsTheFile) {
  const std::string path = Write("note.txt", "caf\xE9\r\n");
  const auto window = OpenWindow(path);
  // No Windows-1252 byte for it: not inserted, in words.
  EXPECT_FALSE(window->Editor()->InsertText(QString::fromUtf16(u"\u03A9")));
  ASSERT_EQ(dialogs_.messages.size(), 1u);
  EXPECT_NE(dialogs_.messages[0].find("U+03A9"), std::string::npos) << dialogs_.messages[0];
  EXPECT_FALSE(window->IsModified());
  ASSERT_TRUE(window->Editor()->InsertText(QStringLiteral("x")));
  EXPECT_TRUE(window->IsModified());
  // A file changed in place since it was opened is not saved over: Save
  // asks first (tests/ui/notepad/test_disk_guard.cpp), and Cancel writes
  // nothing.
  test::WriteFile(path, "caf\xE9\r\nchanged by another program\r\n");
  dialogs_.choice = 2;
  EXPECT_FALSE(Finish(*window, [&] { window->Save(); }));
  EXPECT_EQ(dialogs_.choices.size(), 1u);
  EXPECT_TRUE(dialogs_.errors.empty());
  EXPECT_EQ(test::ReadFile(path), "caf\xE9\r\nchanged by another program\r\n");
  EXPECT_TRUE(window->IsModified());

  // A place no one can create a file in: /proc refuses whoever asks.
  const auto utf8 = OpenWindow(Write("plain.txt", "plain\n"));
  EXPECT_FALSE(Finish(*utf8, [&] { utf8->SaveAs("/proc/octaview-notepad.txt"); }));
  EXPECT_EQ(dialogs_.errors.size(), 1u);
  EXPECT_NE(utf8->windowTitle().indexOf(QStringLiteral("plain.txt")), -1);
}

// A file opened and saved with no change comes back byte for byte, whatever
// its line ends; Enter writes the first line's end.
TEST_F(NotepadTest, SavingKeepsEveryByte) {
  const struct {
    std::string bytes;
    std::string entered;  // after Enter at the end
  } cases[] = {
      {"one\r\ntwo\r\n", "one\r\ntwo\r\n\r\n"},
      {"one\ntwo", "one\ntwo\n"},
      {"line\xE2\x80\xA8sep\n", "line\xE2\x80\xA8sep\n\n"},
      {"\xEF\xBB\xBF" "bom\r\n", "\xEF\xBB\xBF" "bom\r\n\r\n"},
      {std::string("nul\0byte\n", 9), std::string("nul\0byte\n\n", 10)},
      {"caf\xE9\r\nna\xEFve\r\n", "caf\xE9\r\nna\xEFve\r\n\r\n"},
      {"\xC2\x85NEL in UTF-8\n", "\xC2\x85NEL in UTF-8\n\n"},
      {"one\r\ntwo\nthree\r\n", "one\r\ntwo\nthree\r\n\r\n"},
      {"one\ntwo\r\nthree\n", "one\ntwo\r\nthree\n\n"},
      {"one\rtwo\r", "one\rtwo\r\n"},
      {"a\r\r\nb", "a\r\r\nb\r\n"},
      {"para\xE2\x80\xA9graph\r\n", "para\xE2\x80\xA9graph\r\n\r\n"},
      {"", "\n"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE("case " + std::to_string(n));
    const std::string path = Write("rt" + std::to_string(n++) + ".txt", c.bytes);
    const auto window = OpenWindow(path);
    EXPECT_FALSE(window->IsModified());
    EXPECT_TRUE(Finish(*window, [&] { window->Save(); }));
    EXPECT_EQ(test::ReadFile(path), c.bytes);
    window->Editor()->SetCursorOffset(window->Document().End());
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
    QApplication::sendEvent(window->Editor(), &enter);
    // The save read the file afresh: the edit waits for its lines.
    QTRY_VERIFY(window->IsModified());
    EXPECT_TRUE(Finish(*window, [&] { window->Save(); }));
    EXPECT_EQ(test::ReadFile(path), c.entered);
    EXPECT_FALSE(window->IsModified());
    EXPECT_TRUE(dialogs_.questions.empty());
    EXPECT_TRUE(dialogs_.errors.empty());
  }
}

// A line of 10 MB with no line end: it opens, Ctrl+End reaches its end, and
// an edit there saves with the rest of the line as it was.
TEST_F(NotepadTest, ATenMegabyteLineOpensAndItsEndIsReached) {
  std::string line(10'000'000, 'a');
  for (std::size_t i = 0; i < line.size(); i += 97) line[i] = static_cast<char>('b' + i % 20);
  const std::string path = Write("line.txt", line);
  const auto window = OpenWindow(path);
  window->show();
  window->Editor()->setFocus();
  QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::ControlModifier);
  QApplication::sendEvent(window->Editor(), &end);
  EXPECT_EQ(window->CursorOffset(), 10'000'000);
  EXPECT_EQ(window->Editor()->CursorColumn(), Column(10'000'000));
  window->Editor()->repaint();
  ASSERT_TRUE(window->Editor()->InsertText(QStringLiteral("!")));
  ASSERT_TRUE(window->GoToLine(1));
  EXPECT_EQ(window->CursorOffset(), 0);
  EXPECT_TRUE(Finish(*window, [&] { window->Save(); }));
  EXPECT_EQ(test::ReadFile(path), line + "!");
}

// The Edit menu's Cut, Paste, Undo and Redo on the text, and the title's
// modified mark coming and going with them.
TEST_F(NotepadTest, CutPasteUndoAndRedoFromTheEditMenu) {
  const std::string path = Write("note.txt", "alpha beta\ngamma\n");
  const auto window = OpenWindow(path);
  const auto item = [&](const char* name) {
    QAction* action = window->findChild<QAction*>(QLatin1String(name));
    EXPECT_NE(action, nullptr) << name;
    if (action) action->trigger();
  };
  const auto text = [&] { return window->Document().Bytes(Offset(0), window->Document().Size()); };
  window->Editor()->Select(Offset(6), Offset(10));  // "beta"
  item("mnuCut");
  EXPECT_EQ(text(), "alpha \ngamma\n");
  EXPECT_TRUE(window->isWindowModified());
  window->Editor()->SetCursorOffset(window->Document().LineStart(LineNumber(1)));
  item("mnuPaste");
  EXPECT_EQ(text(), "alpha \nbetagamma\n");
  item("mnuUndo");
  item("mnuUndo");
  EXPECT_EQ(text(), "alpha beta\ngamma\n");
  EXPECT_FALSE(window->isWindowModified());
  item("mnuRedo");
  EXPECT_EQ(text(), "alpha \ngamma\n");
  item("mnuSelectAll");
  EXPECT_EQ(window->Editor()->Selection(), (std::pair<Offset, Offset>{Offset(0), window->Document().End()}));
  EXPECT_EQ(test::ReadFile(path), "alpha beta\ngamma\n");  // nothing saved until asked
}

// Reloading keeps the cursor's byte; a file now shorter puts it at the end.
TEST_F(NotepadTest, ReloadKeepsTheCursorsByte) {
  const std::string path = Write("listing.txt", test::ListingOf(test::Counting(120)));
  const auto window = OpenWindow(path);
  ASSERT_TRUE(window->GoToByte(53));
  const int64_t at = window->CursorOffset();
  window->Reload();
  EXPECT_EQ(window->CursorOffset(), at);
  // The cell shows once the lines are known, read in the background.
  for (int i = 0; i < 100 && window->CellStatus().isEmpty(); ++i) QTest::qWait(50);
  EXPECT_EQ(window->CellStatus().toStdString(), "Byte 53: decimal 52, hex 34");
  test::WriteFile(path, "short\n");
  window->Reload();
  EXPECT_EQ(window->CursorOffset(), 6);
  EXPECT_FALSE(window->IsModified());
}

TEST_F(NotepadTest, UnreadableFilesAreRefused) {
  EXPECT_THROW(OpenWindow(dir_ / "missing.txt"), Exception);
  EXPECT_THROW(OpenWindow(dir_.Path()), Exception);
}

// Lines are never wrapped: the menu item stays, unavailable, and says why.
TEST_F(NotepadTest, WordWrapIsOffAndSaysWhy) {
  const auto window = OpenWindow(Write("listing.txt", test::ListingOf(test::Counting(10))));
  QAction* wrap = window->findChild<QAction*>(QStringLiteral("mnuWordWrap"));
  ASSERT_NE(wrap, nullptr);
  EXPECT_FALSE(wrap->isEnabled());
  EXPECT_FALSE(wrap->isChecked());
  EXPECT_NE(wrap->toolTip().indexOf(QStringLiteral("never wrapped")), -1);
}

TEST_F(NotepadTest, F1ShowsTheNotepadTopic) {
  const auto window = OpenWindow(Write("listing.txt", "x"));
  window->findChild<QAction*>(QStringLiteral("mnuHelpTopics"))->trigger();
  EXPECT_EQ(help_.topics, std::vector<int64_t>{kNotepadHelpNumber});
}

// What a screen reader hears: every control of the window and of its
// prompts has a name.
TEST_F(NotepadTest, EveryControlHasAnAccessibleName) {
  const auto window = OpenWindow(Write("listing.txt", test::ListingOf(test::Counting(60))));
  window->show();
  const std::tuple<QWidget*, QAccessible::Role, const char*> rows[] = {
      {window->Editor(), QAccessible::EditableText, "Listing text"},
      {window->menuBar(), QAccessible::MenuBar, "Menu bar"},
      {window->statusBar(), QAccessible::StatusBar, "Status bar"},
  };
  for (const auto& [widget, role, spoken] : rows) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(widget);
    ASSERT_NE(a, nullptr) << spoken;
    EXPECT_EQ(a->role(), role) << spoken;
    EXPECT_EQ(a->text(QAccessible::Name), QString::fromLatin1(spoken));
  }
  // The status bar's parts (byte, differences, match, position, encoding,
  // insert or overwrite), and each menu and menu item, by their names or texts.
  QStringList statusNames;
  for (QLabel* label : window->statusBar()->findChildren<QLabel*>()) {
    if (!label->accessibleName().isEmpty()) statusNames << label->accessibleName();
  }
  EXPECT_EQ(statusNames.size(), 6) << statusNames.join(QStringLiteral(", ")).toStdString();
  for (const char* name : {"mnuFile", "mnuEdit", "mnuFormat", "mnuView", "mnuHelp"}) {
    QMenu* menu = window->findChild<QMenu*>(QLatin1String(name));
    ASSERT_NE(menu, nullptr) << name;
    EXPECT_FALSE(menu->title().remove(QLatin1Char('&')).isEmpty()) << name;
    for (QAction* item : menu->actions()) {
      if (!item->isSeparator()) {
        EXPECT_FALSE(item->text().remove(QLatin1Char('&')).isEmpty());
      }
    }
  }

  // The prompts' fields, boxes and buttons.
  std::vector<std::string> heard;
  const auto listen = [&] {
    QWidget* box = QApplication::activeModalWidget();
    ASSERT_NE(box, nullptr);
    for (QWidget* control : box->findChildren<QWidget*>()) {
      if (qobject_cast<QLineEdit*>(control) || qobject_cast<QCheckBox*>(control) || qobject_cast<QPushButton*>(control)) {
        heard.push_back(QAccessible::queryAccessibleInterface(control)->text(QAccessible::Name).toStdString());
      }
    }
    box->close();
  };
  QString text;
  bool matchCase = false;
  QTimer::singleShot(0, listen);
  bool bytes = false;
  EXPECT_FALSE(AskFind(window.get(), text, matchCase, bytes));
  int64_t value = 1;
  QTimer::singleShot(0, listen);
  EXPECT_FALSE(AskNumber(window.get(), QStringLiteral("Go To Byte"), QStringLiteral("&Byte number:"), 9, value));
  std::sort(heard.begin(), heard.end());
  EXPECT_EQ(heard, (std::vector<std::string>{"Byte number", "Cancel", "Cancel", "Find Next", "Find what", "Go To",
                                             "Match case"}));
}

// Bytes looked for in the listed bytes: a listing of a file past its first
// 37 bytes, in each encoding, with "GLIBC" across the first segment's end,
// "é" + "あ" across the second's, and CR LF, which the HEX row writes "D  A".
TEST_F(NotepadTest, FindBytesAcrossSegmentsInBothEncodingsAfterASkip) {
  std::string file(37, 'z');
  std::string listed(130, '.');
  listed.replace(48, 5, "GLIBC");
  listed.replace(60, 2, "\r\n");
  listed.replace(99, 4, "\xE9\xE3\x81\x82");
  listed.replace(120, 5, "GLIBC");
  Write("input.bin", file + listed);
  for (const char* encoding : {"utf-8", "windows-1252"}) {
    SCOPED_TRACE(encoding);
    const std::string list = "cd '" + dir_.Path() + "' && '" OCTAVIEW_LIST "' --skip 37 --size all --encoding " +
                             encoding + " input.bin listing.txt";
    ASSERT_EQ(std::system(list.c_str()), 0) << list;
    const auto window = OpenWindow(dir_ / "listing.txt");
    EXPECT_EQ(window->Encoding(), std::string(encoding) == "utf-8" ? ListingEncoding::Utf8 : ListingEncoding::Windows1252);
    ASSERT_TRUE(window->GoToLine(1));
    const auto find = [&](const char* typed, bool forward = true) {
      std::string why;
      const auto pattern = ParseBytePattern(typed, why);
      return pattern && Finish(*window, [&] { window->FindBytes(*pattern, forward); });
    };
    // Byte 38 is the listing's first: index 48 is byte 86.
    ASSERT_TRUE(find("GLIBC"));
    EXPECT_EQ(window->CellStatus().toStdString(), "Byte 86: decimal 71, hex 47");
    EXPECT_EQ(window->MatchStatus().toStdString(), "match 1 of 2");
    // Every cell of the match in its three rows: G L at the end of segment 1,
    // I B C at the start of segment 2; the cursor's cell mark comes last.
    std::vector<std::string> marked = Marked(*window);
    ASSERT_EQ(marked.size(), 18u);
    marked.resize(15);
    std::sort(marked.begin(), marked.end());
    const std::vector<std::string> expected = {"42 ", "43 ", "47 ", "49 ", "4C ", "66 ", "67 ", "71 ", "73 ", "76 ",
                                               "B  ", "C  ", "G  ", "I  ", "L  "};
    EXPECT_EQ(marked, expected);
    ASSERT_TRUE(find("GLIBC"));
    EXPECT_EQ(window->CellStatus().toStdString(), "Byte 158: decimal 71, hex 47");
    EXPECT_EQ(window->MatchStatus().toStdString(), "match 2 of 2");
    ASSERT_TRUE(find("GLIBC"));  // round to the first again
    EXPECT_EQ(window->MatchStatus().toStdString(), "match 1 of 2");
    ASSERT_TRUE(find("GLIBC", false));  // and back, round to the last
    EXPECT_EQ(window->MatchStatus().toStdString(), "match 2 of 2");
    ASSERT_TRUE(find("0d0a"));
    EXPECT_EQ(window->CellStatus().toStdString(), "Byte 98: decimal 13, hex D");
    EXPECT_EQ(window->MatchStatus().toStdString(), "match 1 of 1");
    ASSERT_TRUE(find("\xC3\xA9\xE3\x81\x82"));  // "éあ": E9, then the UTF-8 bytes of あ
    EXPECT_EQ(window->CellStatus().toStdString(), "Byte 137: decimal 233, hex E9");
    EXPECT_FALSE(find("GLIBD"));
    EXPECT_EQ(window->MatchStatus().toStdString(), "");
  }
}

// The values panel on hand-written bytes: a PNG's signature and IHDR chunk
// (width 640, height 300, big-endian), then FE FF FF FF (-2 little-endian).
TEST_F(NotepadTest, ValuesPanelReadsTheBytesFromTheCursorOn) {
  const std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x00, 0x00, 0x0D,
                                    'I', 'H', 'D', 'R', 0x00, 0x00, 0x02, 0x80, 0x00, 0x00, 0x01, 0x2C,
                                    0x08, 0x06, 0x00, 0x00, 0x00, 0xFE, 0xFF, 0xFF, 0xFF};
  const auto window = OpenWindow(Write("png.txt", test::ListingOf(png)));
  window->show();
  window->Values()->show();
  const auto value = [&](const char* name) { return window->Values()->Value(QString::fromUtf8(name)).toStdString(); };
  ASSERT_TRUE(window->GoToByte(17));
  EXPECT_EQ(value("Byte number"), "17 (hex 11)");
  EXPECT_EQ(value("uint32 big-endian"), "640");
  EXPECT_EQ(value("uint32 little-endian"), "2147614720");
  ASSERT_TRUE(window->GoToByte(21));
  EXPECT_EQ(value("uint32 big-endian"), "300");
  EXPECT_EQ(value("uint16 big-endian"), "0");
  ASSERT_TRUE(window->GoToByte(30));
  EXPECT_EQ(value("int32 little-endian"), "-2");
  EXPECT_EQ(value("Bits"), "1111 1110");
  EXPECT_EQ(value("int64 little-endian"), "\u2014");  // runs past the last listed byte
  ASSERT_TRUE(window->GoToByte(1));
  EXPECT_EQ(value("Hex"), "89");
  EXPECT_EQ(value("UTF-8"), "\u2014");
  // The accessible text carries the name and the value.
  auto* table = window->Values()->findChild<QTableWidget*>();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(table->item(2, 0)->data(Qt::AccessibleTextRole).toString().toStdString(), "Hex: 89");
  // Cells selected from byte 3's HEX cell back to byte 12's RAW cell.
  EXPECT_EQ(value("Selection length"), "\u2014");
  const TextDocument& text = window->Document();
  window->Editor()->Select(text.OffsetOfColumn(LineNumber(7), Column(5 + 2 * 3 + 1)),
                           text.OffsetOfColumn(LineNumber(5), Column(5 + 11 * 3 + 2)));
  EXPECT_EQ(value("Selection first byte"), "3");
  EXPECT_EQ(value("Selection last byte"), "12");
  EXPECT_EQ(value("Selection length"), "10");
}

// The margin's number beside each segment's RAW row is the file's number of
// its first byte, after --skip too, in decimal or hex.
TEST_F(NotepadTest, ByteMarginNumbersEverySegmentFromTheSkip) {
  Write("input.bin", std::string(1000200, 'a'));
  const std::string list = "cd '" + dir_.Path() + "' && '" OCTAVIEW_LIST "' --skip 999999 --size 120 input.bin listing.txt";
  ASSERT_EQ(std::system(list.c_str()), 0) << list;
  const std::string before = test::ReadFile(dir_ / "listing.txt");
  const auto window = OpenWindow(dir_ / "listing.txt");
  window->Document().WaitForLines(nullptr);  // the margin numbers the lines known
  ByteMargin* margin = window->Margin();
  ASSERT_NE(margin, nullptr);
  EXPECT_EQ(margin->NumberBeside(5).toStdString(), "1000000");
  EXPECT_EQ(margin->NumberBeside(6).toStdString(), "");  // the ASC row
  EXPECT_EQ(margin->NumberBeside(12).toStdString(), "1000050");
  EXPECT_EQ(margin->NumberBeside(19).toStdString(), "1000100");
  EXPECT_EQ(margin->NumberBeside(26).toStdString(), "");  // past the last segment
  window->findChild<QAction*>(QStringLiteral("mnuByteNumbersHex"))->trigger();
  EXPECT_EQ(margin->NumberBeside(12).toStdString(), "0xF4272");
  EXPECT_GT(margin->width(), 0);
  // Painting numbers every line shown, each from the listing's place: that
  // place is looked for once per version of the text, not once a line.
  const int64_t lookups = margin->Places().Lookups();
  window->show();
  for (int i = 0; i < 3; ++i) margin->repaint();
  EXPECT_EQ(margin->Places().Lookups(), lookups);
  // The margin is the view's: nothing of it is in the text, nor saved.
  ASSERT_TRUE(Finish(*window, [&] { window->Save(); }));
  EXPECT_EQ(test::ReadFile(dir_ / "listing.txt"), before);
}

// The status bar's byte reaches a screen reader: the label's accessible name
// is what it shows. (QWidget announces each change of the name; the offscreen
// platform has no accessibility bus to carry it.)
TEST_F(NotepadTest, TheByteUnderTheCursorIsTheStatusLabelsAccessibleName) {
  const auto window = OpenWindow(Write("listing.txt", test::ListingOf(test::Counting(120))));
  window->show();
  QLabel* byte = nullptr;
  for (QLabel* label : window->statusBar()->findChildren<QLabel*>()) {
    if (label->accessibleDescription() == QLatin1String("Byte under the cursor")) byte = label;
  }
  ASSERT_NE(byte, nullptr);
  const auto heard = [&] { return QAccessible::queryAccessibleInterface(byte)->text(QAccessible::Name).toStdString(); };
  EXPECT_EQ(heard(), "No byte under the cursor");
  ASSERT_TRUE(window->GoToByte(53));
  EXPECT_EQ(heard(), "Byte 53: decimal 52, hex 34");
  ASSERT_TRUE(window->GoToByte(120));
  EXPECT_EQ(heard(), "Byte 120: decimal 119, hex 77");
  ASSERT_TRUE(window->GoToLine(1));
  EXPECT_EQ(heard(), "No byte under the cursor");
}

}  // namespace
}  // namespace ov
