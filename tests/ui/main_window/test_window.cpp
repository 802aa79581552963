// The main window's controls, menus, size options, F1 and the close question.
#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSizeGrip>
#include <QSignalSpy>
#include <QWindow>

#include <limits>

#include "support/ui_doubles.h"
#include "ui/about/TavrixAbout.h"
#include "ui/help/help_window.h"

namespace ov::test {
namespace {

// The exact text lblWarning must show, compared with its \r\n breaks kept, as row text through
// QString::fromLatin1.
const char kWarning[] =
    "****  WARNING ****\r\nData expands by a MINIMUM of 20x\r\nUse least size possible\r\nto identify the structure";

// Returns the visible text of a label, line edit, button (radio and push buttons are both
// QAbstractButton) or group box title, tried in that order; any other widget, such as the progress
// bar and the status bar, gives an empty QString, which is why their rows list "".
QString TextOf(const QWidget* w) {
  if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
  if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
  if (auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
  if (auto* g = qobject_cast<const QGroupBox*>(w)) return g->title();
  return QString();
}

// ---- Initial state ------------------------------------------------------------------

struct ControlRow {
  const char* name;
  const char* parent;  // geometry is relative to it
  QRect geometry;
  const char* text;
  bool enabled;
  // A missing property reads as an invalid QVariant whose toInt() is 0, so a control with no
  // helpContext and one set to 0 compare the same.
  int help;  // 0: none of its own
};

// One row per control, checked in any order; txtUser is the only row that starts disabled.
const ControlRow kControls[] = {
    {"Label1", "centralwidget", {8, 8, 65, 17}, "File Name", true, 0},
    {"txtOpenFile", "centralwidget", {80, 8, 257, 21}, "", true, 30},
    {"cmdBrowse", "centralwidget", {344, 8, 75, 25}, "&Browse...", true, 30},
    {"Label2", "centralwidget", {8, 40, 65, 17}, "Output To", true, 0},
    {"txtOutFile", "centralwidget", {80, 40, 257, 21}, "", true, 150},
    {"cmdBrowseOut", "centralwidget", {344, 40, 75, 25}, "&Browse...", true, 150},
    {"lblWarning", "centralwidget", {0, 64, 153, 121}, kWarning, true, 0},
    {"GroupBox1", "centralwidget", {160, 80, 177, 105}, "Select Part of File to Display", true, 60},
    {"rb1k", "GroupBox1", {8, 16, 105, 17}, "First 1 Kb of File", true, 70},
    {"rb8K", "GroupBox1", {8, 32, 105, 17}, "First 8 Kb of File", true, 80},
    {"rbUser", "GroupBox1", {8, 48, 105, 17}, "User Specified...", true, 90},
    {"rbTotal", "GroupBox1", {8, 72, 89, 17}, "Total File (Kb)", true, 100},
    {"txtUser", "GroupBox1", {112, 48, 57, 21}, "0", false, 110},
    {"txtTotal", "GroupBox1", {112, 16, 57, 21}, "0", true, 120},
    {"cmdProcess", "centralwidget", {344, 128, 73, 25}, "&Process", true, 160},
    {"cmdClose", "centralwidget", {344, 160, 75, 25}, "&Close", true, 50},
    {"pgb", "centralwidget", {0, 192, 417, 17}, "", true, 130},
    {"ssb", "centralwidget", {0, 211, 422, 19}, "", true, 40},
};

TEST_F(WindowTest, StartsWithEveryControlInItsDesignedState) {
  OpenWithEditor();
  for (const ControlRow& row : kControls) {
    SCOPED_TRACE(row.name);
    QWidget* w = Find(row.name);
    // ASSERT rather than EXPECT: a missing widget would otherwise be dereferenced on the next
    // line, so the whole test stops there.
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->parentWidget()->objectName(), QLatin1String(row.parent));
    EXPECT_EQ(w->geometry(), row.geometry);
    EXPECT_EQ(TextOf(w), QString::fromLatin1(row.text));
    EXPECT_EQ(w->isEnabled(), row.enabled);
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->property("helpContext").toInt(), row.help);
  }

