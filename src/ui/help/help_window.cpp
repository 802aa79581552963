#include "ui/help/help_window.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFile>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpIndexWidget>
#include <QHelpLink>
#include <QHelpSearchEngine>
#include <QHelpSearchQueryWidget>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QRegularExpression>
#include <QShortcut>
#include <QSplitter>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>

#include "ui/common/readable_colours.h"
#include "ui/common/screen_centre.h"
#include "ui_help_window.h"

// The topics live in a static library, whose resource object the linker would
// drop unless something refers to it; this must sit outside any namespace.
static void InitHelpResources() {
  Q_INIT_RESOURCE(help);
  Q_INIT_RESOURCE(helpcollection);
}

namespace ov {

namespace {

const QString kResourceDir = QStringLiteral(":/help/");
const QString kContentsPage = QStringLiteral("contents");
const QString kMissingPage = QStringLiteral("missing");
const QString kTopicPrefix = QStringLiteral("topic");

QString PageFile(const QString& page) { return kResourceDir + page + QStringLiteral(".html"); }

QString TopicPage(int64_t number) { return kTopicPrefix + QString::number(number); }

// The help file's name without its folder, for the title: the path may come
// with either kind of separator.
QString HelpFileName(const std::string& helpFile) {
  const QString path = QString::fromLocal8Bit(helpFile.data(), static_cast<qsizetype>(helpFile.size()));
  const auto cut = std::max(path.lastIndexOf(QLatin1Char('\\')), path.lastIndexOf(QLatin1Char('/')));
  return path.mid(cut + 1);
}

QString MissingTopicHtml(int64_t number) {
  return QStringLiteral(
             "<html><head><title>No Topic</title></head><body>"
             "<h1>No Topic</h1>"
             "<p>There is no help topic with the number %1 in this help file.</p>"
             "<p>See the <a href=\"contents.html\">Help Topics</a> for everything that "
             "help covers.</p></body></html>")
      .arg(number);
}

// The designed widths of the tabs' side and of the topic's.
constexpr int kTabsWidth = 220;
constexpr int kTopicWidth = 440;

// The width of the widest title in the tree, expanded or not, with its indentation.
int WidestTitle(const QTreeView* tree) {
  QStyleOptionViewItem option;
  option.initFrom(tree);
  const int rootIndent = tree->rootIsDecorated() ? 1 : 0;
  int widest = 0;
  std::function<void(const QModelIndex&, int)> walk = [&](const QModelIndex& parent, int depth) {
    for (int row = 0; row < tree->model()->rowCount(parent); ++row) {
      const QModelIndex item = tree->model()->index(row, 0, parent);
      widest = std::max(widest, tree->indentation() * (depth + rootIndent) +
                                    tree->itemDelegate()->sizeHint(option, item).width());
      walk(item, depth + 1);
    }
  };
  walk(QModelIndex(), 0);
  return widest;
}

// How wide the tabs' side must be to show its tab titles and, once the
// contents are read, every title in them, in the window's font. What lies
// around the tree's view is measured while it is shown, else estimated.
int TabsSideNeeds(const QTabWidget* tabs, const QTreeView* contents) {
  const int frame = 2 * tabs->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, tabs);
  int need = tabs->tabBar()->sizeHint().width() + frame;
  if (contents == nullptr || contents->model() == nullptr || contents->model()->rowCount() == 0) return need;
  const int scrollBar = contents->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, contents);
  int around = 0;
  if (contents->isVisible()) {
    around = tabs->width() - contents->viewport()->width();
    if (!contents->verticalScrollBar()->isVisible()) around += scrollBar;
  } else {
    const QMargins page = tabs->widget(0)->layout()->contentsMargins();
    around = 2 * contents->frameWidth() + scrollBar + page.left() + page.right() + frame;
  }
  return std::max(need, WidestTitle(contents) + around);
}

