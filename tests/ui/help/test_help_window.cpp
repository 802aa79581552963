/*
 * Drives HelpWindow through WinHelp, the same entry point the rest of the program uses, and checks
 * the page it shows through CurrentPage, CurrentTopic, CurrentHeading and CurrentText. kTopics
 * pairs each help number with the heading its page must open with. Anchors pulls link targets and
 * positions out of a QTextDocument, so tests can either follow links with a real mouse click
 * (Click) or check that the linked resource files exist. HelpTabsTest adds the contents, index and
 * search tabs of the QHelpEngine. Their models and search index fill in asynchronously, so each of
 * those tests waits for them before acting.
 */
#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpIndexWidget>
#include <QHelpSearchEngine>
#include <QHelpSearchQueryWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>

#include <cstdlib>
#include <functional>
#include <set>
#include <vector>

#include "ui/help/help_window.h"

namespace {

using ov::HelpViewer;
using ov::HelpWindow;

// The title test expects only the last part of this backslash path, "OCTAVIEW.HLP", in the window
// title.
const std::string kHelpFile = "D:\\NonWork\\Octaview\\OCTAVIEW.HLP";

// Every help number that the windows' controls and menu items carry, with
// the heading its topic must show: the caption of that control or menu item.
struct TopicCase {
  // The help number passed as WinHelp's data argument with HELP_CONTEXT.
  int64_t number;
  // Must equal CurrentHeading exactly and be the first line of CurrentText.
  const char* heading;
};
// The numbers are sparse, with no 20, 140 or 170. NoTopicPagesBeyondTheWindowsNumbers treats this
// list as complete, so a new topic page needs a row here. Headings must stay distinct, or the
// set-size check in EveryHelpNumberShowsItsOwnTopic fails.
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
    {400, "Octaview Notepad"},  // the Notepad window's F1
};

// The link target a page uses for a numbered topic: 110 gives "topic110.html". It is compared with
// anchor hrefs and with file names in the contents tree.
QString TopicFile(int64_t number) { return QStringLiteral("topic%1.html").arg(number); }

// A link found in a document: href is the anchor's target as written, position is a document
// offset where the cursor can be placed.
struct Anchor {
  QString href;
  int position;  // a character inside the link text
};

// Walks every block and fragment in document order, so links come out in the order they appear. A
// link whose text is split into several fragments by differing formats yields one entry per
// fragment. Position is the fragment's middle: a fragment at 40 of length 10 gives 45, away from
// both edges, so the cursor rectangle falls inside the link text.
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
  // Widgets are looked up by object name, so these helpers depend on the names the window gives
  // its children; a renamed widget makes them return null.
  QTextBrowser* Browser() { return window.findChild<QTextBrowser*>(QStringLiteral("txtTopic")); }
  QPushButton* Button(const char* name) {
    return window.findChild<QPushButton*>(QString::fromLatin1(name));
  }

  // Clicks the link as a user would, with the mouse on its text.
  void Click(const Anchor& anchor) { Click(Browser(), anchor); }
  // Scrolls the cursor into view before taking its rectangle, so the computed point lies in the
  // visible viewport; a link below the fold would otherwise give a point the click cannot reach.
  // The ASSERT confirms the point is really on the expected link, so a miss fails here rather than
  // later as a wrong page. An ASSERT in a void helper only returns from Click; the calling test
  // carries on.
  void Click(QTextBrowser* browser, const Anchor& anchor) {
    QTextCursor cursor(browser->document());
    cursor.setPosition(anchor.position);
    browser->setTextCursor(cursor);
    browser->ensureCursorVisible();
    const QPoint at = browser->cursorRect(cursor).center();
    ASSERT_EQ(browser->anchorAt(at), anchor.href);
    // The click goes to the viewport because the scroll area's viewport receives the mouse events,
    // and cursorRect gives viewport coordinates.
    QTest::mouseClick(browser->viewport(), Qt::LeftButton, Qt::NoModifier, at);
  }

  // A fresh HelpWindow for each test, hidden until a WinHelp request arrives, as the quit and
  // unknown-command tests check.
  HelpWindow window;
};

