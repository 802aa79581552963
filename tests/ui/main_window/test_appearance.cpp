// The main window and the About box as the desktops people run show them:
// under each style and palette (run again by CTest with DejaVu Sans alone,
// at 192 dots per inch and under qt6ct), the size's digits and the link read,
// every caption fits its control and no two controls overlap.
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontInfo>
#include <QGroupBox>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpIndexWidget>
#include <QHelpSearchEngine>
#include <QHelpSearchQueryWidget>
#include <QHash>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "support/ui_doubles.h"
#include "ui/about/TavrixAbout.h"
#include "ui/common/readable_colours.h"
#include "ui/help/help_window.h"

namespace ov::test {
namespace {

// ---- The measuring instrument -----------------------------------------------------------

// Reference figures from WCAG 2 and common checkers.
TEST(ContrastRatio, GivesTheWcagFigures) {
  // Black on white gives the largest ratio WCAG allows, and the next line checks that swapping the
  // two colours gives the same figure.
  EXPECT_NEAR(ContrastRatio(Qt::black, Qt::white), 21.0, 0.01);
  EXPECT_NEAR(ContrastRatio(Qt::white, Qt::black), 21.0, 0.01);
  EXPECT_NEAR(ContrastRatio(Qt::black, Qt::yellow), 19.56, 0.01);
  EXPECT_NEAR(ContrastRatio(Qt::white, Qt::yellow), 1.07, 0.01);
  EXPECT_NEAR(ContrastRatio(Qt::blue, Qt::white), 8.59, 0.01);
  // Grey 0x777777 on white falls just under 4.5:1, so this checks the rounding near the figure
  // most checkers treat as the line for body text.
  EXPECT_NEAR(ContrastRatio(QColor(0x77, 0x77, 0x77), Qt::white), 4.48, 0.01);
  EXPECT_NEAR(ContrastRatio(Qt::red, Qt::yellow), 3.72, 0.01);
  // Pure blue on the dark palette's window colour reads below 2:1, a pair where both colours are
  // dark.
  EXPECT_NEAR(ContrastRatio(QColor(0x0000ff), QColor(0x222020)), 1.89, 0.01);
}

// What a grabbed control shows: its background is the commonest colour in
// `area`, its text the colour there that stands out most from it.
struct Shown {
  QColor background;
  QColor text;
  // ContrastRatio does not depend on argument order, so the text colour may be lighter or darker
  // than the background.
  double Contrast() const { return ContrastRatio(text, background); }
};

// Every pixel colour in `area` is counted, the most frequent becomes the background, and the
// colour with the highest ratio against it becomes the text. On a yellow field with black digits,
// for example, yellow wins the count, and black beats the grey edge pixels because it stands
// further from yellow. Ties go to whichever colour the hash visits first.
Shown Measure(QWidget* w, QRect area) {
  // grab() draws the widget and its children. The conversion to RGB32 makes every pixel opaque, so
  // equal colours give equal QRgb keys.
  const QImage image = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
  // Clipping keeps pixel() inside the image. An area wholly outside leaves the count empty, and
  // both colours stay black.
  area &= image.rect();
  QHash<QRgb, int> count;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) ++count[image.pixel(x, y)];
  // Colour 0 starts with a count of 0 (value() returns 0 for a missing key), so the first colour
  // counted replaces it.
  QRgb background = 0;
  for (auto it = count.cbegin(); it != count.cend(); ++it)
    if (it.value() > count.value(background)) background = it.key();
  // Text starts equal to the background, a ratio of 1, so any other colour replaces it. A
  // single-coloured area reports a contrast of 1.
  Shown shown{QColor(background), QColor(background)};
  for (auto it = count.cbegin(); it != count.cend(); ++it)
    if (ContrastRatio(QColor(it.key()), shown.background) > shown.Contrast()) shown.text = QColor(it.key());
  return shown;
}

// ---- The looks ---------------------------------------------------------------------------

// The colours of qt6ct's "darker" scheme (/usr/share/qt6ct/colors/darker.conf),
// whose link colour reads at only 4.1:1 on its window colour.
QPalette DarkPalette() {
  // Roles not listed keep the values a default-constructed QPalette gives them.
  QPalette p;
  const std::pair<QPalette::ColorRole, QRgb> roles[] = {
      {QPalette::WindowText, 0xffffff}, {QPalette::Button, 0x424245},     {QPalette::Light, 0x979797},
      {QPalette::Midlight, 0x5e5c5b},   {QPalette::Dark, 0x302f2e},       {QPalette::Mid, 0x4a4947},
      {QPalette::Text, 0xffffff},       {QPalette::BrightText, 0xffffff}, {QPalette::ButtonText, 0xffffff},
      {QPalette::Base, 0x3d3d3d},       {QPalette::Window, 0x222020},     {QPalette::Shadow, 0xe7e4e0},
      {QPalette::Highlight, 0x12608a},  {QPalette::HighlightedText, 0xf9f9f9}, {QPalette::Link, 0x0986d3},
      {QPalette::LinkVisited, 0xa70b06}, {QPalette::AlternateBase, 0x5c5b5a}};
  // setColor without a group sets the role in every colour group.
  for (const auto& [role, rgb] : roles) p.setColor(role, QColor(rgb));
  // This runs after the loop so that the Disabled group alone gets grey text, keeping disabled
  // captions apart from enabled ones.
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    p.setColor(QPalette::Disabled, role, QColor(0x808080));
  return p;
}

// Desktop keeps the palette in force when the test starts, StylesOwn takes the style's
// standardPalette, and Dark takes DarkPalette.
enum class Colours { Desktop, StylesOwn, Dark };

struct Look {
  const char* name;
  const char* style;  // null: the desktop's
  Colours colours;
};

// Each name becomes the test's name suffix in INSTANTIATE_TEST_SUITE_P, so names must be unique
// and use only letters, digits and underscores.
const Look kLooks[] = {
    {"Desktop", nullptr, Colours::Desktop},
    {"Fusion", "Fusion", Colours::StylesOwn},
    {"FusionDark", "Fusion", Colours::Dark},
    {"Windows", "Windows", Colours::StylesOwn},
    {"WindowsDark", "Windows", Colours::Dark},
    {"Adwaita", "Adwaita", Colours::StylesOwn},
    {"AdwaitaDarkPalette", "Adwaita", Colours::Dark},
    {"AdwaitaDark", "Adwaita-Dark", Colours::StylesOwn},
    {"AdwaitaDarkDarkPalette", "Adwaita-Dark", Colours::Dark},
};

// Lets gtest print a parameter by its name instead of as raw bytes.
void PrintTo(const Look& look, std::ostream* out) { *out << look.name; }

class AppearanceTest : public WindowTest, public ::testing::WithParamInterface<Look> {
 protected:
  // The style's name and the palette are saved before anything changes, so TearDown can restore
  // them for the next parameter.
  void SetUp() override {
    WindowTest::SetUp();
    // The name is kept, not the pointer: QApplication::setStyle deletes the style it replaces, so
    // a saved pointer would dangle.
    originalStyle_ = QApplication::style()->name();
    originalPalette_ = QApplication::palette();
    const Look& look = GetParam();
    if (look.style != nullptr) {
      QStyle* style = QStyleFactory::create(QString::fromLatin1(look.style));
      // tools/setup.sh installs adwaita-qt6, so CI always has every style.
      if (style == nullptr) GTEST_SKIP() << "the style " << look.style << " is not installed";
      // QApplication takes ownership of `style`.
      QApplication::setStyle(style);
    }
    // This comes after setStyle, so standardPalette is the new style's, not the previous one's.
    if (look.colours == Colours::StylesOwn) QApplication::setPalette(QApplication::style()->standardPalette());
    if (look.colours == Colours::Dark) QApplication::setPalette(DarkPalette());
    // An ASSERT inside a helper returns only from the helper. HasFatalFailure catches that, and
    // the skip keeps the test body from running under the wrong setting.
    CheckTheRunsSetting();
    if (HasFatalFailure()) GTEST_SKIP();
  }