  EXPECT_EQ(window->windowTitle(), QStringLiteral("Octaview File Reader by Tavrix"));
  EXPECT_EQ(window->property("helpContext").toInt(), 10);
  EXPECT_EQ(window->pos(), QPoint(192, 138));
  EXPECT_EQ(Find("centralwidget")->size(), QSize(422, 230));
  EXPECT_EQ(window->menuBar()->objectName(), QStringLiteral("mnu"));
  EXPECT_FALSE(window->windowIcon().isNull());
  EXPECT_EQ(window->windowIcon().pixmap(32, 32).size(), QSize(32, 32));
  // No "?" button in the title bar; help comes through F1 and the Help menu instead.
  EXPECT_FALSE(window->windowFlags() & Qt::WindowContextHelpButtonHint);

  // Size options: the first chosen; the user size closed.
  EXPECT_TRUE(Find<QRadioButton>("rb1k")->isChecked());
  for (const char* other : {"rb8K", "rbUser", "rbTotal"}) EXPECT_FALSE(Find<QRadioButton>(other)->isChecked()) << other;
  EXPECT_EQ(State().Size(), SizeChoice::First1K);

  // The path fields can be read and copied, not typed into.
  EXPECT_TRUE(Find<QLineEdit>("txtOpenFile")->isReadOnly());
  EXPECT_TRUE(Find<QLineEdit>("txtOutFile")->isReadOnly());
  // QLineEdit's default limit is 32767 characters, so this value holds only if the window raises
  // it.
  EXPECT_EQ(Find<QLineEdit>("txtUser")->maxLength(), std::numeric_limits<int>::max());  // any length

  // The total: bold on yellow. The warning: bold red on yellow, 13 pixels,
  // centred and wrapped.
  // The total: read, not typed into, and passed over by Tab.
  auto* total = Find<QLineEdit>("txtTotal");
  EXPECT_TRUE(total->isReadOnly());
  // With Qt::NoFocus, Tab passes the total by, which is why it never appears in the tab-order test
  // below.
  EXPECT_EQ(total->focusPolicy(), Qt::NoFocus);
  EXPECT_TRUE(total->font().bold());
  EXPECT_EQ(total->palette().color(QPalette::Active, QPalette::Base), QColor(Qt::yellow));
  auto* warning = Find<QLabel>("lblWarning");
  EXPECT_TRUE(warning->font().bold());
  EXPECT_EQ(warning->font().pixelSize(), 13);
  // The warning's 13 pixels are checked against the window's own 11, so the label must set its
  // size itself rather than inherit it.
  EXPECT_EQ(window->font().pixelSize(), 11);
  EXPECT_TRUE(warning->autoFillBackground());
  EXPECT_EQ(warning->palette().color(QPalette::Active, QPalette::Window), QColor(Qt::yellow));
  EXPECT_EQ(warning->palette().color(QPalette::Active, QPalette::WindowText), QColor(Qt::red));
  EXPECT_TRUE(warning->wordWrap());
  EXPECT_TRUE(warning->alignment() & Qt::AlignHCenter);
  EXPECT_TRUE(Find<QLabel>("Label1")->alignment() & Qt::AlignRight);

  // Progress bar 0 to 1024 at 0; both status panels empty, panel 0 1200 wide.
  auto* bar = Find<QProgressBar>("pgb");
  EXPECT_EQ(bar->minimum(), 0);
  EXPECT_EQ(bar->maximum(), 1024);
  EXPECT_EQ(bar->value(), 0);
  EXPECT_EQ(Find<QLabel>("ssbPanel0")->text(), QString());
  EXPECT_EQ(Find<QLabel>("ssbPanel1")->text(), QString());
  // Panel 0 is wider than the 422-pixel client area.
  EXPECT_EQ(Find<QLabel>("ssbPanel0")->width(), 1200);

