/*
 * Shows help topics kept as HTML pages in the program's resources. WinHelp turns a command into a
 * Location. Navigate pushes the current Location onto the back history and calls Render, which
 * reads the page's resource or builds the missing-topic page. Present then brings the window
 * forward. current_ and history_ are shared by Navigate, cmdBackClick and the Current* queries.
 */
#include "ui/help_window.h"

#include <QFile>
#include <QTextDocument>

#include <algorithm>

#include "ui_help_window.h"

// The topics live in a static library, whose resource object the linker would
// drop unless something refers to it; this must sit outside any namespace.
static void InitHelpResources() { Q_INIT_RESOURCE(help); }

namespace ov {

namespace {

const QString kResourceDir = QStringLiteral(":/help/");
const QString kContentsPage = QStringLiteral("contents");
const QString kMissingPage = QStringLiteral("missing");
const QString kTopicPrefix = QStringLiteral("topic");

// The page "topic30" maps to ":/help/topic30.html".
QString PageFile(const QString& page) { return kResourceDir + page + QStringLiteral(".html"); }

QString TopicPage(int64_t number) { return kTopicPrefix + QString::number(number); }

// The help file's own name, as the Windows viewer shows it: the path may come
// with either kind of separator.
QString HelpFileName(const std::string& helpFile) {
  const QString path = QString::fromLocal8Bit(helpFile.data(), static_cast<qsizetype>(helpFile.size()));
  // lastIndexOf gives -1 when there is no separator, so mid(0) keeps the whole string;
  // "C:\docs\app.hlp" and "docs/app.hlp" both give "app.hlp".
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

}  // namespace

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window), ui_(new Ui::HelpWindow) {
  InitHelpResources();
  ui_->setupUi(this);
  baseTitle_ = windowTitle();
  connect(ui_->txtTopic, &QTextBrowser::anchorClicked, this, &HelpWindow::txtTopicAnchorClicked);
  connect(ui_->cmdContents, &QPushButton::clicked, this, &HelpWindow::cmdContentsClick);
  connect(ui_->cmdBack, &QPushButton::clicked, this, &HelpWindow::cmdBackClick);
}

HelpWindow::~HelpWindow() = default;

bool HelpWindow::HasTopic(int64_t number) {
  // A number of zero or below never has a topic and is not looked up.
  return number > 0 && QFile::exists(PageFile(TopicPage(number)));
}

void HelpWindow::WinHelp(const std::string& helpFile, int command, int64_t data) {
  const QString name = HelpFileName(helpFile);
  // The title changes for every command, HELP_QUIT and ignored ones included.
  setWindowTitle(name.isEmpty() ? baseTitle_ : name + QStringLiteral(" - ") + baseTitle_);
  switch (command) {
    case HELP_CONTEXT:
      // The missing page keeps the number asked for, so it can print it.
      Navigate(HasTopic(data) ? Location{TopicPage(data), 0} : Location{kMissingPage, data});
      Present();
      break;
    case HELP_FINDER:
      Navigate(Location{kContentsPage, 0});
      Present();
      break;
    case HELP_QUIT:
      // Only the history is emptied; current_ stays, so the next navigation elsewhere makes it a
      // back step again.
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
  // "topic30" gives 30; toLongLong yields 0 when the rest is not a number.
  return current_.page.mid(kTopicPrefix.size()).toLongLong();
}

QString HelpWindow::CurrentHeading() const {
  return ui_->txtTopic->document()->metaInformation(QTextDocument::DocumentTitle);
}

QString HelpWindow::CurrentText() const { return ui_->txtTopic->toPlainText(); }

// Links between topics are plain relative file names ("topic30.html"), so the
// pages read the same in any browser; anything else is not ours and is ignored.
void HelpWindow::txtTopicAnchorClicked(const QUrl& link) {
  // Links with a scheme, such as web addresses, or absolute ones go nowhere.
  if (!link.scheme().isEmpty() || !link.isRelative()) return;
  QString page = link.path();
  if (!page.endsWith(QStringLiteral(".html"))) return;
  // Removes the five characters of ".html".
  page.chop(5);
  // A "/" is refused, so a link can name only a page directly under kResourceDir.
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
  // An empty page means nothing has been shown yet. Going to the same Location again adds no
  // history; two missing pages with different numbers count as different.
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
    // A page that cannot be opened leaves html empty, and a blank topic is shown.
    if (file.open(QIODevice::ReadOnly)) html = QString::fromUtf8(file.readAll());
  }
  // CurrentHeading reads this document's title, so it follows each setHtml.
  ui_->txtTopic->setHtml(html);
}

void HelpWindow::Present() {
  // show alone does not restore a minimised window, so showNormal comes first.
  if (isMinimized()) showNormal();
  show();
  raise();
  activateWindow();
}

}  // namespace ov