  // The QString overload of setStyle builds the saved style again through the style factory.
  void TearDown() override {
    WindowTest::TearDown();
    QApplication::setStyle(originalStyle_);
    QApplication::setPalette(originalPalette_);
  }

  // CTest runs this table in several settings; each must really be in force,
  // or its run would prove nothing.
  static void CheckTheRunsSetting();

  QString originalStyle_;
  QPalette originalPalette_;
};

QString Plain(QString caption) { return caption.remove(QLatin1Char('&')); }

// Where a radio button really draws: its circle and its caption's text.
QRect DrawnRect(const QWidget* w) {
  // Any other widget draws over its whole geometry, in its parent's coordinates.
  auto* radio = qobject_cast<const QRadioButton*>(w);
  if (radio == nullptr) return w->geometry();
  QStyleOptionButton option;
  // initFrom copies the widget's rect, state, palette and direction, which the style needs to
  // place the sub-elements.
  option.initFrom(radio);
  option.text = radio->text();
  const QRect indicator = radio->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, radio);
  const QRect room = radio->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, radio);
  // Plain drops the mnemonic ampersands, which are not drawn, so the width measured is the
  // caption's drawn width.
  const QSize text(radio->fontMetrics().horizontalAdvance(Plain(radio->text())), radio->fontMetrics().height());
  // The caption is placed as the style does, left-aligned and vertically centred in the contents
  // rect, then united with the circle and moved into parent coordinates by pos(). A wide radio
  // button with a short caption therefore yields a rect much narrower than its geometry.
  return (indicator | QStyle::alignedRect(Qt::LeftToRight, Qt::AlignLeft | Qt::AlignVCenter, text, room))
      .translated(radio->pos());
}