// Requests every number in turn on one window, so each request must replace the previous page. The
// set of headings must end as large as kTopics, which proves no two numbers land on the same page.
TEST_F(HelpWindowTest, EveryHelpNumberShowsItsOwnTopic) {
  QSet<QString> headings;
  for (const TopicCase& c : kTopics) {
    SCOPED_TRACE(c.number);
    EXPECT_TRUE(HelpWindow::HasTopic(c.number));
    window.WinHelp(kHelpFile, HelpViewer::HELP_CONTEXT, c.number);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.CurrentTopic(), c.number);
    // The page name is the file name without ".html": number 30 gives "topic30".
    EXPECT_EQ(window.CurrentPage(), QStringLiteral("topic%1").arg(c.number));
    EXPECT_EQ(window.CurrentHeading(), QString::fromUtf8(c.heading));
    // The heading is the first thing the page shows, and something follows it.
    const QString text = window.CurrentText();
    EXPECT_TRUE(text.startsWith(QString::fromUtf8(c.heading) + QLatin1Char('\n'))) << text.left(80).toStdString();
    // The longest heading here is 31 characters, so more than 120 demands real body text after the
    // heading.
    EXPECT_GT(text.size(), 120);
    headings.insert(window.CurrentHeading());
  }
  EXPECT_EQ(headings.size(), static_cast<int>(std::size(kTopics)));
}

// The window's topic says how octaview is started from a terminal, with a
// link to the Notepad and to octaview-list.
TEST_F(HelpWindowTest, TheWindowTopicNamesItsCommandLine) {
  // Topic 10 is the main window's page.
  window.WinHelp(kHelpFile, HelpViewer::HELP_CONTEXT, 10);
  const QString text = window.CurrentText();
  for (const char* part : {"octaview FILE", "octaview --notepad FILE", "octaview --help", "octaview --version"})
    EXPECT_TRUE(text.contains(QString::fromLatin1(part))) << part;
  EXPECT_FALSE(text.contains(QStringLiteral("no command-line arguments")));
  QSet<QString> linked;
  for (const Anchor& a : Anchors(Browser()->document())) linked.insert(a.href);
  // The Notepad topic and the command-line page must be reachable as links, not only named in the
  // text.
  EXPECT_TRUE(linked.contains(QStringLiteral("topic400.html")));
  EXPECT_TRUE(linked.contains(QStringLiteral("commandline.html")));
}

TEST_F(HelpWindowTest, NoTopicPagesBeyondTheWindowsNumbers) {
  std::set<int64_t> used;
  for (const TopicCase& c : kTopics) used.insert(c.number);
  // Covers a negative number, zero and every gap between listed numbers. HasTopic is static, so
  // the window plays no part.
  for (int64_t n = -1; n <= 1000; ++n) {
    if (used.count(n) == 0) {
      EXPECT_FALSE(HelpWindow::HasTopic(n)) << n;
    }
  }
}

// The contents page is not a numbered topic, so CurrentTopic reports 0.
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
  EXPECT_TRUE(linked.contains(QStringLiteral("commandline.html")));
}

// Each contents link is followed by mouse and undone with Back, so history must push once per
// click and pop back to contents. The links are collected once, so every return must restore the
// same contents document for their positions to stay valid. After the last return Back must be
// disabled again.
TEST_F(HelpWindowTest, ClickingAContentsLinkOpensThatTopicAndBackReturns) {
  window.WinHelp(kHelpFile, HelpViewer::HELP_FINDER, 0);
  const std::vector<Anchor> links = Anchors(Browser()->document());
  // The numbered topics, the listing and the command line.
  ASSERT_EQ(links.size(), std::size(kTopics) + 2);
  for (const Anchor& link : links) {
    SCOPED_TRACE(link.href.toStdString());
    Click(link);
    QString page = link.href;
    // "topic30.html" becomes "topic30", the form CurrentPage uses.
    page.chop(5);  // ".html"
    EXPECT_EQ(window.CurrentPage(), page);
    ASSERT_TRUE(Button("cmdBack")->isEnabled());
    QTest::mouseClick(Button("cmdBack"), Qt::LeftButton);
    EXPECT_EQ(window.CurrentPage(), QStringLiteral("contents"));
  }
  EXPECT_FALSE(Button("cmdBack")->isEnabled());
}