  // The paths are empty; the focus is in the input field.
  EXPECT_EQ(State().InputFileName(), "");
  EXPECT_EQ(State().OutputFileName(), "");
  EXPECT_EQ(QApplication::focusWidget(), Find("txtOpenFile"));
}

// Seven Tabs from txtOpenFile must visit six controls and wrap back to it; labels, the NoFocus
// total, the disabled txtUser and the unchecked radio buttons are all skipped, and only rb1k, the
// checked one, stands for its group.
TEST_F(WindowTest, TabVisitsTheControlsInTheirOrderAndOnlyTheCheckedRadioButton) {
  OpenWithEditor();
  const std::vector<std::string> expected = {"cmdBrowse",  "txtOutFile", "cmdBrowseOut", "rb1k",
                                             "cmdProcess", "cmdClose",   "txtOpenFile"};
  std::vector<std::string> visited;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    // Keys go to the QWindow so they pass through Qt's normal delivery and shortcut handling, as a
    // real key press would.
    QTest::keyClick(window->windowHandle(), Qt::Key_Tab);
    visited.push_back(QApplication::focusWidget()->objectName().toStdString());
  }
  EXPECT_EQ(visited, expected);
}

// The window grows 50 pixels taller and to 700 wide; only the status bar must follow, pinned 19
// pixels high to the client's bottom edge, while the other controls keep their designed
// rectangles.
TEST_F(WindowTest, StatusBarFollowsTheBottomEdgeOverTheFullWidth) {
  OpenWithEditor();
  window->resize(700, window->height() + 50);
  QWidget* client = Find("centralwidget");
  QWidget* ssb = Find("ssb");
  EXPECT_EQ(ssb->geometry(), QRect(0, client->height() - 19, client->width(), 19));
  // The grip sits at the bar's right end; every other control stays put.
  auto* grip = ssb->findChild<QSizeGrip*>();
  ASSERT_NE(grip, nullptr);
  // QRect::right() is left + width - 1, so this places the grip's last pixel on the bar's last
  // column.
  EXPECT_EQ(grip->geometry().right(), ssb->width() - 1);
  EXPECT_EQ(Find("cmdClose")->geometry(), QRect(344, 160, 75, 25));
  EXPECT_EQ(Find("pgb")->geometry(), QRect(0, 192, 417, 17));
}

// ---- Menus ------------------------------------------------------------------------------

struct MenuRow {
  const char* name;   // the item
  const char* menu;   // the menu it is in; null: the menu bar
  const char* text;   // as shown, with its access key
  int help;
};

// The separators N1, N2 and N3 have empty text and no help number; rows for a menu are listed in
// the order the menu must show them.
const MenuRow kMenus[] = {
    {"mnuFile", nullptr, "&File", 190},
    {"mnuFileOpen", "mnuFile", "&Open...", 200},
    {"mnuFileOutput", "mnuFile", "Output &To...", 210},
    {"mnuProcess", "mnuFile", "&Process", 220},
    {"N1", "mnuFile", "", 0},
    {"mnuExit", "mnuFile", "E&xit", 240},
    {"mnuOptions", nullptr, "&Options", 250},
    {"mnuK1", "mnuOptions", "First &1K", 260},
    {"mnuK8", "mnuOptions", "First &8K", 270},
    {"mnuUserSet", "mnuOptions", "&User Set", 280},  // the automatic access key
    {"mnuTotalFile", "mnuOptions", "&Total File", 290},
    {"N3", "mnuOptions", "", 0},
    {"mnuSetEditor", "mnuOptions", "&Set Editor", 310},
    {"mnuHelp", nullptr, "&Help", 320},
    {"mnuContextHelp", "mnuHelp", "&Context Help", 10},
    {"N2", "mnuHelp", "", 0},
    {"mnuAbout", "mnuHelp", "&About", 10},
};

