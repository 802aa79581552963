/*
 * Checks the help viewer that WinHelp requests drive. Each help number in the table must open its
 * own page, led by the caption of its control. Other numbers open a "missing" page that names the
 * number. A finder request opens a contents page that links every topic and a listing page.
 * Navigation goes through the Back and Contents buttons, and links are clicked by placing the
 * cursor inside their text and clicking that point on screen. Page files are also read straight
 * from the ":/help/" resources to check their titles and that every link target exists.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QSet>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>

#include <set>
#include <vector>

#include "ui/help_window.h"

namespace {

using ov::HelpViewer;
using ov::HelpWindow;

// The title test expects only the part after the last backslash or slash, so this path gives the
// title "OCTAVIEW.HLP - Octaview Help".
const std::string kHelpFile = "D:\\NonWork\\Octaview\\OCTAVIEW.HLP";

// Every help number that the main window's controls and menu items carry, with
// the heading its topic must show: the caption of that control or menu item.
struct TopicCase {
  int64_t number;
  const char* heading;
};
// The numbers are not contiguous: 20, 140, 170, 180, 230 and 300 are absent, and the test over
// -1..1000 expects HasTopic to refuse them.
const TopicCase kTopics[] = {
    {10, "The Octaview File Reader Window"},
    {30, "File Name"},
    {40, "Status Bar"},
    {50, "Close"},
    {60, "Select Part of File to Display"},
    {70, "First 1 Kb of File"},
    {80, "First 8 Kb of File"},
    {90, "User Specified..."},
    {100, "Total File (Kb)"},
    {110, "User Specified Size"},
    {120, "File Size"},
    {130, "Progress Bar"},
    {150, "Output To"},
    {160, "Process"},
    {190, "File Menu"},
    {200, "File, Open..."},
    {210, "File, Output To..."},
    {220, "File, Process"},
    {240, "File, Exit"},
    {250, "Options Menu"},
    {260, "Options, First 1K"},
    {270, "Options, First 8K"},
    {280, "Options, User Set"},
    {290, "Options, Total File"},
    {310, "Options, Set Editor"},
    {320, "Help Menu"},
};

// Gives the href the contents page must use for a topic, e.g. 110 gives "topic110.html".
QString TopicFile(int64_t number) { return QStringLiteral("topic%1.html").arg(number); }

struct Anchor {
  QString href;
  int position;  // a character inside the link text
};

// Each fragment with an anchor format gives one entry, so a link whose text is split into
// fragments of different formatting would count more than once. Its position is the fragment's
// middle: a fragment at 40 of length 9 gives 44.
std::vector<Anchor> Anchors(const QTextDocument* doc) {
  std::vector<Anchor> out;
  for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (fragment.isValid() && fragment.charFormat().isAnchor()) {
        out.push_back({fragment.charFormat().anchorHref(),
                       fragment.position() + fragment.length() / 2});
      }
    }
  }
  return out;
}

class HelpWindowTest : public ::testing::Test {
 protected:
  // Found by object name; findChild gives nullptr when no child has that name.
  QTextBrowser* Browser() { return window.findChild<QTextBrowser*>(QStringLiteral("txtTopic")); }
  QPushButton* Button(const char* name) {
    return window.findChild<QPushButton*>(QString::fromLatin1(name));
  }

  // Clicks the link as a user would, with the mouse on its text.
  void Click(const Anchor& anchor) {
    // The ASSERT below returns only from Click on a wrong link, but it stops the click from
    // landing on some other link.
    QTextBrowser* browser = Browser();
    QTextCursor cursor(browser->document());
    cursor.setPosition(anchor.position);
    browser->setTextCursor(cursor);
    browser->ensureCursorVisible();
    // Scrolling to the cursor first keeps this point inside the viewport, so anchorAt and the
    // click hit the link's text.
    const QPoint at = browser->cursorRect(cursor).center();
    ASSERT_EQ(browser->anchorAt(at), anchor.href);
    QTest::mouseClick(browser->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  }

  // Each TEST_F builds a new fixture, so every test starts with a window that has shown nothing.
  HelpWindow window;
};

TEST_F(HelpWindowTest, EveryHelpNumberShowsItsOwnTopic) {
  QSet<QString> headings;
  for (const TopicCase& c : kTopics) {
    SCOPED_TRACE(c.number);
    EXPECT_TRUE(HelpWindow::HasTopic(c.number));
    window.WinHelp(kHelpFile, HelpViewer::HELP_CONTEXT, c.number);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.CurrentTopic(), c.number);
    EXPECT_EQ(window.CurrentPage(), QStringLiteral("topic%1").arg(c.number));
    EXPECT_EQ(window.CurrentHeading(), QString::fromUtf8(c.heading));
    // The heading is the first thing the page shows, and something follows it.
    const QString text = window.CurrentText();
    EXPECT_TRUE(text.startsWith(QString::fromUtf8(c.heading) + QLatin1Char('\n'))) << text.left(80).toStdString();
    // More than 120 characters, so a page cannot be only its heading.
    EXPECT_GT(text.size(), 120);
    headings.insert(window.CurrentHeading());
  }
  // A set no smaller than the table means no two numbers share a heading.
  EXPECT_EQ(headings.size(), static_cast<int>(std::size(kTopics)));
}

TEST_F(HelpWindowTest, NoTopicPagesBeyondTheWindowsNumbers) {
  std::set<int64_t> used;
  for (const TopicCase& c : kTopics) used.insert(c.number);
  for (int64_t n = -1; n <= 1000; ++n) {
    if (used.count(n) == 0) {
      EXPECT_FALSE(HelpWindow::HasTopic(n)) << n;
    }
  }
}

TEST_F(HelpWindowTest, FinderShowsContentsLinkingEveryTopic) {
  window.WinHelp(kHelpFile, HelpViewer::HELP_FINDER, 0);
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.CurrentPage(), QStringLiteral("contents"));
  EXPECT_EQ(window.CurrentTopic(), 0);
  EXPECT_EQ(window.CurrentHeading(), QStringLiteral("Help Topics"));

  QSet<QString> linked;
  for (const Anchor& a : Anchors(Browser()->document())) linked.insert(a.href);
  for (const TopicCase& c : kTopics) {
    EXPECT_TRUE(linked.contains(TopicFile(c.number))) << c.number;
    EXPECT_TRUE(window.CurrentText().contains(QString::fromUtf8(c.heading))) << c.heading;
  }
  EXPECT_TRUE(linked.contains(QStringLiteral("listing.html")));
}

TEST_F(HelpWindowTest, ClickingAContentsLinkOpensThatTopicAndBackReturns) {
  window.WinHelp(kHelpFile, HelpViewer::HELP_FINDER, 0);
  const std::vector<Anchor> links = Anchors(Browser()->document());
  // 26 topic links plus the listing link: the contents page may carry no other link.
  ASSERT_EQ(links.size(), std::size(kTopics) + 1);
  for (const Anchor& link : links) {
    SCOPED_TRACE(link.href.toStdString());
    Click(link);
    QString page = link.href;
    // "topic110.html" becomes "topic110", the form CurrentPage reports.
    page.chop(5);  // ".html"
    EXPECT_EQ(window.CurrentPage(), page);
    ASSERT_TRUE(Button("cmdBack")->isEnabled());
    QTest::mouseClick(Button("cmdBack"), Qt::LeftButton);
    EXPECT_EQ(window.CurrentPage(), QStringLiteral("contents"));
  }
  // Each Back lands on the first page shown, so nothing older remains to go back to.
  EXPECT_FALSE(Button("cmdBack")->isEnabled());
}

// Every link on every page leads to a page that exists.
TEST_F(HelpWindowTest, NoPageHasABrokenLink) {
  QStringList pages = {QStringLiteral("contents"), QStringLiteral("listing")};
  for (const TopicCase& c : kTopics) pages << QStringLiteral("topic%1").arg(c.number);
  for (const QString& page : pages) {
    // The pages are read from the resources themselves, not through the window, so pages no test
    // navigates to are checked too.
    QFile file(QStringLiteral(":/help/") + page + QStringLiteral(".html"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << page.toStdString();
    QTextDocument doc;
    doc.setHtml(QString::fromUtf8(file.readAll()));
    EXPECT_FALSE(doc.metaInformation(QTextDocument::DocumentTitle).isEmpty()) << page.toStdString();
    for (const Anchor& a : Anchors(&doc)) {
      EXPECT_TRUE(QFile::exists(QStringLiteral(":/help/") + a.href))
          << page.toStdString() << " -> " << a.href.toStdString();
    }
  }
}

TEST_F(HelpWindowTest, ContentsButtonShowsTheContents) {
  window.WinHelp(kHelpFile, HelpViewer::HELP_CONTEXT, 110);
  QTest::mouseClick(Button("cmdContents"), Qt::LeftButton);
  EXPECT_EQ(window.CurrentPage(), QStringLiteral("contents"));
  QTest::mouseClick(Button("cmdBack"), Qt::LeftButton);
  // Back after Contents must return to the topic that was showing before Contents was pressed.
  EXPECT_EQ(window.CurrentTopic(), 110);
}

TEST_F(HelpWindowTest, UnknownNumberShowsANoTopicPageNamingIt) {
  // 0 and -5 lie outside the table's range and 15 falls between its numbers.
  for (const int64_t number : {int64_t{999}, int64_t{0}, int64_t{-5}, int64_t{15}}) {
    SCOPED_TRACE(number);
    window.WinHelp(kHelpFile, HelpViewer::HELP_CONTEXT, number);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.CurrentPage(), QStringLiteral("missing"));
    EXPECT_EQ(window.CurrentTopic(), 0);
    // The trailing space keeps "number 15" from being matched inside "number 150".
    EXPECT_TRUE(window.CurrentText().contains(QStringLiteral("number %1 ").arg(number)))
        << window.CurrentText().toStdString();
  }
  // The browser still shows the page for 15, the loop's last number. Its single link must lead to
  // the contents.
  const std::vector<Anchor> links = Anchors(Browser()->document());
  ASSERT_EQ(links.size(), 1u);
  Click(links.front());
  EXPECT_EQ(window.CurrentPage(), QStringLiteral("contents"));
}

TEST_F(HelpWindowTest, QuitClosesTheViewer) {
  window.WinHelp(kHelpFile, HelpViewer::HELP_CONTEXT, 30);
  ASSERT_TRUE(window.isVisible());
  window.WinHelp(kHelpFile, HelpViewer::HELP_QUIT, 0);
  EXPECT_FALSE(window.isVisible());
  // Asked again later, it comes back.
  window.WinHelp(kHelpFile, HelpViewer::HELP_FINDER, 0);
  EXPECT_TRUE(window.isVisible());
}

// Quit with nothing shown must not open the window, not even to close it.
TEST_F(HelpWindowTest, QuitBeforeAnyRequestShowsNothing) {
  window.WinHelp(kHelpFile, HelpViewer::HELP_QUIT, 0);
  EXPECT_FALSE(window.isVisible());
  EXPECT_TRUE(window.CurrentPage().isEmpty());
}

TEST_F(HelpWindowTest, UnknownCommandIsIgnored) {
  // A command value the window does not handle leaves it hidden and sets no page.
  window.WinHelp(kHelpFile, 3, 30);
  EXPECT_FALSE(window.isVisible());
  EXPECT_TRUE(window.CurrentPage().isEmpty());
}

TEST_F(HelpWindowTest, TitleNamesTheHelpFileOfEachRequest) {
  struct Case {
    std::string file;
    int command;
    const char* title;
  };
  const Case cases[] = {
      {kHelpFile, HelpViewer::HELP_CONTEXT, "OCTAVIEW.HLP - Octaview Help"},
      {"/opt/octaview/Other.hlp", HelpViewer::HELP_FINDER, "Other.hlp - Octaview Help"},
      {"C:\\Help\\MIXED/Third.HLP", HelpViewer::HELP_CONTEXT, "Third.HLP - Octaview Help"},
      {"BARE.HLP", HelpViewer::HELP_FINDER, "BARE.HLP - Octaview Help"},
      {"", HelpViewer::HELP_CONTEXT, "Octaview Help"},
  };
  for (const Case& c : cases) {
    // Each request shows topic 10, so only the file name changes the title. An empty name drops
    // the "NAME - " part.
    window.WinHelp(c.file, c.command, 10);
    EXPECT_EQ(window.windowTitle(), QString::fromUtf8(c.title)) << c.file;
  }
}

// The viewer is its own top-level window even when the main window owns it.
TEST(HelpWindowOwner, IsATopLevelWindowOfItsOwner) {
  // The owner is never shown and deletes the viewer when it goes out of scope, as a QWidget parent
  // does.
  QWidget owner;
  auto* help = new HelpWindow(&owner);
  EXPECT_TRUE(help->isWindow());
  help->WinHelp(kHelpFile, HelpViewer::HELP_CONTEXT, 10);
  EXPECT_TRUE(help->isVisible());
  EXPECT_FALSE(owner.isVisible());
}

}  // namespace