// Every link on every page leads to a page that exists.
TEST_F(HelpWindowTest, NoPageHasABrokenLink) {
  // Reads the page sources straight from the ":/help/" resources, independent of the window, so a
  // bad link is caught even on a page no test visits. Each page needs a non-empty title. Each href
  // is resolved against ":/help/", so only links to sibling pages pass.
  QStringList pages = {QStringLiteral("contents"), QStringLiteral("listing"), QStringLiteral("commandline")};
  for (const TopicCase& c : kTopics) pages << QStringLiteral("topic%1").arg(c.number);
  for (const QString& page : pages) {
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

// Back after Contents restores topic 110, so the Contents button goes through the same history as
// links.
TEST_F(HelpWindowTest, ContentsButtonShowsTheContents) {
  window.WinHelp(kHelpFile, HelpViewer::HELP_CONTEXT, 110);
  QTest::mouseClick(Button("cmdContents"), Qt::LeftButton);
  EXPECT_EQ(window.CurrentPage(), QStringLiteral("contents"));
  QTest::mouseClick(Button("cmdBack"), Qt::LeftButton);
  EXPECT_EQ(window.CurrentTopic(), 110);
}

// None of these numbers is in kTopics. Each must give the "missing" page naming the number
// followed by a space, so "number 15 " cannot pass by matching "number 150". Its single link is
// checked on the last page, the one for 15, and must lead to the contents.
TEST_F(HelpWindowTest, UnknownNumberShowsANoTopicPageNamingIt) {
  for (const int64_t number : {int64_t{999}, int64_t{0}, int64_t{-5}, int64_t{15}}) {
    SCOPED_TRACE(number);
    window.WinHelp(kHelpFile, HelpViewer::HELP_CONTEXT, number);
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.CurrentPage(), QStringLiteral("missing"));
    EXPECT_EQ(window.CurrentTopic(), 0);
    EXPECT_TRUE(window.CurrentText().contains(QStringLiteral("number %1 ").arg(number)))
        << window.CurrentText().toStdString();
  }
  const std::vector<Anchor> links = Anchors(Browser()->document());
  ASSERT_EQ(links.size(), 1u);
  Click(links.front());
  EXPECT_EQ(window.CurrentPage(), QStringLiteral("contents"));
}

// Quit hides the window rather than ending it, since the same object must show again on the next
// request.
TEST_F(HelpWindowTest, QuitClosesTheViewer) {
  window.WinHelp(kHelpFile, HelpViewer::HELP_CONTEXT, 30);
  ASSERT_TRUE(window.isVisible());
  window.WinHelp(kHelpFile, HelpViewer::HELP_QUIT, 0);
  EXPECT_FALSE(window.isVisible());
  // Asked again later, it comes back.
  window.WinHelp(kHelpFile, HelpViewer::HELP_FINDER, 0);
  EXPECT_TRUE(window.isVisible());
}

// Quitting a window never shown leaves it hidden, with no page loaded.
TEST_F(HelpWindowTest, QuitBeforeAnyRequestShowsNothing) {
  window.WinHelp(kHelpFile, HelpViewer::HELP_QUIT, 0);
  EXPECT_FALSE(window.isVisible());
  EXPECT_TRUE(window.CurrentPage().isEmpty());
}

TEST_F(HelpWindowTest, UnknownCommandIsIgnored) {
  // Command 3 is expected to be ignored: no window shown and page 30 not loaded.
  window.WinHelp(kHelpFile, 3, 30);
  EXPECT_FALSE(window.isVisible());
  EXPECT_TRUE(window.CurrentPage().isEmpty());
}

// The title takes the last path element after a '\\' or '/', keeps its case, and falls back to
// "Octaview Help" alone for an empty name. "C:\\Help\\MIXED/Third.HLP" gives "Third.HLP". One
// window serves every case, so the title must follow each request, not just the first.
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
    window.WinHelp(c.file, c.command, 10);
    EXPECT_EQ(window.windowTitle(), QString::fromUtf8(c.title)) << c.file;
  }
}

