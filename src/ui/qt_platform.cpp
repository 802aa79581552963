/*
 * Provides the Qt side of the program's platform services. These cover the application title and
 * help-file path, message and confirm boxes, the open-file dialog, the exception boundary for UI
 * reactions, automatic menu access keys, a hand-placed status bar, and a progress display on
 * QProgressBar. Filter strings of "description|patterns|..." form are split into pairs by
 * SplitFilter and turned into Qt name filters by QtNameFilter for ExecuteOpenDialog. That dialog
 * writes the chosen path and filter index back into its state. WidgetProgress keeps its numbers in
 * ProgressState and maps them onto the bar's int range after every change.
 */
#include "ui/qt_platform.h"

#include <QAbstractButton>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFont>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QSizeGrip>

#include <algorithm>
#include <climits>
#include <new>

#include "platform/errors.h"
#include "ui/stat_icon_provider.h"

namespace ov {

// ---- Application-wide values ---------------------------------------------------

namespace {
// Function-local statics are created on first use and shared by the getters and setters below.
std::string& TitleStore() {
  static std::string title;
  return title;
}
std::string& HelpFileStore() {
  static std::string path;
  return path;
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Message texts use CR LF between lines; Qt's labels want LF alone.
QString BoxText(const std::string& s) { return Q(s).replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }
}  // namespace

const std::string& ApplicationTitle() { return TitleStore(); }
void SetApplicationTitle(const std::string& title) { TitleStore() = title; }
const std::string& ApplicationHelpFile() { return HelpFileStore(); }
void SetApplicationHelpFile(const std::string& path) { HelpFileStore() = path; }

void InstallFontSubstitutes() {
  // When these font families are asked for, Qt uses Liberation Sans in their place.
  QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
  QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
}

// ---- Filters ---------------------------------------------------------------------

std::vector<std::pair<std::string, std::string>> SplitFilter(const std::string& filter) {
  std::vector<std::string> parts;
  std::string::size_type start = 0;
  // Example: "Text|*.txt|All|*.*" gives the parts Text, *.txt, All and *.*. The test start <= size
  // keeps a trailing empty field, so "a|" gives "a" and "". An empty filter gives no parts.
  while (!filter.empty() && start <= filter.size()) {
    auto bar = filter.find('|', start);
    if (bar == std::string::npos) bar = filter.size();
    parts.push_back(filter.substr(start, bar - start));
    start = bar + 1;
  }
  std::vector<std::pair<std::string, std::string>> pairs;
  // An odd last part, which has no partner, is dropped.
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) pairs.emplace_back(parts[i], parts[i + 1]);
  return pairs;
}

QString QtNameFilter(const std::string& description, const std::string& patterns) {
  QStringList qtPatterns;
  // Example: "*.txt; *.log" described as "Text" gives "Text (*.txt *.log)"; with no patterns at
  // all, "*" is used.
  for (QString p : Q(patterns).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    p = p.trimmed();
    if (p.isEmpty()) continue;
    // On Windows "*.*" also matches names without a dot.
    qtPatterns << (p == QLatin1String("*.*") ? QStringLiteral("*") : p);
  }
  if (qtPatterns.isEmpty()) qtPatterns << QStringLiteral("*");
  return Q(description) + QStringLiteral(" (") + qtPatterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

// ---- The Qt dialogs ----------------------------------------------------------------

namespace {

// The question box: its own close box must give neither Yes nor No, while
// QMessageBox reports it as the Escape button.
class ConfirmBox : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;
  bool closedByCloseBox = false;

 protected:
  void closeEvent(QCloseEvent* event) override {
    // Set only by a close event, so MessageDlg can tell the close box from the No button.
    closedByCloseBox = true;
    QMessageBox::closeEvent(event);
  }
};

// Refuses, inside the dialog, a name whose folder does not exist.
class OpenFileDialog : public QFileDialog {
 public:
  OpenFileDialog(QWidget* parent, bool pathMustExist) : QFileDialog(parent), pathMustExist_(pathMustExist) {}

 protected:
  void accept() override {
    if (pathMustExist_) {
      for (const QString& file : selectedFiles()) {
        const QFileInfo info(file);
        // An existing folder passes. Any other name whose containing folder is missing keeps the
        // dialog open, because accept is never reached.
        if (!info.isDir() && !QFileInfo(info.absolutePath()).isDir()) {
          QMessageBox::warning(this, windowTitle().isEmpty() ? QStringLiteral("Open") : windowTitle(),
                               QStringLiteral("%1\nPath does not exist.\nCheck the path and try again.")
                                   .arg(QDir::toNativeSeparators(file)));
          return;
        }
      }
    }
    QFileDialog::accept();
  }

 private:
  bool pathMustExist_;
};

}  // namespace

void QtDialogs::ShowMessage(const std::string& text) {
  // Plain text format keeps characters such as '<' from being read as rich text.
  QMessageBox box(QMessageBox::NoIcon, Q(ApplicationTitle()), BoxText(text), QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

// Returns mrYes or mrNo for the buttons, with Escape counting as No, and mrCancel for the close
// box or anything else.
int QtDialogs::MessageDlg(const std::string& text) {
  ConfirmBox box(QMessageBox::Question, QStringLiteral("Confirm"), BoxText(text), QMessageBox::NoButton);
  box.setTextFormat(Qt::PlainText);
  QPushButton* yes = box.addButton(QStringLiteral("&Yes"), QMessageBox::YesRole);
  QPushButton* no = box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
  box.setDefaultButton(yes);
  box.setEscapeButton(no);
  box.exec();
  // This is tested before the buttons, because closing makes QMessageBox report the escape button,
  // No, as clicked.
  if (box.closedByCloseBox) return mrCancel;
  if (box.clickedButton() == yes) return mrYes;
  if (box.clickedButton() == no) return mrNo;
  return mrCancel;
}

void QtDialogs::ShowError(const std::string& text) {
  QMessageBox box(QMessageBox::Critical, Q(ApplicationTitle()), BoxText(text), QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

bool QtDialogs::ExecuteOpenDialog(OpenDialogState& state) {
  OpenFileDialog dialog(owner_, (state.Options & ofPathMustExist) != 0);
  // The Qt-drawn dialog is used, where the overridden accept and the icon provider take effect.
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setIconProvider(&DialogIconProvider());
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode((state.Options & ofFileMustExist) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  if (!state.Title.empty()) dialog.setWindowTitle(Q(state.Title));

  QStringList nameFilters;
  for (const auto& [description, patterns] : SplitFilter(state.Filter))
    nameFilters << QtNameFilter(description, patterns);
  if (!nameFilters.isEmpty()) {
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    dialog.setNameFilters(nameFilters);
    // FilterIndex is 1-based, and an index out of range selects the first filter: 3 with two
    // filters selects 1.
    const int index = state.FilterIndex >= 1 && state.FilterIndex <= nameFilters.size() ? state.FilterIndex : 1;
    dialog.selectNameFilter(nameFilters.at(index - 1));
  }

  if (!state.InitialDir.empty()) dialog.setDirectory(Q(state.InitialDir));
  if (!state.DefaultExt.empty()) {
    QString suffix = Q(state.DefaultExt);
    // ".txt" becomes "txt", the form setDefaultSuffix takes.
    if (suffix.startsWith(QLatin1Char('.'))) suffix.remove(0, 1);
    dialog.setDefaultSuffix(suffix);
  }
  // A name that is not UTF-8 would be proposed as a different name.
  if (!state.FileName.empty() && Q(state.FileName).toStdString() == state.FileName) dialog.selectFile(Q(state.FileName));

  if (dialog.exec() != QDialog::Accepted) return false;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return false;
  // The path is stored absolute and cleaned, so "/tmp/../a.bin" becomes "/a.bin".
  state.FileName = QDir::cleanPath(QFileInfo(chosen.first()).absoluteFilePath()).toStdString();
  if (!nameFilters.isEmpty()) {
    const int selected = static_cast<int>(nameFilters.indexOf(dialog.selectedNameFilter()));
    // The index is stored 1-based again.
    if (selected >= 0) state.FilterIndex = selected + 1;
  }
  return true;
}

Dialogs& DefaultDialogs() {
  static QtDialogs dialogs;
  return dialogs;
}

void TOpenDialog::SetInitialDir(const std::string& v) {
  // A trailing slash is dropped, except from "/" alone: "/tmp/" becomes "/tmp".
  if (v.size() > 1 && v.back() == '/')
    state_.InitialDir = v.substr(0, v.size() - 1);
  else
    state_.InitialDir = v;
}

// ---- The exception boundary --------------------------------------------------------

bool RunReaction(Dialogs& dialogs, const std::function<void()>& reaction) noexcept {
  // The outer try lets a failing error box be swallowed, since an exception leaving a noexcept
  // function would terminate the program.
  try {
    std::string message;
    try {
      reaction();
      return true;
    } catch (const Exception& e) {
      message = e.Message();
    } catch (const std::bad_alloc&) {
      // bad_alloc derives from std::exception, so it has to be caught before it to get its own
      // message.
      message = EOutOfMemory().Message();
    } catch (const std::exception& e) {
      message = e.what();
    } catch (...) {
      message = "Unknown error";
    }
    dialogs.ShowError(ErrorBoxText(message));
  } catch (...) {
    // Nothing more can be reported when the error box itself fails.
  }
  return false;
}

bool RunReaction(const std::function<void()>& reaction) noexcept {
  return RunReaction(DefaultDialogs(), reaction);
}

// ---- Automatic access keys ------------------------------------------------------------

namespace {

// The access key of a caption, upper-cased, or 0; "&&" is a literal '&'.
QChar AccessKeyOf(const QString& caption) {
  // Example: "Save &As" gives 'A', "R&&D" gives none, and a final lone '&' is ignored.
  for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
    if (caption.at(i) != QLatin1Char('&')) continue;
    if (caption.at(i + 1) == QLatin1Char('&')) {
      ++i;
      continue;
    }
    return caption.at(i + 1).toUpper();
  }
  return QChar();
}

// The platform takes access keys from the ASCII letters and digits only.
bool CanBeAccessKey(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

}  // namespace

// The first pass collects every key already claimed. The second gives each caption without a key
// its first ASCII letter or digit not yet used, compared in upper case. Example: "&File" and
// "Find" give "&File" and "F&ind".
QStringList AutoHotkeys(const QStringList& captions) {
  QList<QChar> used;
  for (const QString& caption : captions) {
    const QChar key = AccessKeyOf(caption);
    if (!key.isNull()) used << key;
  }
  QStringList result = captions;
  for (qsizetype i = 0; i < captions.size(); ++i) {
    const QString& caption = captions.at(i);
    // Empty captions, "-" separators and captions that already have a key are left as they are.
    if (caption.isEmpty() || caption == QLatin1String("-") || !AccessKeyOf(caption).isNull()) continue;
    for (qsizetype j = 0; j < caption.size(); ++j) {
      const QChar c = caption.at(j);
      if (c == QLatin1Char('&')) {  // a literal "&&"
        ++j;
        continue;
      }
      // Once a character is claimed, it is recorded so later captions skip it.
      if (!CanBeAccessKey(c) || used.contains(c.toUpper())) continue;
      used << c.toUpper();
      result[i] = caption.left(j) + QLatin1Char('&') + caption.mid(j);
      break;
    }
  }
  return result;
}

void ApplyAutoHotkeys(QWidget* root) {
  const QList<QAction*> actions = root->actions();
  QStringList captions;
  // Separators get an empty caption, so they are skipped but keep their position.
  for (QAction* a : actions) captions << (a->isSeparator() ? QString() : a->text());
  const QStringList keyed = AutoHotkeys(captions);
  for (qsizetype i = 0; i < actions.size(); ++i) {
    if (keyed.at(i) != captions.at(i)) actions.at(i)->setText(keyed.at(i));
    // Submenus are keyed separately, each among its own items.
    if (QMenu* sub = actions.at(i)->menu()) ApplyAutoHotkeys(sub);
  }
}

// ---- The status bar ----------------------------------------------------------------------

StatusBar::StatusBar(QWidget* parent) : QWidget(parent) {
  for (int i = 0; i < 2; ++i) {
    panels_[i] = new QLabel(this);
    panels_[i]->setObjectName(QStringLiteral("ssbPanel%1").arg(i));
    panels_[i]->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panels_[i]->setIndent(2);
    panels_[i]->setTextFormat(Qt::PlainText);
  }
  grip_ = new QSizeGrip(this);
  grip_->setObjectName(QStringLiteral("ssbGrip"));
  setFocusPolicy(Qt::NoFocus);
  // Watching the parent lets the bar follow the parent's resizes.
  if (parent != nullptr) parent->installEventFilter(this);
  PlacePanels();
}

QLabel* StatusBar::Panel(int index) const { return panels_[index]; }

void StatusBar::setFirstPanelWidth(int width) {
  firstPanelWidth_ = width;
  PlacePanels();
}

bool StatusBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) FollowParent();
  return QWidget::eventFilter(watched, event);
}

void StatusBar::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  PlacePanels();
}

void StatusBar::FollowParent() {
  const QWidget* p = parentWidget();
  // Keeps its own height and spans the parent's full width along its bottom edge.
  setGeometry(0, p->height() - height(), p->width(), height());
}

void StatusBar::PlacePanels() {
  const int h = height();
  // A 2-pixel top margin, as the platform's status bar draws its panels.
  panels_[0]->setGeometry(0, 2, firstPanelWidth_, std::max(0, h - 2));
  // The second panel starts 2 pixels after the first and fills the rest of the width.
  panels_[1]->setGeometry(firstPanelWidth_ + 2, 2, std::max(0, width() - firstPanelWidth_ - 2), std::max(0, h - 2));
  // The grip sits at the bottom-right, no larger than the bar's height, and is raised above the
  // panels it overlaps.
  const QSize grip = grip_->sizeHint().boundedTo(QSize(h, h));
  grip_->setGeometry(width() - grip.width(), h - grip.height(), grip.width(), grip.height());
  grip_->raise();
}

// ---- The progress display ----------------------------------------------------------------

WidgetProgress::WidgetProgress(QProgressBar* bar, QLabel* status, QWidget* repaintTarget)
    : ProgressState(bar->minimum(), bar->maximum()), bar_(bar), status_(status), repaintTarget_(repaintTarget) {
  // A bar value below its minimum starts the position at the minimum.
  SetPosition(bar->value() < bar->minimum() ? bar->minimum() : bar->value());
}

void WidgetProgress::SetMin(int64_t value) {
  ProgressState::SetMin(value);
  Show();
}

void WidgetProgress::SetMax(int64_t value) {
  ProgressState::SetMax(value);
  Show();
}

void WidgetProgress::SetPosition(int64_t value) {
  ProgressState::SetPosition(value);
  Show();
}

void WidgetProgress::SetStatus(const std::string& text) {
  ProgressState::SetStatus(text);
  status_->setText(Q(text));
}

// repaint draws at once rather than waiting for the event loop.
void WidgetProgress::Repaint() { repaintTarget_->repaint(); }

namespace {
// More steps than any progress bar has pixels.
constexpr int64_t kBarSteps = 1 << 16;
}  // namespace

void WidgetProgress::Show() {
  const int64_t lo = GetMin();
  const int64_t hi = GetMax();
  const int64_t pos = ShownPosition();
  // With an equal minimum and maximum, a 0..1 range with value 0 is used.
  if (lo == hi) {
    // An empty range shows an empty bar (QProgressBar would show a busy one).
    bar_->setRange(0, 1);
    bar_->setValue(0);
  } else if (lo >= INT_MIN && hi <= INT_MAX && hi - lo <= kBarSteps) {
    bar_->setRange(static_cast<int>(lo), static_cast<int>(hi));
    bar_->setValue(static_cast<int>(pos));
  } else {
    // A wider range shows the same proportion on a fixed scale: finer steps
    // could not be drawn, and each new value costs QProgressBar a few
    // microseconds, which a listing of millions of segments would feel.
    constexpr int kScale = kBarSteps;
    // Example: lo 0, hi 10,000,000 and position 2,500,000 give a proportion of 0.25, which is
    // value 16,384 of 65,536.
    const long double span = static_cast<long double>(hi) - static_cast<long double>(lo);
    const long double part = (static_cast<long double>(pos) - static_cast<long double>(lo)) / span;
    bar_->setRange(0, kScale);
    bar_->setValue(static_cast<int>(part * kScale));
  }
}

}  // namespace ov