TEST_P(AppearanceTest, SizeDigitsAndWarningKeepTheirFixedColours) {
  OpenWithEditor();
  auto* total = Find<QLineEdit>("txtTotal");
  // Seven digits cover enough pixels for the digits' colour to show up in the count.
  total->setText(QStringLiteral("1048576"));
  // Inside the field's frame: the yellow and the digits only.
  const Shown digits = Measure(total, total->rect().adjusted(3, 3, -3, -3));
  // name() gives lowercase "#rrggbb", which makes exact string comparison possible.
  EXPECT_EQ(digits.background.name().toStdString(), "#ffff00");
  EXPECT_GE(digits.Contrast(), kReadableContrast) << "digits " << qPrintable(digits.text.name());

  // The design's red on its yellow, whatever the palette.
  auto* warning = Find<QLabel>("lblWarning");
  const Shown text = Measure(warning, warning->rect());
  EXPECT_EQ(text.background.name().toStdString(), "#ffff00");
  // Pure red must appear and nothing must stand further from the yellow, so neither the palette
  // nor the smoothing of glyph edges may change the design's colours.
  EXPECT_EQ(text.text.name().toStdString(), "#ff0000");
}

// findChildren is recursive, so controls inside group boxes are checked too. Each type is measured
// against the room its style gives the caption.
TEST_P(AppearanceTest, EveryCaptionFitsItsControl) {
  OpenWithEditor();
  for (QWidget* w : Find("centralwidget")->findChildren<QWidget*>()) {
    SCOPED_TRACE(w->objectName().toStdString());
    const QFontMetrics metrics = w->fontMetrics();
    QStyleOptionButton option;
    option.initFrom(w);
    if (auto* radio = qobject_cast<QRadioButton*>(w)) {
      option.text = radio->text();
      const QRect room = w->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, w);
      EXPECT_LE(metrics.horizontalAdvance(Plain(radio->text())), room.width());
      EXPECT_LE(metrics.height(), room.height());
      // The circle's rect is in widget coordinates, the same as rect().
      EXPECT_TRUE(w->rect().contains(w->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, w)))
          << "the circle is cut";
    } else if (auto* button = qobject_cast<QPushButton*>(w)) {
      option.text = button->text();
      const QRect room = w->style()->subElementRect(QStyle::SE_PushButtonContents, &option, w);
      EXPECT_LE(metrics.horizontalAdvance(Plain(button->text())), room.width());
      EXPECT_LE(metrics.height(), room.height());
    } else if (auto* label = qobject_cast<QLabel*>(w); label != nullptr && !label->text().isEmpty()) {
      const QRect room = label->contentsRect();
      // boundingRect is limited to the room's width. With word wrap, lines wrap and the height
      // grows; without it, one line's width is compared.
      const int flags = label->wordWrap() ? Qt::TextWordWrap : 0;
      const QRect needed = metrics.boundingRect(room, flags | int(label->alignment()), label->text());
      EXPECT_LE(needed.width(), room.width());
      EXPECT_LE(needed.height(), room.height());
    } else if (auto* box = qobject_cast<QGroupBox*>(w)) {
      QStyleOptionGroupBox boxOption;
      boxOption.initFrom(box);
      boxOption.text = box->title();
      boxOption.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
      const QRect title = box->style()->subControlRect(QStyle::CC_GroupBox, &boxOption, QStyle::SC_GroupBoxLabel, box);
      EXPECT_TRUE(box->rect().contains(title));
      // The title is measured as written, ampersands included.
      EXPECT_GE(title.width(), metrics.horizontalAdvance(box->title()));
      // The first control inside stays below the title.
      for (QWidget* inside : box->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        EXPECT_GE(DrawnRect(inside).top(), title.bottom()) << inside->objectName().toStdString();
    }
  }
}