// The viewer is its own top-level window even when the main window owns it.
// A screen reader meets a window named by its title, not a nameless filler,
// and a topic pane that says what it is.
TEST_F(HelpWindowTest, IsANamedFrameToAssistiveTechnology) {
  window.WinHelp(kHelpFile, HelpViewer::HELP_CONTEXT, 10);
  // The window must report the Window role with its title as its accessible name. The topic
  // browser must have a fixed name and a read-only state.
  QAccessibleInterface* frame = QAccessible::queryAccessibleInterface(&window);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->role(), QAccessible::Window);
  EXPECT_EQ(frame->text(QAccessible::Name), window.windowTitle());
  EXPECT_TRUE(frame->text(QAccessible::Name).endsWith(QStringLiteral("Octaview Help")));
  QAccessibleInterface* topic = QAccessible::queryAccessibleInterface(Browser());
  ASSERT_NE(topic, nullptr);
  EXPECT_EQ(topic->text(QAccessible::Name), QStringLiteral("Help topic"));
  EXPECT_TRUE(topic->state().readOnly);
}

// Given a parent, HelpWindow must still be a window of its own, shown while its owner stays
// hidden; owner deletes help along with itself.
TEST(HelpWindowOwner, IsATopLevelWindowOfItsOwner) {
  QWidget owner;
  auto* help = new HelpWindow(&owner);
  EXPECT_TRUE(help->isWindow());
  help->WinHelp(kHelpFile, HelpViewer::HELP_CONTEXT, 10);
  EXPECT_TRUE(help->isVisible());
  EXPECT_FALSE(owner.isVisible());
}

// ---- Contents, index and search ----------------------------------------------------------

class HelpTabsTest : public HelpWindowTest {
 protected:
  // Opens the topics window with its help data loaded.
  void OpenFinder() {
    // The window is activated and awaited because later steps send Alt+key and Escape to its
    // window handle, and those must go to its focus widget.
    window.WinHelp(kHelpFile, HelpViewer::HELP_FINDER, 0);
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    ASSERT_NE(window.HelpEngine(), nullptr);
  }
  QTabWidget* Tabs() { return window.findChild<QTabWidget*>(QStringLiteral("tabHelp")); }
  // Brings up a tab by its access key, as a keyboard user would.
  void ChooseTab(Qt::Key key, int expected) {
    // Alt plus the letter is the tab's access key. The index check afterwards confirms the key
    // switched tabs rather than firing some other shortcut.
    QTest::keyClick(window.windowHandle(), key, Qt::AltModifier);
    ASSERT_EQ(Tabs()->currentIndex(), expected);
  }
  // Opens the Search tab once the topics are indexed; gives its word field.
  void OpenSearch(QHelpSearchEngine*& search, QLineEdit*& field) {
    OpenFinder();
    search = window.HelpEngine()->searchEngine();
    QHelpSearchQueryWidget* query = search->queryWidget();
    // Waits up to 20 seconds for the query widget to become enabled, taken as the sign that the
    // search index is ready; typing earlier would go to a disabled field.
    ASSERT_TRUE(QTest::qWaitFor([&] { return query->isEnabled(); }, 20000));
    ChooseTab(Qt::Key_S, 2);
    field = query->findChild<QLineEdit*>();
    ASSERT_NE(field, nullptr);
  }
  void TypeInto(QWidget* w, const QString& text) {
    QTest::keyClicks(w, text);
    // Return submits, which starts the index lookup or the search.
    QTest::keyClick(w, Qt::Key_Return);
  }
};