// A larger desktop font widens the tabs' side to what it needs, and the
// window by as much, as far as the screen allows; it never shrinks them.
void FitTabsSide(QWidget* window, QTabWidget* tabs, const QTreeView* contents) {
  auto* splitter = qobject_cast<QSplitter*>(tabs->parentWidget());
  const int need = TabsSideNeeds(tabs, contents);
  const int now = window->isVisible() ? tabs->width() : kTabsWidth;
  if (splitter != nullptr && need > now) {
    const int screenWidth = window->screen() != nullptr ? window->screen()->availableGeometry().width() : 0;
    const int frame = window->frameGeometry().width() - window->width();
    const int width = std::max(window->width(), std::min(window->width() + need - now, screenWidth - frame));
    const int topic = std::max(kTopicWidth / 2, splitter->width() + width - window->width() - need);
    window->resize(width, window->height());
    splitter->setSizes({need, window->isVisible() ? topic : kTopicWidth});
    FitOnScreen(window);
  }
}

// Some desktops' entries and selections read poorly (Qt's own selection blue
// under white text is 3.7:1): the view's text is made to read on both row
// colours, and the selection's colour on its text, as little changed as may be.
void MakeEntriesReadable(QAbstractItemView* view) {
  QPalette p = view->palette();
  for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
    QColor text = p.color(group, QPalette::Text);
    for (QPalette::ColorRole row : {QPalette::Base, QPalette::AlternateBase}) {
      const QColor background = p.color(group, row);
      text = ReadableColour(text, background, StrongestOn(background));
    }
    p.setColor(group, QPalette::Text, text);
    const QColor selected = p.color(group, QPalette::HighlightedText);
    p.setColor(group, QPalette::Highlight,
               ReadableColour(p.color(group, QPalette::Highlight), selected, StrongestOn(selected)));
  }
  view->setPalette(p);
}

// The topic's links in the desktop's link colour where that reads on the
// topic's background, else moved toward the topic's text until it does. The
// document takes its link colour when it is parsed, so this rule goes in its
// style sheet.
QString ReadableLinkStyle(const QTextBrowser* browser) {
  const QPalette& p = browser->palette();
  const QColor link = ReadableColour(p.color(QPalette::Active, QPalette::Link), p.color(QPalette::Active, QPalette::Base),
                                     p.color(QPalette::Active, QPalette::Text));
  return QStringLiteral("a { color: %1; }").arg(link.name());
}

// A plain widget is a "filler" to a screen reader; the help window is a
// top-level window of its own, named by its title.
QAccessibleInterface* HelpFrameFactory(const QString& className, QObject* object) {
  if (className != QLatin1String("ov::HelpWindow")) return nullptr;
  auto* window = qobject_cast<QWidget*>(object);
  return window != nullptr ? new QAccessibleWidget(window, QAccessible::Window) : nullptr;
}

}  // namespace

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window), ui_(new Ui::HelpWindow) {
  static const bool frameRole = (QAccessible::installFactory(HelpFrameFactory), true);
  (void)frameRole;
  InitHelpResources();
  ui_->setupUi(this);
  baseTitle_ = windowTitle();
  connect(ui_->txtTopic, &QTextBrowser::anchorClicked, this, &HelpWindow::txtTopicAnchorClicked);
  connect(ui_->cmdContents, &QPushButton::clicked, this, &HelpWindow::cmdContentsClick);
  connect(ui_->cmdBack, &QPushButton::clicked, this, &HelpWindow::cmdBackClick);
  // Escape closes the help window, as it closes the desktop's viewer.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  escape->setContext(Qt::WindowShortcut);
  connect(escape, &QShortcut::activated, this, &QWidget::close);
  BuildTabs();
}