TEST_F(WindowTest, MenusHoldTheirItemsInOrderWithAccessKeysAndHelpNumbers) {
  Build();
  std::map<std::string, std::vector<std::string>> order;
  // Groups item names by the menu that holds them, in table order, with null mapped to "mnu", the
  // menu bar's object name; the std::map only fixes the order the menus are checked in.
  for (const MenuRow& row : kMenus) order[row.menu ? row.menu : "mnu"].push_back(row.name);

  for (const auto& [menuName, names] : order) {
    SCOPED_TRACE(menuName);
    QWidget* menu = Find(menuName.c_str());
    std::vector<std::string> actual;
    for (QAction* a : menu->actions())
      actual.push_back(a->menu() ? a->menu()->objectName().toStdString() : a->objectName().toStdString());
    EXPECT_EQ(actual, names);
  }

  for (const MenuRow& row : kMenus) {
    SCOPED_TRACE(row.name);
    QAction* action = nullptr;
    int help = 0;
    // Top-level menus are QMenu objects: their text comes from menuAction() and their help number
    // from the QMenu itself; plain items are found as QActions.
    if (auto* menu = window->findChild<QMenu*>(QLatin1String(row.name))) {
      action = menu->menuAction();
      help = menu->property("helpContext").toInt();
    } else {
      action = window->findChild<QAction*>(QLatin1String(row.name));
      ASSERT_NE(action, nullptr);
      help = action->property("helpContext").toInt();
    }
    EXPECT_EQ(action->text(), QString::fromLatin1(row.text));
    EXPECT_EQ(help, row.help);
    // An item is a separator exactly when its row text is empty.
    EXPECT_EQ(action->isSeparator(), row.text[0] == '\0');
    EXPECT_TRUE(action->shortcut().isEmpty());
    EXPECT_FALSE(action->isCheckable());
    EXPECT_TRUE(action->isEnabled());
    EXPECT_TRUE(action->icon().isNull());
  }
  // QKeySequence::mnemonic takes the letter after '&', so "&User Set" must give Alt+U.
  EXPECT_EQ(QKeySequence::mnemonic(Find<QAction>("mnuUserSet")->text()), QKeySequence(Qt::ALT | Qt::Key_U));
}

TEST_F(WindowTest, AltBPressesTheFirstOfTheTwoBrowseButtons) {
  OpenWithEditor();
  // Each Alt+B opens the input choice once, so two cancelled scripts are queued for the two
  // presses.
  dialogs.openScripts = {CancelDialog(), CancelDialog()};  // each press opens the input choice
  QSignalSpy first(Find<QPushButton>("cmdBrowse"), &QPushButton::clicked);
  QSignalSpy second(Find<QPushButton>("cmdBrowseOut"), &QPushButton::clicked);
  for (int press = 1; press <= 2; ++press) {
    QTest::keyClick(window->windowHandle(), Qt::Key_B, Qt::AltModifier);
    // A button pressed by its access key clicks after a delay, so the count is polled until it
    // reaches this press's number.
    EXPECT_TRUE(QTest::qWaitFor([&] { return first.count() == press; })) << press;
  }
  EXPECT_EQ(second.count(), 0);
}

// ---- Size options and their menu mirrors ---------------------------------------------------

// One step of the user: click a radio button, pick a menu item, type into
// the user size, put the focus somewhere, or press an arrow key.
struct Step {
  // Down ignores its target; for Type the target is the text typed rather than a widget name.
  enum Kind { Click, Menu, Type, Focus, Down } kind;
  const char* target;
};

struct SizeCase {
  const char* title;
  std::vector<Step> steps;
  // The object name of the radio button that must be checked after the last step.
  const char* checked;
  bool userEnabled;
  // The object name that QApplication::focusWidget() must have at the end.
  const char* focus;
  const char* userText;
};