TEST_P(AppearanceTest, NoTwoControlsOverlap) {
  OpenWithEditor();
  // Siblings are compared within each parent, because geometries are only comparable among
  // children of the same widget.
  for (const char* parent : {"centralwidget", "GroupBox1"}) {
    const QList<QWidget*> siblings = Find(parent)->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* a : siblings) {
      EXPECT_TRUE(a->parentWidget()->rect().contains(DrawnRect(a))) << a->objectName().toStdString();
      // Every ordered pair is checked, so an overlap is reported once from each side.
      for (QWidget* b : siblings) {
        if (a == b) continue;
        EXPECT_FALSE(DrawnRect(a).intersects(DrawnRect(b)))
            << a->objectName().toStdString() << " and " << b->objectName().toStdString();
      }
    }
  }
}

TEST_P(AppearanceTest, AboutLinkReadsOnTheWindowAndDisclaimerFits) {
  OpenWithEditor();
  // The About box takes the fixture's launcher and dialog doubles and is parented to the main
  // window.
  TTavrixAboutForm box(window.get(), launcher, &dialogs);
  box.show();
  const Shown link = Measure(box.lblURL, box.lblURL->rect());
  // A background equal to the window colour shows that the label paints no fill of its own behind
  // the link.
  EXPECT_EQ(link.background.name().toStdString(), box.palette().color(QPalette::Window).name().toStdString());
  EXPECT_GE(link.Contrast(), kReadableContrast) << "link " << qPrintable(link.text.name());
  // The link keeps the desktop's link colour wherever that reads.
  if (ContrastRatio(box.palette().color(QPalette::Link), box.palette().color(QPalette::Window)) >= kReadableContrast) {
    // Up to the smoothing of the glyphs' edges.
    const QColor desktop = box.palette().color(QPalette::Link);
    // A tolerance of 8 per channel allows for the text pixel picked by Measure being a smoothed
    // edge next to the exact link colour.
    EXPECT_LE(std::max({std::abs(link.text.red() - desktop.red()), std::abs(link.text.green() - desktop.green()),
                        std::abs(link.text.blue() - desktop.blue())}),
              8)
        << link.text.name().toStdString() << " for " << desktop.name().toStdString();
  }

  // Each line of the disclaimer must fit on one line, without wrapping, inside the label's
  // contents rect.
  const QFontMetrics metrics = box.lblComments->fontMetrics();
  for (const QString& line : box.lblComments->text().split(QLatin1Char('\n')))
    EXPECT_LE(metrics.horizontalAdvance(line), box.lblComments->contentsRect().width()) << line.toStdString();
}

