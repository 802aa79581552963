// The window as keyboard users, screen-reader users and careful readers meet
// it: tab stops, Enter, auto-selection, dialogs' places, the file dialog's
// memory, the size field's text, message box widths, the group box's frame
// and the controls' accessible names.
#include <QAccessible>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSignalSpy>
#include <QWindow>

#include <cmath>
#include <fcntl.h>
#include <unistd.h>

#include "support/ui_doubles.h"

namespace ov::test {
namespace {

// ---- Keyboard --------------------------------------------------------------------------

// One way of choosing a size option before the Tab round.
struct ChoiceCase {
  const char* title;
  std::vector<std::pair<char, const char*>> steps;  // 'm' menu item, 'c' mouse click, 'd' arrow down on
  const char* checked;
};

const ChoiceCase kChoices[] = {
    {"at start", {}, "rb1k"},
    {"Options, First 8K", {{'m', "mnuK8"}}, "rb8K"},
    {"a click on Total File, then Options, First 1K", {{'c', "rbTotal"}, {'m', "mnuK1"}}, "rb1k"},
    {"a click on First 8 Kb, then Options, Total File", {{'c', "rb8K"}, {'m', "mnuTotalFile"}}, "rbTotal"},
    {"the arrow key to First 8 Kb, then Options, First 1K", {{'d', "rb1k"}, {'m', "mnuK1"}}, "rb1k"},
};

TEST_F(WindowTest, TabReachesOnlyTheCheckedSizeOptionHoweverItWasChosen) {
  for (const ChoiceCase& c : kChoices) {
    SCOPED_TRACE(c.title);
    OpenWithEditor();
    for (const auto& [kind, name] : c.steps) {
      if (kind == 'm') Find<QAction>(name)->trigger();
      if (kind == 'c') QTest::mouseClick(Find(name), Qt::LeftButton, {}, QPoint(6, 8));
      if (kind == 'd') {
        Find(name)->setFocus(Qt::TabFocusReason);
        QTest::keyClick(window->windowHandle(), Qt::Key_Down);
      }
    }
    ASSERT_TRUE(Find<QRadioButton>(c.checked)->isChecked());
    Find("txtOpenFile")->setFocus(Qt::TabFocusReason);
    std::vector<std::string> visited;
    for (int i = 0; i < 6; ++i) {
      QTest::keyClick(window->windowHandle(), Qt::Key_Tab);
      visited.push_back(QApplication::focusWidget()->objectName().toStdString());
    }
    EXPECT_EQ(visited, (std::vector<std::string>{"cmdBrowse", "txtOutFile", "cmdBrowseOut", c.checked, "cmdProcess",
                                                 "cmdClose"}));
    window.reset();
  }
}

TEST_F(WindowTest, EnterPressesTheFocusedButtonAndNothingInAnEditField) {
  OpenWithEditor();
  const char* buttons[] = {"cmdBrowse", "cmdBrowseOut", "cmdProcess", "cmdClose"};
  std::vector<std::unique_ptr<QSignalSpy>> spies;
  for (const char* b : buttons) spies.push_back(std::make_unique<QSignalSpy>(Find<QPushButton>(b), &QPushButton::clicked));
  auto counts = [&] {
    std::vector<int> n;
    for (auto& s : spies) n.push_back(static_cast<int>(s->count()));
    return n;
  };

  // In an edit field Enter (either key) presses no button.
  for (const char* edit : {"txtOpenFile", "txtOutFile"}) {
    Find(edit)->setFocus(Qt::TabFocusReason);
    QTest::keyClick(window->windowHandle(), Qt::Key_Return);
    QTest::keyClick(window->windowHandle(), Qt::Key_Enter, Qt::KeypadModifier);
  }
  EXPECT_EQ(counts(), (std::vector<int>{0, 0, 0, 0}));
  EXPECT_TRUE(log.entries.empty());

  // On a button, Return and the keypad's Enter each press it once.
  dialogs.openScripts = {CancelDialog(), CancelDialog(), CancelDialog(), CancelDialog()};
  dialogs.answers = {mrNo, mrNo};
  for (std::size_t i = 0; i < std::size(buttons); ++i) {
    SCOPED_TRACE(buttons[i]);
    Find(buttons[i])->setFocus(Qt::TabFocusReason);
    QTest::keyClick(window->windowHandle(), Qt::Key_Return);
    QTest::keyClick(window->windowHandle(), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(spies[i]->count(), 2);
  }
  EXPECT_EQ(counts(), (std::vector<int>{2, 2, 2, 2}));
  EXPECT_TRUE(window->isVisible());  // the close question was answered No
}

// Types into whatever has the focus, key by key, through the window.
void TypeKeys(QWindow* window, const char* text) {
  for (const char* c = text; *c != '\0'; ++c) QTest::keyClick(window, *c);
}

TEST_F(WindowTest, TheUserSizeSelectsItsTextWhenAReactionOrTheKeyboardEntersIt) {
  // Each way in, then "$40" typed: the field holds what was typed.
  const std::pair<const char*, std::function<void()>> ways[] = {
      {"Options, User Set", [this] { Find<QAction>("mnuUserSet")->trigger(); }},
      {"a click on User Specified", [this] { QTest::mouseClick(Find("rbUser"), Qt::LeftButton, {}, QPoint(6, 8)); }},
      {"the arrow keys to User Specified",
       [this] {
         Find("rb1k")->setFocus(Qt::TabFocusReason);
         QTest::keyClick(window->windowHandle(), Qt::Key_Down);
         QTest::keyClick(window->windowHandle(), Qt::Key_Down);
       }},
      {"User Set again after typing, from another control",
       [this] {
         Find<QAction>("mnuUserSet")->trigger();
         TypeKeys(window->windowHandle(), "77");
         Find("cmdProcess")->setFocus(Qt::TabFocusReason);
         Find<QAction>("mnuUserSet")->trigger();
       }},
  };
  for (const auto& [title, enter] : ways) {
    SCOPED_TRACE(title);
    OpenWithEditor();
    enter();
    ASSERT_EQ(QApplication::focusWidget(), Find("txtUser"));
    TypeKeys(window->windowHandle(), "$40");
    EXPECT_EQ(Find<QLineEdit>("txtUser")->text(), QStringLiteral("$40"));
    window.reset();
  }
}

// ---- Dialogs in the middle of the screen ---------------------------------------------------

QPoint ScreenCentre(const QWidget* w) {
  QScreen* screen = w->screen() != nullptr ? w->screen() : QGuiApplication::primaryScreen();
  return screen->geometry().center();
}

TEST(DialogPlaces, MessageBoxesAndTheOpenDialogAreCentredOnTheScreen) {
  SetApplicationTitle("Octaview File reader");
  // An owner away from the middle, shown and not yet shown (as at start-up).
  for (bool ownerShown : {false, true}) {
    SCOPED_TRACE(ownerShown ? "owner shown" : "owner not shown yet");
    QWidget owner;
    owner.setGeometry(20, 20, 200, 150);
    if (ownerShown) {
      owner.show();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(&owner));
    }
    QtDialogs dialogs(&owner);
    std::vector<std::pair<std::string, QPoint>> seen;
    auto record = [&](const char* what) {
      return [&seen, what](QWidget* w) {
        seen.emplace_back(what, w->frameGeometry().center() - ScreenCentre(w));
        if (auto* box = qobject_cast<QMessageBox*>(w)) box->buttons().first()->click();
        if (auto* dialog = qobject_cast<QFileDialog*>(w)) dialog->reject();
      };
    };
    {
      ModalAnswerer<QMessageBox> answerer(record("message"));
      dialogs.ShowMessage("No File to Process.");
    }
    {
      ModalAnswerer<QMessageBox> answerer(record("question"));
      dialogs.MessageDlg("Confirm Close?");
    }
    {
      ModalAnswerer<QMessageBox> answerer(record("error"));
      dialogs.ShowError("File not found.");
    }
    {
      ModalAnswerer<QFileDialog> answerer(record("open dialog"));
      OpenDialogState state;
      state.Title = "Locate Editor for displaying results...";
      dialogs.ExecuteOpenDialog(state);
    }
    ASSERT_EQ(seen.size(), 4u);
    for (const auto& [what, offset] : seen) {
      EXPECT_LE(std::abs(offset.x()), 1) << what;
      EXPECT_LE(std::abs(offset.y()), 1) << what;
    }
  }
}

// ---- The open dialog keeps and takes what it should ---------------------------------------

TEST(OpenDialogMemory, TheFileTypeTheUserPickedIsTheNextUsesFilterIndex) {
  TempDir dir;
  WriteFile(dir / "b.dat", "b");
  QtDialogs dialogs;
  OpenDialogState state;
  state.InitialDir = dir.Path();
  state.Filter = "TextFiles (*.txt)|*.txt|All Files (*.*)|*.*";
  state.Options = ofPathMustExist;

  QString shownFirst, shownNext;
  {
    ModalAnswerer<QFileDialog> answerer([&](QFileDialog* d) {
      auto* types = d->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
      shownFirst = types->currentText();
      // The user steps to the next type with the keyboard and picks a file.
      types->setFocus();
      QTest::keyClick(types, Qt::Key_Down);
      d->selectFile(QString::fromStdString(dir / "b.dat"));
      static_cast<QDialog*>(d)->accept();
    });
    ASSERT_TRUE(dialogs.ExecuteOpenDialog(state));
  }
  EXPECT_EQ(shownFirst, QStringLiteral("TextFiles (*.txt)"));
  EXPECT_EQ(state.FilterIndex, 2);
  {
    ModalAnswerer<QFileDialog> answerer([&](QFileDialog* d) {
      shownNext = d->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))->currentText();
      d->reject();
    });
    EXPECT_FALSE(dialogs.ExecuteOpenDialog(state));
  }
  EXPECT_EQ(shownNext, QStringLiteral("All Files (*.*)"));
}