TEST_F(HelpTabsTest, ContentsTabListsEveryPageAndOpensTheChosenOne) {
  OpenFinder();
  ASSERT_NE(Tabs(), nullptr);
  EXPECT_EQ(Tabs()->count(), 3);
  auto* tree = window.findChild<QHelpContentWidget*>();
  ASSERT_NE(tree, nullptr);
  QHelpContentModel* model = window.HelpEngine()->contentModel();
  // rowCount is checked as well, because the model is empty until it has been built.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !model->isCreatingContents() && model->rowCount() > 0; }));

  // Every page appears in the tree.
  QSet<QString> listed;
  std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
    for (int r = 0; r < model->rowCount(parent); ++r) {
      const QModelIndex i = model->index(r, 0, parent);
      // Only the file name of each entry's URL is kept, so the check ignores the qthelp namespace
      // and folder.
      listed.insert(model->contentItemAt(i)->url().fileName());
      walk(i);
    }
  };
  walk(QModelIndex());
  for (const TopicCase& c : kTopics) EXPECT_TRUE(listed.contains(TopicFile(c.number))) << c.number;
  for (const char* page : {"contents.html", "listing.html", "commandline.html"})
    EXPECT_TRUE(listed.contains(QString::fromLatin1(page))) << page;

  // Enter on an entry opens its topic.
  ChooseTab(Qt::Key_C, 0);
  // The ternary only guards that the model has a first row. indexOf then finds the tree entry by
  // its full qthelp URL, whose namespace and virtual folder must match the registered help data.
  const QModelIndex listing = model->index(0, 0).isValid()
                                  ? tree->indexOf(QUrl(QStringLiteral("qthelp://org.octaview.help/doc/listing.html")))
                                  : QModelIndex();
  ASSERT_TRUE(listing.isValid());
  tree->setFocus();
  tree->setCurrentIndex(listing);
  // Return on the current entry must open it, not only a mouse click.
  QTest::keyClick(tree, Qt::Key_Return);
  EXPECT_EQ(window.CurrentPage(), QStringLiteral("listing"));
}

TEST_F(HelpTabsTest, IndexFindsATopicByAKeywordTypedIntoIt) {
  OpenFinder();
  auto* index = window.findChild<QHelpIndexWidget*>();
  ASSERT_NE(index, nullptr);
  QHelpIndexModel* model = window.HelpEngine()->indexModel();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !model->isCreatingIndex() && model->rowCount() > 0; }));
  // Each keyword must open its page straight away, with no choosing from a list. "Notepad" must
  // land on topic310, the Set Editor page, not on topic400.
  const std::pair<const char*, const char*> rows[] = {
      {"octaview-list", "commandline"},
      {"Overwrite", "topic150"},
      {"Notepad", "topic310"},
      {"control codes", "listing"},
      {"standard input", "commandline"},
      {"line wrapping", "listing"},
      {"Windows-1252", "listing"},
      {"Could not start the editor", "topic310"},
  };
  for (const auto& [word, page] : rows) {
    SCOPED_TRACE(word);
    ChooseTab(Qt::Key_I, 1);
    auto* lookFor = window.findChild<QLineEdit*>(QStringLiteral("txtIndexLookFor"));
    // Choosing the Index tab by its access key must put focus in the look-for field, so the user
    // can type at once.
    ASSERT_EQ(QApplication::focusWidget(), lookFor);
    // Cleared each round, since the field keeps the previous keyword.
    lookFor->clear();
    TypeInto(lookFor, QString::fromLatin1(word));
    EXPECT_EQ(window.CurrentPage(), QString::fromLatin1(page));
  }
}