// Where the first few links of the topic shown lie, each on one line, in the
// text browser's viewport: each is scrolled into view and measured there.
std::vector<Shown> ShownLinks(QTextBrowser* topic) {
  // At most three links are collected. A link is kept only if it lies on one line, is wider than 2
  // pixels, and fits inside the viewport after scrolling.
  std::vector<Shown> shown;
  QScrollBar* scroll = topic->verticalScrollBar();
  for (QTextBlock block = topic->document()->begin(); block.isValid() && shown.size() < 3; block = block.next()) {
    for (auto it = block.begin(); !it.atEnd() && shown.size() < 3; ++it) {
      const QTextFragment part = it.fragment();
      if (!part.isValid() || !part.charFormat().isAnchor()) continue;
      QTextCursor cursor(topic->document());
      cursor.setPosition(part.position());
      // cursorRect is in viewport coordinates, so adding its top scrolls the link to the
      // viewport's top. For example, a link 350 pixels down with the scroll bar at 0 moves to
      // value 350, unless the bar's maximum clamps it.
      scroll->setValue(scroll->value() + topic->cursorRect(cursor).top());
      const QRect start = topic->cursorRect(cursor);
      cursor.setPosition(part.position() + part.length());
      const QRect end = topic->cursorRect(cursor);
      // Stopping one pixel left of the end cursor keeps the cursor column, and whatever follows
      // the link, out of the area.
      const QRect area(start.topLeft(), QPoint(end.left() - 1, start.bottom()));
      if (start.top() == end.top() && end.left() > start.left() + 2 && topic->viewport()->rect().contains(area))
        shown.push_back(Measure(topic->viewport(), area));
    }
  }
  return shown;
}