// For example, the keyboard case puts the focus on rb1k, then two Down presses move the check from
// rb1k to rb8K and on to rbUser, which enables txtUser and moves the focus into it.
const SizeCase kSizeCases[] = {
    {"User Specified opens the user size and puts the caret in it",
     {{Step::Click, "rbUser"}}, "rbUser", true, "txtUser", "0"},
    {"First 8 Kb afterwards closes it and keeps the typed text",
     {{Step::Click, "rbUser"}, {Step::Type, "300"}, {Step::Click, "rb8K"}}, "rb8K", false, "rb8K", "300"},
    {"Total File closes it too",
     {{Step::Click, "rbUser"}, {Step::Click, "rbTotal"}}, "rbTotal", false, "rbTotal", "0"},
    {"keyboard: the arrow keys choose the options",
     {{Step::Focus, "rb1k"}, {Step::Down, ""}, {Step::Down, ""}}, "rbUser", true, "txtUser", "0"},
    {"Options, First 8K checks its button; the focus stays",
     {{Step::Menu, "mnuK8"}}, "rb8K", false, "txtOpenFile", "0"},
    {"Options, Total File checks its button",
     {{Step::Menu, "mnuTotalFile"}}, "rbTotal", false, "txtOpenFile", "0"},
    {"Options, User Set checks User Specified and puts the focus in the user size",
     {{Step::Menu, "mnuUserSet"}}, "rbUser", true, "txtUser", "0"},
    // The focus leaves the closed field for the next control that can take it.
    {"Options, First 1K after User Set closes the user size",
     {{Step::Menu, "mnuUserSet"}, {Step::Type, "12"}, {Step::Menu, "mnuK1"}}, "rb1k", false, "cmdProcess", "12"},
    {"Options, User Set while User Specified is chosen: only the focus moves",
     {{Step::Click, "rbUser"}, {Step::Type, "77"}, {Step::Focus, "cmdProcess"}, {Step::Menu, "mnuUserSet"}},
     "rbUser", true, "txtUser", "77"},
    {"Options, First 1K while First 1 Kb is chosen: nothing happens",
     {{Step::Focus, "cmdProcess"}, {Step::Menu, "mnuK1"}}, "rb1k", false, "cmdProcess", "0"},
};

// Lets gtest name a failing case by its title instead of dumping the struct's bytes.
void PrintTo(const SizeCase& c, std::ostream* os) { *os << c.title; }

class SizeOptionsTest : public WindowTest, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(SizeOptionsTest, KeepOneOptionAndTheUserSizeInStep) {
  const SizeCase& c = GetParam();
  OpenWithEditor();
  auto* user = Find<QLineEdit>("txtUser");
  const char* radios[] = {"rb1k", "rb8K", "rbUser", "rbTotal"};
  for (const Step& step : c.steps) {
    switch (step.kind) {
      // The click lands inside the 17-pixel-high button near its left end, so it hits the button
      // itself.
      case Step::Click: QTest::mouseClick(Find(step.target), Qt::LeftButton, {}, QPoint(6, 8)); break;
      case Step::Menu: Find<QAction>(step.target)->trigger(); break;
      // Selecting all first makes the typed text replace the field's content, so typing "300"
      // leaves "300" rather than inserting it beside the "0".
      case Step::Type: user->selectAll(); QTest::keyClicks(user, QString::fromLatin1(step.target)); break;
      case Step::Focus: Find(step.target)->setFocus(); break;
      case Step::Down: QTest::keyClick(window->windowHandle(), Qt::Key_Down); break;
    }
    // The invariants hold after every step.
    int checked = 0;
    // After every step exactly one of the four radio buttons is checked, txtUser is enabled only
    // while rbUser is, and txtTotal stays read-only.
    for (const char* r : radios) checked += Find<QRadioButton>(r)->isChecked() ? 1 : 0;
    EXPECT_EQ(checked, 1);
    EXPECT_EQ(user->isEnabled(), Find<QRadioButton>("rbUser")->isChecked());
    EXPECT_TRUE(Find<QLineEdit>("txtTotal")->isReadOnly());
  }
  EXPECT_TRUE(Find<QRadioButton>(c.checked)->isChecked());
  EXPECT_EQ(user->isEnabled(), c.userEnabled);
  EXPECT_EQ(QApplication::focusWidget()->objectName(), QLatin1String(c.focus));
  EXPECT_EQ(user->text(), QString::fromLatin1(c.userText));
  // gtest evaluates the streamed message only when the check fails, so front() is reached only on
  // a non-empty log.
  EXPECT_TRUE(log.entries.empty()) << log.entries.front();
}