struct TypedNameCase {
  const char* typed;
  TOpenOptions options;
  const char* expected;  // file name in the folder; "" when refused
};

TEST(OpenDialogMemory, TheDefaultExtensionIsAddedOnlyWhenTheTypedNameDoesNotExist) {
  TempDir dir;
  WriteFile(dir / "data", "x");
  WriteFile(dir / "notes.txt", "x");
  const TypedNameCase cases[] = {
      // An existing file without an extension, in the input dialog.
      {"data", ofPathMustExist | ofFileMustExist, "data"},
      // Not there as typed, but with the extension.
      {"notes", ofPathMustExist | ofFileMustExist, "notes.txt"},
      // The output dialog: a new name gets the extension, an existing one not.
      {"fresh", ofPathMustExist, "fresh.txt"},
      {"data", ofPathMustExist, "data"},
      // Neither there: refused in the input dialog.
      {"absent", ofPathMustExist | ofFileMustExist, ""},
  };
  for (const TypedNameCase& c : cases) {
    SCOPED_TRACE(c.typed);
    QtDialogs dialogs;
    OpenDialogState state;
    state.InitialDir = dir.Path();
    state.Filter = "All Files (*.*)|*.*";
    state.Options = c.options;
    state.DefaultExt = ".txt";
    QString refusal;
    bool result = false;
    {
      ModalAnswerer<QMessageBox> refused([&](QMessageBox* box) {
        refusal = box->text();
        box->buttons().first()->click();
      });
      ModalAnswerer<QFileDialog> answerer([&](QFileDialog* d) {
        auto* name = d->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        name->clear();
        QTest::keyClicks(name, QString::fromLatin1(c.typed));
        static_cast<QDialog*>(d)->accept();
        if (d->isVisible()) d->reject();
      });
      result = dialogs.ExecuteOpenDialog(state);
    }
    if (*c.expected != '\0') {
      EXPECT_TRUE(result);
      EXPECT_EQ(state.FileName, dir / c.expected);
      EXPECT_TRUE(refusal.isEmpty()) << refusal.toStdString();
    } else {
      EXPECT_FALSE(result);
      EXPECT_TRUE(refusal.contains(QStringLiteral("absent.txt"))) << refusal.toStdString();
    }
  }
}