TEST_F(HelpTabsTest, SearchFindsTopicsByTheWordsInTheirText) {
  QHelpSearchEngine* search = nullptr;
  QLineEdit* field = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenSearch(search, field));
  // Words from the text of the topics.
  const std::pair<const char*, const char*> rows[] = {
      {"pipe", "commandline.html"},
      {"asterisks", ""},  // in no topic
      {"ruler", "listing.html"},
      {"nowrap", "listing.html"},
  };
  for (const auto& [words, page] : rows) {
    SCOPED_TRACE(words);
    // A fresh spy is made before typing, so it counts only this search's finished signal.
    QSignalSpy done(search, &QHelpSearchEngine::searchingFinished);
    field->clear();
    field->setFocus();
    TypeInto(field, QString::fromLatin1(words));
    // The count catches a search that finished before wait began.
    ASSERT_TRUE(done.wait(20000) || done.count() > 0);
    QStringList found;
    for (const QHelpSearchResult& r : search->searchResults(0, search->searchResultCount()))
      found << r.url().fileName();
    // An empty expected page means the word is in no topic, so the results must be empty, as for
    // "asterisks".
    if (*page == '\0') {
      EXPECT_TRUE(found.isEmpty()) << found.join(QLatin1Char(' ')).toStdString();
      continue;
    }
    ASSERT_TRUE(found.contains(QString::fromLatin1(page)))
        << found.join(QLatin1Char(' ')).toStdString() << " input=" << search->queryWidget()->searchInput().toStdString()
        << " count=" << search->searchResultCount();
    // A click on the result opens the topic.
    auto* results = window.findChild<QTextBrowser*>(QStringLiteral("lstSearchResults"));
    ASSERT_NE(results, nullptr);
    bool clicked = false;
    for (const Anchor& a : Anchors(results->document())) {
      if (QUrl(a.href).fileName() == QString::fromLatin1(page)) {
        Click(results, a);
        clicked = true;
        break;
      }
    }
    ASSERT_TRUE(clicked);
    QString opened = QString::fromLatin1(page);
    // Drops ".html" to get the page name.
    opened.chop(5);
    EXPECT_EQ(window.CurrentPage(), opened);
  }
}

// Each pair is an excerpt cut through a character reference and its expected repair. A leading
// "quot;" or "lt;" gets its '&' back, and a trailing "&quot" or "&amp" gets its ';'. A lone
// trailing '&' is dropped. "files;" is left alone because no '&' comes before it.
TEST(SearchExcerpts, ACharacterReferenceCutInTwoIsMadeWholeOrDropped) {
  const std::pair<const char*, const char*> rows[] = {
      // The start lost the "&".
      {"...quot;File path Exists. <b>Overwrite</b>?&quot;. No drops",
       "...&quot;File path Exists. <b>Overwrite</b>?&quot;. No drops"},
      {"lt;file&gt; is kept...", "&lt;file&gt; is kept..."},
      // The end lost the ";", or all but the "&".
      {"...the <b>listing</b> &quot...", "...the <b>listing</b> &quot;..."},
      {"...the <b>listing</b> &amp", "...the <b>listing</b> &amp;"},
      {"...the <b>listing</b> &...", "...the <b>listing</b> ..."},
      // Whole ones, and a word that merely ends in ";", stay as they are.
      {"...files; then &quot;<b>Done</b>&quot;...", "...files; then &quot;<b>Done</b>&quot;..."},
      {"plain words", "plain words"},
  };
  for (const auto& [cut, whole] : rows)
    EXPECT_EQ(HelpWindow::WholeCharacterExcerpt(QString::fromLatin1(cut)), QString::fromLatin1(whole)) << cut;
}

// Searching "overwrite" gives an excerpt from topic 150 that starts inside a reference. Once
// repaired and rendered, the quotation marks must show as real '"' characters, with no stray
// "quot" or '&' left.
TEST_F(HelpTabsTest, SearchExcerptsShowWholeCharacters) {
  QHelpSearchEngine* search = nullptr;
  QLineEdit* field = nullptr;
  ASSERT_NO_FATAL_FAILURE(OpenSearch(search, field));
  QSignalSpy done(search, &QHelpSearchEngine::searchingFinished);
  field->setFocus();
  // Its excerpt in topic 150 starts just after the "&" of a quotation mark.
  TypeInto(field, QStringLiteral("overwrite"));
  ASSERT_TRUE(done.wait(20000) || done.count() > 0);
  auto* results = window.findChild<QTextBrowser*>(QStringLiteral("lstSearchResults"));
  ASSERT_NE(results, nullptr);
  const QString shown = results->toPlainText();
  EXPECT_TRUE(shown.contains(QStringLiteral("\"File path Exists. Overwrite?\""))) << shown.toStdString();
  EXPECT_FALSE(shown.contains(QStringLiteral("quot"))) << shown.toStdString();
  EXPECT_FALSE(shown.contains(QLatin1Char('&'))) << shown.toStdString();
}