// Case names come from the index, because the titles contain spaces, which gtest test names may
// not.
INSTANTIATE_TEST_SUITE_P(Cases, SizeOptionsTest, ::testing::ValuesIn(kSizeCases),
                         [](const ::testing::TestParamInfo<SizeCase>& info) {
                           return "Case" + std::to_string(info.index);
                         });

// ---- F1 ---------------------------------------------------------------------------------------

TEST_F(WindowTest, F1AsksForTheTopicOfTheFocusedControl) {
  OpenWithEditor();
  // txtUser is disabled until rbUser is checked, and a disabled widget cannot take the focus.
  Find<QRadioButton>("rbUser")->setChecked(true);  // so txtUser can take the focus
  const std::pair<const char*, int> rows[] = {
      {"txtOpenFile", 30}, {"cmdBrowse", 30}, {"txtOutFile", 150}, {"cmdBrowseOut", 150},
      {"rb1k", 70},        {"rb8K", 80},      {"rbUser", 90},      {"rbTotal", 100},
      {"txtUser", 110},    {"cmdProcess", 160}, {"cmdClose", 50}};
  for (const auto& [name, number] : rows) {
    SCOPED_TRACE(name);
    log.entries.clear();
    Find(name)->setFocus();
    // Stops the test if a control refused the focus, since F1 would otherwise ask about a
    // different control.
    ASSERT_EQ(QApplication::focusWidget(), Find(name));
    QTest::keyClick(window->windowHandle(), Qt::Key_F1);
    EXPECT_EQ(log.entries, std::vector<std::string>{"help: " + std::string(kHelpFile) + "|1|" + std::to_string(number)});
  }
}

// A widget whose number is 0 takes the first non-zero one found walking up through its parents,
// ending at the window's 10; null also gives 10, and a menu item with 0 takes its menu's number,
// so mnuSetEditor falls to mnuOptions' 250.
TEST_F(WindowTest, HelpNumbersFallBackToTheNearestEnclosingOneEndingAtTheWindow) {
  Build();
  EXPECT_EQ(HelpNumberFor(window.get(), Find("Label1")), 10);         // no number: the window's
  EXPECT_EQ(HelpNumberFor(window.get(), Find("lblWarning")), 10);
  EXPECT_EQ(HelpNumberFor(window.get(), Find("ssbPanel0")), 40);      // inside the status bar
  EXPECT_EQ(HelpNumberFor(window.get(), Find("txtTotal")), 120);
  EXPECT_EQ(HelpNumberFor(window.get(), nullptr), 10);
  // Setting the property to 0 makes txtUser behave like a control with no number, exposing
  // GroupBox1's 60.
  Find("txtUser")->setProperty("helpContext", 0);
  EXPECT_EQ(HelpNumberFor(window.get(), Find("txtUser")), 60);        // the group box's
  Find<QAction>("mnuSetEditor")->setProperty("helpContext", 0);
  EXPECT_EQ(HelpNumberFor(window.get(), Find<QMenu>("mnuOptions"), Find<QAction>("mnuSetEditor")), 250);
}

struct MenuHelpRow {
  const char* menu;
  const char* item;  // null: the menu is open with nothing highlighted
  int number;
};