// ---- Reading it -------------------------------------------------------------------------------

// WCAG's relative luminance and contrast ratio.
double Luminance(QColor c) {
  auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
}
double Contrast(QColor a, QColor b) {
  double la = Luminance(a), lb = Luminance(b);
  if (la < lb) std::swap(la, lb);
  return (la + 0.05) / (lb + 0.05);
}

TEST_F(WindowTest, TheSizeFieldShowsTheNumberFromItsFirstDigitReadably) {
  // A sparse file: its size costs no disk.
  const std::string big = dir / "big.bin";
  const int fd = ::open(big.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, 123456789), 0);
  ::close(fd);
  OpenWithEditor();
  dialogs.openScripts = {ChooseFile(big)};
  Find<QPushButton>("cmdBrowse")->click();
  auto* total = Find<QLineEdit>("txtTotal");
  ASSERT_EQ(total->text(), QStringLiteral("123456789"));
  EXPECT_TRUE(total->isReadOnly());
  EXPECT_TRUE(total->font().bold());

  const QImage image = total->grab().toImage();
  // The text starts at the left: the caret (at the first digit) sits near
  // the left edge once painted.
  EXPECT_EQ(total->cursorPosition(), 0);
  EXPECT_LT(total->inputMethodQuery(Qt::ImCursorRectangle).toRect().left(), 8);
  // The darkest pixel of the text against the yellow.
  const QColor yellow(255, 255, 0);
  EXPECT_EQ(image.pixelColor(image.width() / 2, 3), yellow);
  QColor darkest = yellow;
  for (int y = 3; y < image.height() - 3; ++y)
    for (int x = 3; x < image.width() - 3; ++x)
      if (Luminance(image.pixelColor(x, y)) < Luminance(darkest)) darkest = image.pixelColor(x, y);
  EXPECT_GE(Contrast(darkest, yellow), 4.5) << darkest.name().toStdString();
}