// The help window's texts as drawn: the topic's links on the topic's
// background, and the Contents and Index entries, plain, on the alternate
// row colour and selected.
TEST_P(AppearanceTest, HelpLinksAndEntriesReadOnTheirBackgrounds) {
  HelpWindow help;
  // Opens the help on a topic chosen by context number.
  help.WinHelp("OCTAVIEW.HLP", HelpViewer::HELP_CONTEXT, 160);
  // Waiting for exposure makes sure grab() draws the real, laid-out contents.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&help));
  auto* topic = help.findChild<QTextBrowser*>(QStringLiteral("txtTopic"));
  ASSERT_NE(topic, nullptr);
  const std::vector<Shown> links = ShownLinks(topic);
  // Without at least one link, the loop would check nothing.
  ASSERT_FALSE(links.empty());
  for (const Shown& link : links) {
    // The figures are printed for every look, so runs can be compared even when they pass.
    std::printf("contrast %s help link %.2f\n", GetParam().name, link.Contrast());
    EXPECT_GE(link.Contrast(), kReadableContrast)
        << "link " << qPrintable(link.text.name()) << " on " << qPrintable(link.background.name());
  }

  help.WinHelp("OCTAVIEW.HLP", HelpViewer::HELP_FINDER, 0);
  QHelpContentModel* contents = help.HelpEngine()->contentModel();
  QHelpIndexModel* index = help.HelpEngine()->indexModel();
  // The index must have more than two rows because three rows are measured below. The contents
  // tree gets its extra rows from expandAll.
  ASSERT_TRUE(QTest::qWaitFor([&] {
    return !contents->isCreatingContents() && contents->rowCount() > 0 && !index->isCreatingIndex() &&
           index->rowCount() > 2;
  }));
  auto* tree = help.findChild<QHelpContentWidget*>();
  auto* list = help.findChild<QHelpIndexWidget*>();
  ASSERT_NE(tree, nullptr);
  ASSERT_NE(list, nullptr);
  auto* tabs = help.findChild<QTabWidget*>();
  ASSERT_NE(tabs, nullptr);
  const std::pair<QAbstractItemView*, const char*> views[] = {{tree, "contents"}, {list, "index"}};
  for (const auto& [view, name] : views) {
    // Selects the tab holding the view, or the first tab if the view's parent is not a tab page.
    tabs->setCurrentIndex(tabs->indexOf(view->parentWidget()) >= 0 ? tabs->indexOf(view->parentWidget()) : 0);
    if (auto* asTree = qobject_cast<QTreeView*>(view)) asTree->expandAll();
    // Making row 0 current selects it, so the first row measured is drawn selected.
    view->setCurrentIndex(view->model()->index(0, 0));
    QApplication::processEvents();
    // The first row selected, the next plain, the one after on the alternate colour if the view has one.
    auto* treeView = qobject_cast<QTreeView*>(view);
    QModelIndex item = view->model()->index(0, 0);
    for (int row = 0; row < 3; ++row) {
      const char* what = row == 0 ? "selected" : "entry";
      // In the tree, indexBelow walks the visible, expanded rows; in the index list, the rows are
      // taken by number.
      if (row > 0) item = treeView != nullptr ? treeView->indexBelow(item) : view->model()->index(row, 0);
      ASSERT_TRUE(item.isValid()) << name << " row " << row;
      // visualRect is in viewport coordinates, matching the viewport grab.
      const Shown entry = Measure(view->viewport(), view->visualRect(item));
      std::printf("contrast %s help %s %s %.2f\n", GetParam().name, name, what, entry.Contrast());
      EXPECT_GE(entry.Contrast(), kReadableContrast) << name << " row " << row << " " << qPrintable(entry.text.name())
                                                     << " on " << qPrintable(entry.background.name());
    }
  }

  // The Search tab's results are links too.
  QHelpSearchEngine* search = help.HelpEngine()->searchEngine();
  // Searching is only possible once the query widget is enabled, and that can take up to 20
  // seconds.
  ASSERT_TRUE(QTest::qWaitFor([&] { return search->queryWidget()->isEnabled(); }, 20000));
  // The spy is connected before search() so that the signal cannot be missed.
  QSignalSpy done(search, &QHelpSearchEngine::searchingFinished);
  search->search(QStringLiteral("ruler"));
  // count() covers a finish signalled during search() itself; otherwise the test waits up to 20
  // seconds.
  ASSERT_TRUE(done.count() > 0 || done.wait(20000));
  auto* results = help.findChild<QTextBrowser*>(QStringLiteral("lstSearchResults"));
  ASSERT_NE(results, nullptr);
  // The third tab is shown so the results browser is laid out and visible in its viewport before
  // ShownLinks measures it.
  tabs->setCurrentIndex(2);
  QApplication::processEvents();
  const std::vector<Shown> found = ShownLinks(results);
  ASSERT_FALSE(found.empty());
  for (const Shown& link : found) {
    std::printf("contrast %s help search link %.2f\n", GetParam().name, link.Contrast());
    EXPECT_GE(link.Contrast(), kReadableContrast)
        << "search link " << qPrintable(link.text.name()) << " on " << qPrintable(link.background.name());
  }
}

INSTANTIATE_TEST_SUITE_P(Looks, AppearanceTest, ::testing::ValuesIn(kLooks),
                         [](const ::testing::TestParamInfo<Look>& info) { return std::string(info.param.name); });