TEST_F(HelpTabsTest, EscapeClosesTheHelpWindowWhereverTheFocusIs) {
  // Each round reopens the finder because Escape hid the window in the last round. Escape must
  // close the window whether focus is in the topic pane, a field on the Index or Search tab, or a
  // button.
  for (const char* where : {"txtTopic", "txtIndexLookFor", "search field", "cmdContents"}) {
    SCOPED_TRACE(where);
    OpenFinder();
    QWidget* target = nullptr;
    if (QLatin1String(where) == QLatin1String("search field"))
      target = window.HelpEngine()->searchEngine()->queryWidget()->findChild<QLineEdit*>();
    else
      target = window.findChild<QWidget*>(QString::fromLatin1(where));
    ASSERT_NE(target, nullptr);
    // The field's tab must be current, or focus would go to a hidden widget.
    if (QLatin1String(where) == QLatin1String("txtIndexLookFor")) Tabs()->setCurrentIndex(1);
    if (QLatin1String(where) == QLatin1String("search field")) Tabs()->setCurrentIndex(2);
    // Enabled explicitly, since the search field may still be disabled while indexing runs.
    target->setEnabled(true);
    target->setFocus();
    QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
    EXPECT_FALSE(window.isVisible());
  }
}

// The frame's centre may be off the centre of the available screen area by half the frame's extra
// width or height, plus 1 pixel for rounding. A 1000-wide window in a 1010-wide frame may sit 6
// pixels off. Centring happens only on first show; a later request must not move a window the user
// has placed.
TEST_F(HelpTabsTest, FirstShownInTheMiddleOfTheScreen) {
  window.WinHelp(kHelpFile, HelpViewer::HELP_FINDER, 0);
  const QRect area = window.screen()->availableGeometry();
  // Up to the frame, which the window manager adds only after the window is placed.
  const QRect frame = window.frameGeometry();
  EXPECT_TRUE(area.contains(frame));
  EXPECT_LE(std::abs(frame.center().x() - area.center().x()), (frame.width() - window.width()) / 2 + 1);
  EXPECT_LE(std::abs(frame.center().y() - area.center().y()), (frame.height() - window.height()) / 2 + 1);
  // Moved by the user, it stays there when asked again.
  window.move(area.topLeft() + QPoint(10, 10));
  const QPoint moved = window.pos();
  window.WinHelp(kHelpFile, HelpViewer::HELP_CONTEXT, 30);
  EXPECT_EQ(window.pos(), moved);
}

TEST_F(HelpTabsTest, TheCommandLineTopicDescribesOctaviewList) {
  window.WinHelp(kHelpFile, HelpViewer::HELP_FINDER, 0);
  // Reaches the command-line page through its contents link, as a user would.
  for (const Anchor& a : Anchors(Browser()->document()))
    if (a.href == QLatin1String("commandline.html")) Click(a);
  ASSERT_EQ(window.CurrentPage(), QStringLiteral("commandline"));
  EXPECT_EQ(window.CurrentHeading(), QStringLiteral("The Command-Line Front End"));
  const QString text = window.CurrentText();
  // The page must show the synopsis, each option with an example value, its exit code and the
  // standard input and output behaviour, all as literal text.
  for (const char* part : {"octaview-list [--skip OFFSET] [--size SIZE] [--encoding ENCODING] INPUT LISTING", "--skip OFFSET", "from byte 37", "windows-1252", "(standard input)", "standard output",
                           "--version", "1k", "8k", "all", "(1024 bytes)", "$40", "exit code 2",
                           // Standard input read only as far as needed, its temporary folder, the null device.
                           "Size : 1024 of at least 1024 Bytes", "--size all", "TMPDIR", "/dev/null"})
    EXPECT_TRUE(text.contains(QString::fromLatin1(part))) << part;
}

}  // namespace