// A row without an item opens the menu with nothing highlighted, and F1 must then give the menu's
// own number: 190, 250 or 320.
TEST_F(WindowTest, F1InAnOpenMenuAsksForTheTopicOfTheHighlightedItem) {
  OpenWithEditor();
  const MenuHelpRow rows[] = {
      {"mnuFile", "mnuFileOpen", 200}, {"mnuFile", "mnuFileOutput", 210}, {"mnuFile", "mnuProcess", 220},
      {"mnuFile", "mnuExit", 240},     {"mnuFile", nullptr, 190},         {"mnuOptions", "mnuK1", 260},
      {"mnuOptions", "mnuK8", 270},    {"mnuOptions", "mnuUserSet", 280}, {"mnuOptions", "mnuTotalFile", 290},
      {"mnuOptions", "mnuSetEditor", 310}, {"mnuOptions", nullptr, 250},  {"mnuHelp", "mnuContextHelp", 10},
      {"mnuHelp", "mnuAbout", 10},     {"mnuHelp", nullptr, 320}};
  for (const MenuHelpRow& row : rows) {
    SCOPED_TRACE(std::string(row.menu) + " " + (row.item ? row.item : "-"));
    log.entries.clear();
    auto* menu = Find<QMenu>(row.menu);
    menu->popup(window->mapToGlobal(QPoint(0, 0)));
    // Keys are sent only once the popup is on screen; earlier they could reach the window instead.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    if (row.item) menu->setActiveAction(Find<QAction>(row.item));
    QTest::keyClick(menu, Qt::Key_F1);
    EXPECT_TRUE(menu->isVisible());  // F1 leaves the menu open
    // Each popup is closed so that the next row opens its menu with none still showing.
    menu->close();
    EXPECT_EQ(log.entries, std::vector<std::string>{"help: " + std::string(kHelpFile) + "|1|" + std::to_string(row.number)});
  }
}

TEST_F(WindowTest, WhileTheMenuBarHasTheFocusItsHighlightedTitleGivesTheNumber) {
  OpenWithEditor();
  auto* bar = window->menuBar();
  bar->setActiveAction(Find<QMenu>("mnuOptions")->menuAction());
  EXPECT_EQ(HelpNumberFor(window.get(), bar), 250);
  // Highlighting the menu bar title can open mnuOptions, so it is closed to leave the window as it
  // was.
  Find<QMenu>("mnuOptions")->close();
}

TEST_F(WindowTest, ContextHelpAsksForTheTopicsWindow) {
  OpenWithEditor();
  Find<QAction>("mnuContextHelp")->trigger();
  // Context Help logs the help file with 11 and 0 rather than a control's topic.
  EXPECT_EQ(log.entries, std::vector<std::string>{"help: " + std::string(kHelpFile) + "|11|0"});
}

// The services are built by hand with no help viewer given, so F1 must open the window's own
// HelpWindow at the focused control's topic, 160 for cmdProcess.
TEST_F(WindowTest, WithoutAViewerGivenF1GoesToOurHelpWindow) {
  RecordSettings("[Options]\r\nEditor=/opt/tools/ed\r\n");
  TfrmOctaview::Services s;
  s.dialogs = &dialogs;
  s.launcher = &launcher;
  s.settingsPath = SettingsPath();
  window = std::make_unique<TfrmOctaview>(s);
  window->show();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
  Find("cmdProcess")->setFocus();
  QTest::keyClick(window->windowHandle(), Qt::Key_F1);
  HelpWindow* viewer = nullptr;
  // The viewer is looked for among the application's top-level widgets, so it must be shown as a
  // window of its own.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* found = qobject_cast<HelpWindow*>(w)) viewer = found;
  ASSERT_NE(viewer, nullptr);
  EXPECT_TRUE(viewer->isVisible());
  EXPECT_EQ(viewer->CurrentTopic(), 160);
  EXPECT_TRUE(viewer->windowTitle().contains(QStringLiteral("OCTAVIEW.HLP"), Qt::CaseInsensitive));
}