TEST(MessageBoxWidth, EveryBoxIsWideEnoughForItsCaption) {
  SetApplicationTitle("Octaview File reader");
  QtDialogs dialogs;
  std::vector<std::pair<QString, int>> seen;  // caption, box width
  auto record = [&seen](QMessageBox* box) {
    seen.emplace_back(box->windowTitle(), box->width());
    box->buttons().first()->click();
  };
  for (const char* text : {"No File to Process.", "Done."}) {
    ModalAnswerer<QMessageBox> answerer(record);
    dialogs.ShowMessage(text);
  }
  {
    ModalAnswerer<QMessageBox> answerer(record);
    dialogs.ShowError("File not found.");
  }
  {
    ModalAnswerer<QMessageBox> answerer(record);
    dialogs.MessageDlg("Confirm Close?");
  }
  ASSERT_EQ(seen.size(), 4u);
  for (const auto& [caption, width] : seen) {
    QFont bold = QApplication::font();
    bold.setBold(true);
    // The caption in a bold title font, the window icon and three title-bar buttons.
    EXPECT_GE(width, QFontMetrics(bold).horizontalAdvance(caption) + 80) << caption.toStdString();
  }
}

TEST_F(WindowTest, TheGroupBoxTitleSitsOnItsFrameLineClearOfTheFirstOption) {
  OpenWithEditor();
  auto* box = Find<QGroupBox>("GroupBox1");
  const QImage image = box->grab().toImage();
  const QColor background = box->palette().color(QPalette::Window);
  auto differs = [&](int x, int y) { return image.pixelColor(x, y) != background; };
  // The frame's top line, right of the title: the first row that is not background.
  const int x = image.width() - 6;
  int frameTop = -1;
  for (int y = 0; y < image.height() && frameTop < 0; ++y)
    if (differs(x, y)) frameTop = y;
  // The title's rows, over its first letters.
  int titleTop = -1, titleBottom = -1;
  for (int y = 0; y < image.height() / 2; ++y)
    for (int tx = 8; tx < 40; ++tx)
      if (image.pixelColor(tx, y).lightness() < 100) {
        if (titleTop < 0) titleTop = y;
        titleBottom = y;
      }
  ASSERT_GE(frameTop, 0);
  ASSERT_GE(titleTop, 0);
  EXPECT_GE(frameTop, titleTop);
  EXPECT_LE(frameTop, titleBottom);
  // A gap between the frame and the first radio button's top.
  EXPECT_LE(frameTop + 3, Find("rb1k")->y());
  // It stays where the window puts it.
  EXPECT_EQ(box->geometry(), QRect(160, 80, 177, 105));
}