// The settings each run of the table is made in (OCTAVIEW_LOOKS_RUN), put in
// force before the application starts, and what the run then expects to find.
struct LooksRun {
  const char* name;
  const char* font;  // what the windows' Liberation Sans resolves to
  int dpi;           // the screen's logical dots per inch
  bool dark;         // the desktop's own palette is dark
};

// The first entry is the default run when OCTAVIEW_LOOKS_RUN is unset or empty.
const LooksRun kRuns[] = {
    {"liberation", "Liberation Sans", 96, false},
    {"dejavu", "DejaVu Sans", 96, false},
    {"hidpi", "Liberation Sans", 192, false},
    {"qt6ct", "Liberation Sans", 96, true},
};

const LooksRun* ThisRun() {
  const QByteArray name = qgetenv("OCTAVIEW_LOOKS_RUN");
  for (const LooksRun& run : kRuns)
    if (name.isEmpty() ? run.name == kRuns[0].name : name == run.name) return &run;
  return nullptr;
}

void AppearanceTest::CheckTheRunsSetting() {
  const LooksRun* run = ThisRun();
  ASSERT_NE(run, nullptr) << "unknown OCTAVIEW_LOOKS_RUN";
  QFont designed(QStringLiteral("Liberation Sans"));
  designed.setPixelSize(11);
  // QFontInfo reports the family that fontconfig actually resolved, which shows whether the
  // DejaVu-only run is really in force.
  ASSERT_EQ(QFontInfo(designed).family(), QLatin1String(run->font));
  ASSERT_EQ(qRound(QApplication::primaryScreen()->logicalDotsPerInch()), run->dpi);
  // Only the Desktop look leaves the palette alone; the other looks set their own, so only there
  // can the desktop's darkness be checked.
  if (GetParam().colours == Colours::Desktop) {
    ASSERT_EQ(QApplication::palette().color(QPalette::Window).lightness() < 128, run->dark);
  }
}

}  // namespace
}  // namespace ov::test

int main(int argc, char** argv) {
  // Set before QApplication is built, so tests run without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // Qt's file dialog and qt6ct read the user's configuration folder: a fresh one.
  QTemporaryDir config;
  qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
  const ov::test::LooksRun* run = ov::test::ThisRun();
  // An unknown run stops the whole program, before any test is run under settings it cannot check.
  if (run == nullptr) {
    std::fprintf(stderr, "OCTAVIEW_LOOKS_RUN is none of liberation, dejavu, hidpi, qt6ct\n");
    return 2;
  }
  const std::string name = run->name;
  // A fontconfig file that offers DejaVu Sans alone makes Liberation Sans fall back to it.
  if (name == "dejavu") qputenv("FONTCONFIG_FILE", OCTAVIEW_DEJAVU_ONLY_CONF);
  if (name == "hidpi") {
    // With scaling off and the font DPI forced to 192, logicalDotsPerInch reports 192, the figure
    // CheckTheRunsSetting expects for this run.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qputenv("QT_FONT_DPI", "192");
  }
  if (name == "qt6ct") {
    qputenv("QT_QPA_PLATFORMTHEME", "qt6ct");
    // The dark qt6ct configuration is copied into the fresh folder before QApplication loads the
    // qt6ct theme.
    if (!QDir(config.path()).mkdir(QStringLiteral("qt6ct")) ||
        !QFile::copy(QStringLiteral(OCTAVIEW_QT6CT_DARK_CONF), config.filePath(QStringLiteral("qt6ct/qt6ct.conf")))) {
      std::fprintf(stderr, "cannot set up qt6ct in %s\n", qPrintable(config.path()));
      return 1;
    }
  }
  ::testing::InitGoogleTest(&argc, argv);
  // QApplication is built after InitGoogleTest, which removes gtest's own flags from argv, and
  // after every environment change, which the platform plugin and theme read at start.
  QApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