TEST_F(WindowTest, AboutShowsANewModalBoxOwnedByTheWindowEachTime) {
  OpenWithEditor();
  // Two rounds prove that each trigger makes a fresh box: the answerer presses OK on each, and
  // afterwards no box remains among the window's children.
  for (int showing = 0; showing < 2; ++showing) {
    QWidget* owner = nullptr;
    bool modal = false;
    ModalAnswerer<TTavrixAboutForm> answerer([&](TTavrixAboutForm* box) {
      owner = box->parentWidget();
      modal = box->isModal();
      box->btnOKClick();
    });
    Find<QAction>("mnuAbout")->trigger();
    EXPECT_TRUE(answerer.Answered());
    EXPECT_EQ(owner, window.get());
    EXPECT_TRUE(modal);
    EXPECT_TRUE(window->findChildren<TTavrixAboutForm*>().isEmpty());  // destroyed
  }
  EXPECT_TRUE(log.entries.empty()) << log.entries.front();
}

TEST_F(WindowTest, F1InTheAboutBoxAsksForTheFormsTopic) {
  OpenWithEditor();
  bool open = false;
  ModalAnswerer<TTavrixAboutForm> answerer([&](TTavrixAboutForm* box) {
    // A shown modal box is the active window on a desktop; offscreen, under
    // a loaded run, activation can lag, and F1 is a shortcut of the active one.
    QApplication::setActiveWindow(box);
    QTest::keyClick(box->btnOK, Qt::Key_F1);
    open = box->isVisible();  // help comes beside the box, which stays
    box->btnOKClick();
  });
  Find<QAction>("mnuAbout")->trigger();
  ASSERT_TRUE(answerer.Answered());
  EXPECT_TRUE(open);
  EXPECT_EQ(log.entries, std::vector<std::string>{"help: " + std::string(kHelpFile) + "|1|10"});
}

// ---- Closing ----------------------------------------------------------------------------------

struct CloseCase {
  const char* route;
  int answer;
  bool closes;
};

void PrintTo(const CloseCase& c, std::ostream* os) { *os << c.route << ", answer " << c.answer; }

class CloseTest : public WindowTest, public ::testing::WithParamInterface<CloseCase> {};

// Each route must raise the same question once; only mrYes closes the window, and after any other
// answer the window must still respond to its menus.
TEST_P(CloseTest, EveryRouteAsksAndOnlyYesCloses) {
  const CloseCase& c = GetParam();
  OpenWithEditor();
  dialogs.answers = {c.answer};
  const std::string route = c.route;
  if (route == "Close button") QTest::mouseClick(Find("cmdClose"), Qt::LeftButton);
  if (route == "File, Exit") Find<QAction>("mnuExit")->trigger();
  if (route == "Alt+C") QTest::keyClick(window->windowHandle(), Qt::Key_C, Qt::AltModifier);
  // Closing the QWindow sends the close event the window system would send for the close box or
  // Alt+F4.
  if (route == "window manager") window->windowHandle()->close();  // the close box, Alt+F4
  // A button pressed by its access key clicks a moment later.
  EXPECT_TRUE(QTest::qWaitFor([&] { return !log.entries.empty(); }));
  EXPECT_EQ(log.entries, std::vector<std::string>{"question: Confirm Close?"});
  EXPECT_EQ(window->isVisible(), !c.closes);
  if (!c.closes) {
    // Still fully usable.
    Find<QAction>("mnuK8")->trigger();
    EXPECT_TRUE(Find<QRadioButton>("rb8K")->isChecked());
  }
}

// Four routes times three answers give the twelve parameter cases.
std::vector<CloseCase> CloseCases() {
  std::vector<CloseCase> cases;
  for (const char* route : {"Close button", "File, Exit", "Alt+C", "window manager"}) {
    cases.push_back({route, mrYes, true});
    cases.push_back({route, mrNo, false});
    cases.push_back({route, mrCancel, false});
  }
  return cases;
}

// Characters that are not letters or digits become '_' and the answer's number is appended, so
// "Alt+C" becomes "Alt_C_" followed by that number.
INSTANTIATE_TEST_SUITE_P(Routes, CloseTest, ::testing::ValuesIn(CloseCases()),
                         [](const ::testing::TestParamInfo<CloseCase>& info) {
                           std::string name = info.param.route;
                           for (char& ch : name)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name + "_" + std::to_string(info.param.answer);
                         });

}  // namespace
}  // namespace ov::test