// ---- What a screen reader hears -------------------------------------------------------------

TEST_F(WindowTest, EveryControlHasAnAccessibleNameAndRole) {
  OpenWithEditor();
  const std::tuple<const char*, QAccessible::Role, const char*> rows[] = {
      {"txtOpenFile", QAccessible::EditableText, "File Name"},
      {"cmdBrowse", QAccessible::Button, "Browse for the input file"},
      {"txtOutFile", QAccessible::EditableText, "Output To"},
      {"cmdBrowseOut", QAccessible::Button, "Browse for the listing file"},
      {"GroupBox1", QAccessible::Grouping, "Select Part of File to Display"},
      {"rb1k", QAccessible::RadioButton, "First 1 Kb of File"},
      {"rb8K", QAccessible::RadioButton, "First 8 Kb of File"},
      {"rbUser", QAccessible::RadioButton, "User Specified..."},
      {"rbTotal", QAccessible::RadioButton, "Total File (Kb)"},
      {"txtUser", QAccessible::EditableText, "User specified size in bytes"},
      {"txtTotal", QAccessible::EditableText, "File size in bytes"},
      {"cmdProcess", QAccessible::Button, "Process"},
      {"cmdClose", QAccessible::Button, "Close"},
      {"pgb", QAccessible::ProgressBar, "Progress"},
      {"ssb", QAccessible::StatusBar, "Status bar"},
  };
  for (const auto& [name, role, spoken] : rows) {
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(Find(name));
    ASSERT_NE(a, nullptr) << name;
    EXPECT_EQ(a->role(), role) << name;
    EXPECT_EQ(a->text(QAccessible::Name), QString::fromLatin1(spoken)) << name;
  }
  // The labels name their fields without an access key of their own.
  EXPECT_EQ(Find<QLabel>("Label1")->text(), QStringLiteral("File Name"));
  EXPECT_EQ(Find<QLabel>("Label2")->text(), QStringLiteral("Output To"));
  // The size field speaks its value, as one that can be read but not
  // changed; it is no greyed-out control, and Tab does not stop on it.
  dialogs.openScripts = {ChooseFile(dir / "Octaview.INI")};
  Find<QPushButton>("cmdBrowse")->click();
  QAccessibleInterface* total = QAccessible::queryAccessibleInterface(Find("txtTotal"));
  ASSERT_NE(Find<QLineEdit>("txtTotal")->text(), QStringLiteral("0"));
  EXPECT_EQ(total->text(QAccessible::Value), Find<QLineEdit>("txtTotal")->text());
  EXPECT_TRUE(total->state().readOnly);
  EXPECT_FALSE(total->state().disabled);
  EXPECT_FALSE(total->state().focusable);
}

// Every name in the window's accessible tree, depth first, with its role.
void CollectNames(QAccessibleInterface* a, std::vector<std::pair<QAccessible::Role, QString>>& out) {
  if (a == nullptr) return;
  out.emplace_back(a->role(), a->text(QAccessible::Name));
  for (int i = 0; i < a->childCount(); ++i) CollectNames(a->child(i), out);
}

TEST_F(WindowTest, NoAccessibleNameHoldsALineBreak) {
  OpenWithEditor();
  std::vector<std::pair<QAccessible::Role, QString>> names;
  CollectNames(QAccessible::queryAccessibleInterface(window.get()), names);
  ASSERT_GT(names.size(), 20u);
  for (const auto& [role, name] : names)
    EXPECT_FALSE(name.contains(QLatin1Char('\r')) || name.contains(QLatin1Char('\n')))
        << "role " << role << ": " << name.toStdString();
  // The warning is read whole, its lines one after another.
  EXPECT_EQ(QAccessible::queryAccessibleInterface(Find("lblWarning"))->text(QAccessible::Name),
            QStringLiteral("**** WARNING **** Data expands by a MINIMUM of 20x Use least size possible "
                           "to identify the structure"));
}

}  // namespace
}  // namespace ov::test