void HelpWindow::BuildTabs() {
  // The tabs on the left, the topic on the right.
  auto* splitter = new QSplitter(Qt::Horizontal, this);
  splitter->setObjectName(QStringLiteral("splHelp"));
  splitter->setChildrenCollapsible(false);
  tabs_ = new QTabWidget(splitter);
  tabs_->setObjectName(QStringLiteral("tabHelp"));
  for (const char* name : {"Contents", "Index", "Search"}) {
    auto* page = new QWidget;
    page->setObjectName(QStringLiteral("tab") + QLatin1String(name));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(4, 4, 4, 4);
    tabs_->addTab(page, QStringLiteral("&") + QLatin1String(name));
  }
  auto* lookFor = new QLabel(QStringLiteral("&Type the word to find:"), tabs_->widget(1));
  txtIndexLookFor_ = new QLineEdit(tabs_->widget(1));
  txtIndexLookFor_->setObjectName(QStringLiteral("txtIndexLookFor"));
  lookFor->setBuddy(txtIndexLookFor_);
  tabs_->widget(1)->layout()->addWidget(lookFor);
  tabs_->widget(1)->layout()->addWidget(txtIndexLookFor_);
  connect(txtIndexLookFor_, &QLineEdit::textChanged, this, &HelpWindow::txtIndexLookForChanged);

  // Each tab brings the focus to where the user works in it.
  connect(tabs_, &QTabWidget::currentChanged, this, [this](int tab) {
    if (engine_ == nullptr) return;
    if (tab == 0) engine_->contentWidget()->setFocus(Qt::TabFocusReason);
    if (tab == 1) txtIndexLookFor_->setFocus(Qt::TabFocusReason);
    if (tab == 2) {
      if (auto* field = engine_->searchEngine()->queryWidget()->findChild<QLineEdit*>())
        field->setFocus(Qt::TabFocusReason);
    }
  });

  const int at = ui_->layMain->indexOf(ui_->txtTopic);
  ui_->layMain->removeWidget(ui_->txtTopic);
  splitter->addWidget(ui_->txtTopic);
  ui_->layMain->insertWidget(at, splitter, 1);
  splitter->setStretchFactor(1, 1);
  splitter->setSizes({kTabsWidth, kTopicWidth});
}

// The collection is a file that QtHelp's database needs on disk: our
// compressed help is copied from the resources into a folder of this window's
// own, and registered in a fresh collection there.
void HelpWindow::LoadHelpData() {
  if (engine_ != nullptr) return;
  if (helpDataDir_ == nullptr) helpDataDir_ = std::make_unique<QTemporaryDir>();
  if (!helpDataDir_->isValid()) return;
  const QString qch = helpDataDir_->filePath(QStringLiteral("octaview.qch"));
  if (!QFile::copy(QStringLiteral(":/helpdata/octaview.qch"), qch)) return;
  QFile::setPermissions(qch, QFile::ReadOwner | QFile::WriteOwner);
  engine_ = new QHelpEngine(helpDataDir_->filePath(QStringLiteral("octaview.qhc")), this);
  engine_->setReadOnly(false);
  if (!engine_->setupData() || !engine_->registerDocumentation(qch)) {
    delete engine_;
    engine_ = nullptr;
    return;
  }

  QHelpContentWidget* contents = engine_->contentWidget();
  contents->setObjectName(QStringLiteral("trvContents"));
  contents->setHeaderHidden(true);
  MakeEntriesReadable(contents);
  tabs_->widget(0)->layout()->addWidget(contents);
  connect(contents, &QHelpContentWidget::linkActivated, this, &HelpWindow::ShowHelpLink);
  connect(engine_->contentModel(), &QHelpContentModel::contentsCreated, contents, [this, contents] {
    contents->expandToDepth(0);
    FitTabsSide(this, tabs_, contents);
  });

  QHelpIndexWidget* index = engine_->indexWidget();
  index->setObjectName(QStringLiteral("lstIndex"));
  MakeEntriesReadable(index);
  tabs_->widget(1)->layout()->addWidget(index);
  connect(index, &QHelpIndexWidget::documentActivated, this,
          [this](const QHelpLink& document, const QString&) { ShowHelpLink(document.url); });
  connect(index, &QHelpIndexWidget::documentsActivated, this,
          [this](const QList<QHelpLink>& documents, const QString&) {
            if (!documents.isEmpty()) ShowHelpLink(documents.first().url);
          });
  // Enter in the look-for field opens the highlighted keyword's topic.
  connect(txtIndexLookFor_, &QLineEdit::returnPressed, index, &QHelpIndexWidget::activateCurrentItem);

  QHelpSearchEngine* search = engine_->searchEngine();
  QHelpSearchQueryWidget* query = search->queryWidget();
  query->setObjectName(QStringLiteral("qryHelpSearch"));
  // The hits are listed here rather than in QtHelp's result widget, whose
  // excerpts can begin or end in half a character.
  lstSearchResults_ = new QTextBrowser(tabs_->widget(2));
  lstSearchResults_->setObjectName(QStringLiteral("lstSearchResults"));
  lstSearchResults_->setAccessibleName(QStringLiteral("Topics found"));
  lstSearchResults_->setOpenLinks(false);
  tabs_->widget(2)->layout()->addWidget(query);
  tabs_->widget(2)->layout()->addWidget(lstSearchResults_);
  connect(query, &QHelpSearchQueryWidget::search, this, &HelpWindow::RunSearch);
  connect(search, &QHelpSearchEngine::searchingFinished, this, &HelpWindow::ShowSearchResults);
  connect(lstSearchResults_, &QTextBrowser::anchorClicked, this, &HelpWindow::ShowHelpLink);
  // Words can be searched for once the topics are indexed. QtHelp may run
  // more than one indexing (one of its own after set-up), so the field opens
  // when the last of them ends.
  query->setEnabled(false);
  connect(search, &QHelpSearchEngine::indexingStarted, query, [this, query] {
    ++indexingRuns_;
    query->setEnabled(false);
  });
  connect(search, &QHelpSearchEngine::indexingFinished, query, [this, query] {
    if (--indexingRuns_ <= 0) {
      indexingRuns_ = 0;
      query->setEnabled(true);
    }
  });
  search->reindexDocumentation();
}

void HelpWindow::RunSearch() {
  if (engine_ != nullptr) engine_->searchEngine()->search(engine_->searchEngine()->queryWidget()->searchInput());
}

void HelpWindow::ShowSearchResults(int hits) {
  if (engine_ == nullptr || lstSearchResults_ == nullptr) return;
  QString html;
  for (const QHelpSearchResult& hit : engine_->searchEngine()->searchResults(0, hits)) {
    html += QStringLiteral("<p><a href=\"%1\">%2</a><br>%3</p>")
                .arg(hit.url().toString().toHtmlEscaped(), hit.title().toHtmlEscaped(),
                     WholeCharacterExcerpt(hit.snippet()));
  }
  if (hits == 0) html = QStringLiteral("<p>No topic holds these words.</p>");
  lstSearchResults_->document()->setDefaultStyleSheet(ReadableLinkStyle(lstSearchResults_));
  lstSearchResults_->setHtml(html);
}

QString HelpWindow::WholeCharacterExcerpt(const QString& excerpt) {
  // The index keeps each page's text HTML-escaped, so these four are the
  // references an excerpt can hold. Its cuts fall between words, and "&" and
  // ";" are no part of a word: the start can lose the "&" ("quot;"), the end
  // the ";" ("&quot").
  static const QRegularExpression cutAtStart(QStringLiteral("^(\\.\\.\\.)?(quot|amp|lt|gt);"));
  static const QRegularExpression cutAtEnd(QStringLiteral("&(quot|amp|lt|gt)?(\\.\\.\\.)?$"));
  QString text = excerpt;
  if (const QRegularExpressionMatch m = cutAtStart.match(text); m.hasMatch())
    text.insert(m.capturedStart(2), QLatin1Char('&'));
  if (const QRegularExpressionMatch m = cutAtEnd.match(text); m.hasMatch()) {
    // A name that lost its ";" gets it back; a lone "&" goes.
    const QString whole = m.capturedLength(1) > 0 ? QLatin1Char('&') + m.captured(1) + QLatin1Char(';') : QString();
    text.replace(m.capturedStart(0), m.capturedLength(0), whole + m.captured(2));
  }
  return text;
}

void HelpWindow::txtIndexLookForChanged(const QString& text) {
  if (engine_ != nullptr) engine_->indexWidget()->filterIndices(text);
}

// A link of the compressed help ("qthelp://org.octaview.help/doc/topic30.html")
// names one of our pages.
void HelpWindow::ShowHelpLink(const QUrl& link) {
  QString page = link.fileName();
  if (!page.endsWith(QStringLiteral(".html"))) return;
  page.chop(5);
  if (!QFile::exists(PageFile(page))) return;
  Navigate(Location{page, 0});
  Present();
}

HelpWindow::~HelpWindow() {
  // The help data's folder goes with this window: the engine, and the
  // indexing it may still be doing there, must end first.
  if (engine_ != nullptr) {
    engine_->searchEngine()->cancelIndexing();
    delete engine_;
  }
}

bool HelpWindow::HasTopic(int64_t number) {
  return number > 0 && QFile::exists(PageFile(TopicPage(number)));
}

void HelpWindow::WinHelp(const std::string& helpFile, int command, int64_t data) {
  const QString name = HelpFileName(helpFile);
  setWindowTitle(name.isEmpty() ? baseTitle_ : name + QStringLiteral(" - ") + baseTitle_);
  switch (command) {
    case HELP_CONTEXT:
      Navigate(HasTopic(data) ? Location{TopicPage(data), 0} : Location{kMissingPage, data});
      Present();
      break;
    case HELP_FINDER:
      Navigate(Location{kContentsPage, 0});
      Present();
      break;
    case HELP_QUIT:
      history_.clear();
      ui_->cmdBack->setEnabled(false);
      close();
      break;
    default:
      break;
  }
}

int64_t HelpWindow::CurrentTopic() const {
  if (!current_.page.startsWith(kTopicPrefix)) return 0;
  return current_.page.mid(kTopicPrefix.size()).toLongLong();
}

QString HelpWindow::CurrentHeading() const {
  return ui_->txtTopic->document()->metaInformation(QTextDocument::DocumentTitle);
}

QString HelpWindow::CurrentText() const { return ui_->txtTopic->toPlainText(); }

// Links between topics are plain relative file names ("topic30.html"), so the
// pages read the same in any browser; anything else is not ours and is ignored.
void HelpWindow::txtTopicAnchorClicked(const QUrl& link) {
  if (!link.scheme().isEmpty() || !link.isRelative()) return;
  QString page = link.path();
  if (!page.endsWith(QStringLiteral(".html"))) return;
  page.chop(5);
  if (page.contains(QLatin1Char('/')) || !QFile::exists(PageFile(page))) return;
  Navigate(Location{page, 0});
}

void HelpWindow::cmdContentsClick() { Navigate(Location{kContentsPage, 0}); }

void HelpWindow::cmdBackClick() {
  if (history_.isEmpty()) return;
  current_ = history_.takeLast();
  Render(current_);
  ui_->cmdBack->setEnabled(!history_.isEmpty());
}

void HelpWindow::Navigate(const Location& to) {
  if (!current_.page.isEmpty() &&
      (current_.page != to.page || current_.missingNumber != to.missingNumber)) {
    history_.append(current_);
  }
  current_ = to;
  Render(current_);
  ui_->cmdBack->setEnabled(!history_.isEmpty());
}

void HelpWindow::Render(const Location& at) {
  QString html;
  if (at.page == kMissingPage) {
    html = MissingTopicHtml(at.missingNumber);
  } else {
    QFile file(PageFile(at.page));
    if (file.open(QIODevice::ReadOnly)) html = QString::fromUtf8(file.readAll());
  }
  ui_->txtTopic->document()->setDefaultStyleSheet(ReadableLinkStyle(ui_->txtTopic));
  ui_->txtTopic->setHtml(html);
}

void HelpWindow::Present() {
  const bool firstShowing = !placed_;
  LoadHelpData();
  if (!placed_) {
    // The first showing is in the middle of the screen, wholly on it; after
    // that the window stays where the user leaves it.
    placed_ = true;
    // The layout settles the size first (the tabs may ask for more room).
    FitTabsSide(this, tabs_, nullptr);
    if (layout() != nullptr) layout()->activate();
    FitOnScreen(this);
    CentreOnScreen(this, ScreenArea::Available);
  }
  if (isMinimized()) showNormal();
  show();
  // Only a shown window knows its frame, which must fit the screen too; later
  // the window stays wherever the user puts it.
  if (firstShowing) FitOnScreen(this);
  raise();
  activateWindow();
}

}  // namespace ov
