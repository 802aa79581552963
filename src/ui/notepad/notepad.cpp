#include "ui/notepad/notepad.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QColor>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <optional>

#include "document/live_listing.h"
#include "document/text_document.h"
#include "document/text_find.h"
#include "document/text_replace.h"
#include "listing/listing.h"
#include "listing/reverse.h"
#include "platform/durable_replace.h"
#include "platform/errors.h"
#include "platform/fileio.h"
#include "settings/inifile.h"
#include "settings/settings_keys.h"
#include "ui/common/help_viewer.h"
#include "ui/about/TavrixAbout.h"
#include "ui/common/app_values.h"
#include "ui/common/dialogs.h"
#include "ui/common/open_dialog.h"
#include "ui/common/reaction.h"
#include "ui/common/screen_centre.h"
#include "ui/notepad/background_task.h"
#include "ui/notepad/byte_margin.h"
#include "ui/notepad/disk_guard.h"
#include "ui/notepad/listing_font.h"
#include "ui/notepad/listing_text.h"
#include "ui/notepad/marks.h"
#include "ui/notepad/notepad_prompts.h"
#include "ui/notepad/save_listing.h"
#include "ui/notepad/open_failure.h"
#include "ui/notepad/save_text.h"
#include "ui/notepad/replace_dialog.h"
#include "ui/notepad/values_panel.h"
#include "ui/notepad/write_bytes.h"
#include "ui_notepad.h"

namespace {

const char kNoCell[] = "No byte under the cursor";

QString DisplayName(const std::string& path) {
  QString name = QFileInfo(QFile::decodeName(QByteArray::fromStdString(path))).fileName();
  // A name may hold a line break or a tab; a title shows it as a space.
  for (QChar& c : name) {
    if (c.category() == QChar::Other_Control) c = QLatin1Char(' ');
  }
  return name;
}

std::string DisplayNameText(const std::string& path) { return DisplayName(path).toStdString(); }

QColor MarkBackground(ov::MarkKind kind) {
  switch (kind) {
    case ov::MarkKind::kDifference:
      return NotepadWindow::DifferenceBackground();
    case ov::MarkKind::kMatch:
      return QColor(150, 210, 255);
    case ov::MarkKind::kCursorCell:
      break;
  }
  return QColor(255, 230, 120);
}

// A status label: what it shows is its accessible name too, so a screen
// reader (and a test over the accessibility bus) hears it; the description
// says which label it is.
QLabel* StatusLabel(QWidget* parent, const QString& description, const QString& empty) {
  auto* label = new QLabel(parent);
  label->setAccessibleName(empty);
  label->setAccessibleDescription(description);
  return label;
}

void ShowStatus(QLabel* label, const QString& text, const QString& empty) {
  label->setText(text);
  label->setAccessibleName(text.isEmpty() ? empty : text);
}

const QString kNoMatch = QStringLiteral("No byte match");
const QString kNoDifference = QStringLiteral("No comparison");

}  // namespace

NotepadWindow::NotepadWindow(const std::string& settingsPath, ov::HelpViewer& help, ov::Launcher& shell,
                             ov::Dialogs& dialogs)
    : ui_(std::make_unique<Ui::NotepadWindow>()), help_(help), shell_(shell), dialogs_(dialogs) {
  settingsPath_ = settingsPath;
  ui_->setupUi(this);

  document_ = std::make_unique<ov::TextDocument>();
  task_ = new ov::BackgroundTask(this);
  ov::TextView* text = ui_->txtText;
  text->setFont(ov::ListingFont());
  text->SetDocument(document_.get());
  // What needs every line (Ctrl+End, an edit) waits for them with progress.
  text->SetLinesWait([this](std::function<void()> then) { WhenLinesReady(std::move(then)); });
  text->SetTypingHook([this](ov::TextView::TypedKey key, const QString& typed) { return TypeOnCells(key, typed); });
  lblCell_ = StatusLabel(this, QStringLiteral("Byte under the cursor"), QLatin1String(kNoCell));
  lblPosition_ = new QLabel(this);
  lblPosition_->setAccessibleName(QStringLiteral("Line and column"));
  lblEncoding_ = new QLabel(this);
  lblEncoding_->setAccessibleName(QStringLiteral("Encoding"));
  lblMatch_ = StatusLabel(this, QStringLiteral("Byte search"), kNoMatch);
  lblDifference_ = StatusLabel(this, QStringLiteral("Differences"), kNoDifference);
  ui_->ssbStatus->addWidget(lblCell_, 1);
  ui_->ssbStatus->addWidget(lblDifference_);
  ui_->ssbStatus->addPermanentWidget(lblMatch_);
  ui_->ssbStatus->addPermanentWidget(lblPosition_);
  ui_->ssbStatus->addPermanentWidget(lblEncoding_);
  lblOverwrite_ = new QLabel(QStringLiteral("INS"), this);
  lblOverwrite_->setAccessibleName(QStringLiteral("Insert"));
  lblOverwrite_->setAccessibleDescription(QStringLiteral("Typing mode"));
  ui_->ssbStatus->addPermanentWidget(lblOverwrite_);
  connect(text, &ov::TextView::overwriteChanged, this, [this](bool on) {
    lblOverwrite_->setText(on ? QStringLiteral("OVR") : QStringLiteral("INS"));
    lblOverwrite_->setAccessibleName(on ? QStringLiteral("Overwrite") : QStringLiteral("Insert"));
  });

  // The zoom the user last chose; a settings file that cannot be written
  // leaves it for this run only.
  if (!settingsPath_.empty()) {
    const std::string zoom = ov::TIniFile(settingsPath_).ReadString(ov::kNotepadSection, ov::kZoomKey, "0");
    bool ok = false;
    const int steps = QString::fromStdString(zoom).toInt(&ok);
    if (ok) text->SetZoom(steps);
  }
  connect(text, &ov::TextView::zoomChanged, this, [this](int steps) {
    // The byte numbers follow the text's size.
    if (margin_ != nullptr) margin_->Refit();
    if (settingsPath_.empty()) return;
    try {
      ov::TIniFile(settingsPath_).WriteString(ov::kNotepadSection, ov::kZoomKey, std::to_string(steps));
    } catch (const std::exception&) {
    }
  });
  // A double click on a listing's cell selects the cell in its row.
  text->SetCellFinder([this](ov::Offset at) -> std::optional<std::pair<ov::Offset, ov::Offset>> {
    const ov::TextSource& shown = Shown();
    const auto& place = places_.Of(shown);
    if (!place) return std::nullopt;
    const ov::LineNumber line = shown.LineOf(at);
    const auto cell = ov::CellAt(shown, *place, line.Get(), shown.ColumnOf(at).Get());
    if (!cell) return std::nullopt;
    return std::make_pair(shown.OffsetOfColumn(line, ov::Column(cell->column)),
                          shown.OffsetOfColumn(line, ov::Column(cell->column + ov::kCellWidth)));
  });
  connect(text, &ov::TextView::fileDropped, this, &NotepadWindow::OpenDropped);

  // The byte numbers stand in the view's own left margin.
  margin_ = new ByteMargin(text);
  values_ = new ValuesPanel(this);
  addDockWidget(Qt::RightDockWidgetArea, values_);
  values_->hide();
  connect(values_, &QDockWidget::visibilityChanged, this, [this](bool shown) {
    ui_->mnuValues->setChecked(shown);
    if (shown) ShowValues();
  });

  connect(ui_->mnuSave, &QAction::triggered, this, &NotepadWindow::mnuSaveClick);
  connect(ui_->mnuSaveAs, &QAction::triggered, this, &NotepadWindow::mnuSaveAsClick);
  connect(ui_->mnuOpenBytes, &QAction::triggered, this, &NotepadWindow::mnuOpenBytesClick);
  connect(ui_->mnuSaveListingAs, &QAction::triggered, this, &NotepadWindow::mnuSaveListingAsClick);
  connect(ui_->mnuExit, &QAction::triggered, this, &QWidget::close);
  connect(ui_->mnuUndo, &QAction::triggered, text, &ov::TextView::Undo);
  connect(ui_->mnuRedo, &QAction::triggered, text, &ov::TextView::Redo);
  connect(ui_->mnuCut, &QAction::triggered, text, &ov::TextView::Cut);
  connect(ui_->mnuCopy, &QAction::triggered, text, &ov::TextView::Copy);
  connect(ui_->mnuPaste, &QAction::triggered, text, &ov::TextView::Paste);
  connect(ui_->mnuSelectAll, &QAction::triggered, text, &ov::TextView::SelectAll);
  connect(ui_->mnuFind, &QAction::triggered, this, &NotepadWindow::mnuFindClick);
  connect(ui_->mnuFindNext, &QAction::triggered, this, &NotepadWindow::mnuFindNextClick);
  connect(ui_->mnuFindPrevious, &QAction::triggered, this, &NotepadWindow::mnuFindPreviousClick);
  connect(ui_->mnuReplace, &QAction::triggered, this, &NotepadWindow::mnuReplaceClick);
  connect(ui_->mnuReopenUtf8, &QAction::triggered, this, [this] { ReopenWithEncoding(ov::ListingEncoding::Utf8); });
  connect(ui_->mnuReopenWindows1252, &QAction::triggered, this,
          [this] { ReopenWithEncoding(ov::ListingEncoding::Windows1252); });
  connect(ui_->mnuValues, &QAction::triggered, this, &NotepadWindow::mnuValuesClick);
  connect(ui_->mnuByteNumbersHex, &QAction::triggered, this, &NotepadWindow::mnuByteNumbersHexClick);
  connect(ui_->mnuOffsetsFromZero, &QAction::triggered, this, &NotepadWindow::mnuOffsetsFromZeroClick);
  connect(ui_->mnuGoTo, &QAction::triggered, this, &NotepadWindow::mnuGoToClick);
  connect(ui_->mnuGoToByte, &QAction::triggered, this, &NotepadWindow::mnuGoToByteClick);
  connect(ui_->mnuSaveBytesAs, &QAction::triggered, this, &NotepadWindow::mnuSaveBytesAsClick);
  connect(ui_->mnuWriteBytesInto, &QAction::triggered, this, &NotepadWindow::mnuWriteBytesIntoClick);
  connect(ui_->mnuCompareWith, &QAction::triggered, this, &NotepadWindow::mnuCompareWithClick);
  connect(ui_->mnuNextDifference, &QAction::triggered, this, [this] {
    if (!NextDifference()) dialogs_.ShowMessage("There is no difference to go to.");
  });
  connect(ui_->mnuPreviousDifference, &QAction::triggered, this, [this] {
    if (!PreviousDifference()) dialogs_.ShowMessage("There is no difference to go to.");
  });
  // The differences' marks follow the lines on screen.
  connect(text->verticalScrollBar(), &QScrollBar::valueChanged, this, &NotepadWindow::ShowMarks);
  connect(text->verticalScrollBar(), &QScrollBar::rangeChanged, this, &NotepadWindow::ShowMarks);
  connect(ui_->mnuHelpTopics, &QAction::triggered, this, &NotepadWindow::mnuHelpTopicsClick);
  connect(ui_->mnuAbout, &QAction::triggered, this, &NotepadWindow::mnuAboutClick);
  connect(text, &ov::TextView::cursorMoved, this, &NotepadWindow::CursorMoved);
  connect(text, &ov::TextView::modificationChanged, this, &QWidget::setWindowModified);
  // Once the lines are all known: the encoding for certain, and the cell
  // under a cursor put beyond what was known.
  connect(text, &ov::TextView::linesComplete, this, [this] {
    ShowEncoding();
    CursorMoved();
    margin_->Refit();
    Follow(reloadPolicy_.LinesFound(SinceLastReload()));
  });
  connect(text, &ov::TextView::refused, this, [this](const QString& why) { dialogs_.ShowMessage(why.toStdString()); });
  connect(text, &ov::TextView::modificationChanged, this, [this] {
    // An edit may move the bytes: the match shown and the count are gone.
    byteSearch_.Forget();
    ShowByteSearch();
  });

  guard_ = new ov::DiskGuard(*this, dialogs_,
                             {[this] { return IsModified(); }, [this] { return ReloadKeepingCursor(); },
                              [this] { return DisplayName(path_); }, [this] { return ReadsChangedFile(); },
                              [this] {
                                rescuing_ = true;
                                mnuSaveAsClick();
                                rescuing_ = false;
                              },
                              [this] { return ReloadSoon(); }});
  reloadTimer_ = new QTimer(this);
  reloadTimer_->setSingleShot(true);
  connect(reloadTimer_, &QTimer::timeout, this, [this] {
    // Edited meanwhile: the guard's bar says the file changed instead.
    if (IsModified()) {
      reloadPolicy_.GiveUp();
      guard_->LookNow();
      return;
    }
    ReloadSoon();
  });
  // 1180 pixels wide suits most screens, not all.
  ov::KeepOnScreenWhenShown(this);

  ShowTitle();
  ShowEncoding();
  ShowFileActions();
  ApplyOffsetsFromZero(ReadOffsetsFromZero());
}

NotepadWindow::~NotepadWindow() {
  // The children outlive this part of the window: the dock says it is hidden
  // and the document may change as they go, and neither may reach us then.
  disconnect(values_, nullptr, this, nullptr);
  disconnect(ui_->txtText, nullptr, this, nullptr);
  // A job still running ends before the text it reads.
  delete task_;
  task_ = nullptr;
}

ov::TextView* NotepadWindow::Editor() const { return ui_->txtText; }

ov::ListingEncoding NotepadWindow::Encoding() const { return Shown().Encoding(); }

const ov::TextSource& NotepadWindow::Shown() const {
  if (live_) return *live_;
  return *document_;
}

bool NotepadWindow::Busy() const { return task_->Busy(); }

std::function<bool()> NotepadWindow::SameText() const {
  // Every edit and every opening bumps the version.
  return [this, version = document_->Version(), opened = opened_] {
    return version == document_->Version() && opened == opened_;
  };
}

void NotepadWindow::ShowFailure(std::exception_ptr error) {
  ov::RunReaction(dialogs_, [&] { std::rethrow_exception(error); });
}

void NotepadWindow::Ended(bool succeeded) { emit operationEnded(succeeded); }

template <class Job, class Done>
void NotepadWindow::Run(const QString& what, Job job, Done done, std::function<void(std::exception_ptr)> failed) {
  if (!failed) {
    failed = [this](std::exception_ptr error) {
      ShowFailure(error);
      Ended(false);
    };
  }
  if (!task_->Start(what, std::move(job), SameText(), std::move(done), std::move(failed))) Ended(false);
}

void NotepadWindow::Open(const std::string& name) {
  // A copy: the name may be the document's own (Document().Path()), which
  // opening replaces.
  const std::string path = name;
  // A file that cannot be read leaves the document as it was. A job still
  // reading the text shown holds its own snapshot of it.
  // The encoding chosen for a file holds while it is the one shown.
  const std::optional<ov::ListingEncoding> chosen = path == path_ && !live_ ? chosenEncoding_ : std::nullopt;
  ov::NamingTheFile(path, [&] { document_->Open(path, chosen); });
  chosenEncoding_ = chosen;
  live_.reset();
  ui_->txtText->SetDocument(document_.get());
  Opened(path);
  // One record: the file as the document's own descriptor found it.
  guard_->Holds(path, document_->Opened());
  // What a save gives the file again should it be deleted meanwhile.
  attributes_ = ov::RecordAttributes(document_->OpenedFd());
}

void NotepadWindow::OpenBytes(const std::string& name, ov::ListingEncoding encoding) {
  const std::string path = name;
  std::shared_ptr<const ov::LiveListing> live;
  ov::NamingTheFile(path, [&] { live = std::make_shared<const ov::LiveListing>(path, encoding); });
  live_ = std::move(live);
  chosenEncoding_.reset();
  ui_->txtText->SetSource(live_.get());
  // Nothing typed before stays behind a listing that cannot take it.
  document_ = std::make_unique<ov::TextDocument>();
  Opened(path);
  guard_->Holds(path, live_->Opened());
  // Nothing of a live listing is saved over its file.
  attributes_ = ov::FileAttributes{};
}

void NotepadWindow::Opened(const std::string& path) {
  ++opened_;
  // What ran on the text shown is of no use now; a save runs to its end.
  if (!saving_) task_->Stop();
  path_ = path;
  reloadPolicy_.Read();
  reloadTimer_->stop();
  lastReload_.start();
  // Another file's differences are not this one's.
  differences_.Clear();
  ShowDifferenceStatus();
  setWindowModified(false);
  byteSearch_.Forget();
  ShowByteSearch();
  margin_->Refit();
  ShowTitle();
  ShowEncoding();
  ShowFileActions();
  CursorMoved();
}

void NotepadWindow::ShowFileActions() {
  // A live listing is the file's bytes themselves: there is no listing text
  // to save over the file or to write bytes from.
  const bool live = live_ != nullptr;
  ui_->mnuSaveListingAs->setEnabled(live);
  ui_->mnuSave->setEnabled(!live);
  ui_->mnuSaveAs->setEnabled(!live);
  ui_->mnuSaveBytesAs->setEnabled(!live);
  ui_->mnuWriteBytesInto->setEnabled(!live);
}

void NotepadWindow::Reload() {
  const int64_t at = CursorOffset();
  // The view stays where it was: the top line by its first byte, which an
  // append (a log that grows) leaves where it was.
  const int64_t top = Shown().LineStart(ui_->txtText->TopLine()).Get();
  if (live_) {
    // Reopen with Encoding chooses the live listing's encoding too.
    OpenBytes(path_, chosenEncoding_.value_or(live_->Encoding()));
  } else {
    Open(path_);
  }
  SetCursorOffset(at);
  KeepTopLine(top);
}

bool NotepadWindow::ReloadKeepingCursor() { return ov::RunReaction(dialogs_, [&] { Reload(); }); }

int64_t NotepadWindow::SinceLastReload() const { return lastReload_.isValid() ? lastReload_.elapsed() : -1; }

void NotepadWindow::Follow(const ov::ReloadPolicy::Step& step) {
  if (step.timerMs >= 0) reloadTimer_->start(static_cast<int>(step.timerMs));
}

bool NotepadWindow::ReloadSoon() {
  const ov::ReloadPolicy::Step step = reloadPolicy_.Changed(Shown().LinesComplete(), SinceLastReload());
  if (step.now) return ReloadKeepingCursor();
  Follow(step);
  return true;
}

bool NotepadWindow::ReadsChangedFile() const {
  // Only the unedited parts are read from the file; a document all of whose
  // text was typed here reads nothing from it.
  if (live_) return live_->FileChanged();
  return document_->ReadsOriginal() && document_->OriginalChanged();
}

bool NotepadWindow::RaiseAndReload() {
  if (isMinimized()) showNormal();
  raise();
  activateWindow();
  if (IsModified()) {
    guard_->LookNow();
    return true;
  }
  return ReloadKeepingCursor();
}

bool NotepadWindow::IsModified() const { return document_->IsModified(); }

int64_t NotepadWindow::CursorOffset() const { return ui_->txtText->CursorOffset().Get(); }

void NotepadWindow::SetCursorOffset(int64_t offset) {
  // Put on the start of the character that holds it.
  const ov::Offset at(offset);
  const ov::TextSource& text = Shown();
  ui_->txtText->SetCursorOffset(text.OffsetOfColumn(text.LineOf(at), text.ColumnOf(at)));
}

void NotepadWindow::ShowEncoding() {
  lblEncoding_->setText(QString::fromLatin1(ov::ListingEncodingName(Encoding())) +
                        (Shown().CrLf() ? QStringLiteral("  CR LF") : QStringLiteral("  LF")));
}

void NotepadWindow::ShowTitle() {
  const QString name = path_.empty() ? QStringLiteral("Untitled") : DisplayName(path_);
  setWindowTitle(name + QStringLiteral("[*] - Octaview Notepad"));
}

void NotepadWindow::ShowUndoRedo() {
  ui_->mnuUndo->setEnabled(document_->CanUndo());
  ui_->mnuRedo->setEnabled(document_->CanRedo());
}

QString NotepadWindow::CellStatus() const { return lblCell_->text(); }

std::optional<ov::ListingCell> NotepadWindow::CursorCell() {
  const auto& place = places_.Of(Shown());
  if (!place) return std::nullopt;
  const ov::TextView* text = ui_->txtText;
  return ov::CellAt(Shown(), *place, text->CursorLine().Get(), text->CursorColumn().Get());
}

void NotepadWindow::CursorMoved() {
  ov::TextView* text = ui_->txtText;
  lblPosition_->setText(
      QStringLiteral("Ln %1, Col %2").arg(text->CursorLine().Get() + 1).arg(text->CursorColumn().Get() + 1));
  cursorCell_ = CursorCell();
  QString status;
  if (cursorCell_) {
    status = QStringLiteral("Byte %1: decimal %2, hex %3")
                 .arg(ShownByte(cursorCell_->byteNumber))
                 .arg(QString::fromStdString(cursorCell_->decimal), QString::fromStdString(cursorCell_->hex));
  }
  ShowMarks();
  if (status != lblCell_->text()) ShowCellStatus(status);
  ShowValues();
  // Every edit moves the cursor too.
  ShowUndoRedo();
}

void NotepadWindow::ShowValues() {
  if (values_ == nullptr || values_->isHidden()) return;
  const ov::TextView* text = ui_->txtText;
  const ov::TextSource& shown = Shown();
  const auto& place = places_.Of(shown);
  const auto cellAt = [&](ov::Offset offset) -> std::optional<ov::ListingCell> {
    if (!place) return std::nullopt;
    return ov::CellAt(shown, *place, shown.LineOf(offset).Get(), shown.ColumnOf(offset).Get());
  };
  const auto cell = cellAt(text->CursorOffset());
  std::vector<uint8_t> bytes;
  if (cell && live_) {
    ov::LiveListingBytes(*live_).Read(cell->byteNumber - place->firstByte, 8, bytes);
  } else if (cell) {
    ov::ListedBytes(shown, *place).Read(cell->byteNumber - place->firstByte, 8, bytes);
  }
  values_->ShowBytes(cell ? cell->byteNumber : 0, bytes);
  int64_t firstSelected = 0;
  int64_t lastSelected = 0;
  if (text->HasSelection()) {
    // The end is the offset after the last selected character.
    const auto [begin, end] = text->Selection();
    const auto from = cellAt(begin);
    const auto to = cellAt(shown.PreviousChar(end));
    if (from && to) {
      firstSelected = std::min(from->byteNumber, to->byteNumber);
      lastSelected = std::max(from->byteNumber, to->byteNumber);
    }
  }
  values_->ShowSelection(firstSelected, lastSelected);
}

std::optional<bool> NotepadWindow::TypeOnCells(ov::TextView::TypedKey key, const QString& typed) {
  ov::TextView* view = ui_->txtText;
  // A selection is replaced as text, as ever; a live listing takes no keys.
  if (live_ || view->HasSelection()) {
    typist_.Forget();
    return std::nullopt;
  }
  if (!document_->LinesComplete()) {
    // Where the segments stand is known for certain once the lines are.
    WhenLinesReady([this, key, typed] {
      if (!TypeOnCells(key, typed) && key == ov::TextView::TypedKey::kText) ui_->txtText->InsertText(typed);
    });
    return true;
  }
  const auto& place = places_.Of(*document_);
  if (!place) return std::nullopt;
  const auto at = [&] { return std::make_pair(view->CursorLine().Get(), view->CursorColumn().Get()); };
  if (key != ov::TextView::TypedKey::kText) {
    const auto [line, column] = at();
    const ov::CellKey done =
        typist_.Erase(*document_, *place, line, column, key == ov::TextView::TypedKey::kBackspace);
    switch (done.outcome) {
      case ov::CellKey::Outcome::kNotMine: return std::nullopt;
      case ov::CellKey::Outcome::kRefused: RefuseKey(done.why); return false;
      default:
        view->SetCursorOffset(document_->OffsetOfColumn(ov::LineNumber(done.line), ov::Column(done.column)));
        return true;
    }
  }
  bool first = true;
  for (const char32_t c : typed.toUcs4()) {
    const auto [line, column] = at();
    const ov::CellKey done = typist_.Type(*document_, *place, line, column, c);
    switch (done.outcome) {
      case ov::CellKey::Outcome::kNotMine:
        // Text typed past the listing goes in as text; the rest of a paste
        // that ran off the cells stops there.
        if (first) return std::nullopt;
        return true;
      case ov::CellKey::Outcome::kRefused:
        RefuseKey(done.why);
        return false;
      case ov::CellKey::Outcome::kMove:
        view->SetCursorOffset(document_->OffsetOfColumn(ov::LineNumber(done.line), ov::Column(done.column)));
        break;
      case ov::CellKey::Outcome::kSet: {
        const ov::CellRewrite rewrite = ov::RewriteCells(*document_, done.rawLine, done.cellColumn, done.value);
        view->ReplaceAsOneStep(rewrite.begin, rewrite.begin + rewrite.length, rewrite.text,
                               ov::LineNumber(done.line), ov::Column(done.column), done.continues);
        break;
      }
    }
    first = false;
  }
  return true;
}

void NotepadWindow::RefuseKey(const std::string& why) {
  // A beep and a word in the status bar: a box for every stray key would
  // stand in the way of typing.
  QApplication::beep();
  statusBar()->showMessage(QString::fromStdString(why), 5000);
}

void NotepadWindow::ShowCellStatus(const QString& status) { ShowStatus(lblCell_, status, QLatin1String(kNoCell)); }

void NotepadWindow::ShowByteSearch() {
  ShowStatus(lblMatch_, QString::fromStdString(byteSearch_.Status()), kNoMatch);
}

void NotepadWindow::ShowDifferenceStatus() {
  ShowStatus(lblDifference_, QString::fromStdString(differences_.Status()), kNoDifference);
}

void NotepadWindow::ShowMarks() {
  ov::TextView* text = ui_->txtText;
  ov::MarkSources sources;
  sources.cursorCell = cursorCell_;
  sources.differences = &differences_.Bytes();
  sources.topLine = text->TopLine().Get();
  sources.visibleLines = text->VisibleLines();
  sources.matchAt = byteSearch_.At();
  sources.matchLength = static_cast<int64_t>(byteSearch_.Pattern().size());
  std::vector<ov::TextView::Mark> marks;
  for (const ov::CellMark& mark : ov::MergeMarks(Shown(), places_.Of(Shown()), sources)) {
    marks.push_back({ov::Offset(mark.begin), ov::Offset(mark.end), MarkBackground(mark.kind), QColor(Qt::black)});
  }
  text->SetMarks(std::move(marks));
}

void NotepadWindow::WhenLinesReady(std::function<void()> then) {
  if (Shown().LinesComplete()) {
    then();
    return;
  }
  // A wait already under way takes this too.
  if (linesWait_ != 0 && task_->RunningJob() == linesWait_) {
    afterLines_.push_back(std::move(then));
    return;
  }
  afterLines_.clear();
  afterLines_.push_back(std::move(then));
  const uint64_t before = task_->RunningJob();
  Run(
      QStringLiteral("Reading the lines of %1...").arg(DisplayName(path_)),
      [text = document_->Snapshot(), live = live_](ov::TaskControl& control) {
        // A live listing's size is known once its lines are: its bytes
        // stand for it meanwhile.
        const auto stopped = [&] {
          if (live) {
            control.SetProgress(live->LineCount(), ov::kHeaderLines + ov::kSegmentLines * ov::SegmentCount(live->ByteCount()));
          } else {
            control.SetProgress(text->ScannedBytes(), std::max<int64_t>(1, text->Size()));
          }
          return control.Stopped();
        };
        const bool complete = live ? live->WaitForLines(stopped) : text->WaitForLines(stopped);
        if (!complete) throw ov::TaskStopped{};
        return true;
      },
      [this](bool) {
        linesWait_ = 0;
        std::vector<std::function<void()>> waiting = std::move(afterLines_);
        afterLines_.clear();
        for (const auto& then : waiting) then();
      });
  // Refused while a save runs: nothing waits then.
  linesWait_ = task_->RunningJob() != before ? task_->RunningJob() : 0;
}

bool NotepadWindow::GoToByte(int64_t byteNumber) {
  const auto& place = places_.Of(Shown());
  const int64_t offset = place ? ov::RawCellOffset(Shown(), *place, byteNumber) : -1;
  if (offset < 0) return false;
  ui_->txtText->SetCursorOffset(ov::Offset(offset));
  ui_->txtText->CenterCursor();
  return true;
}

bool NotepadWindow::GoToLine(int64_t line) {
  if (line < 1 || line > Shown().LineCount()) return false;
  ui_->txtText->SetCursorOffset(Shown().LineStart(ov::LineNumber(line - 1)));
  ui_->txtText->CenterCursor();
  return true;
}

std::string NotepadWindow::HeldBytes() const {
  // Never waits: Go To Byte asks once the lines are all known.
  const auto place = ov::FindListingPlace(Shown());
  const int64_t count = live_ ? live_->ByteCount() : place ? ov::ListedBytes(Shown(), *place).Size() : 0;
  if (count == 0) return "This listing holds no bytes.";
  const int64_t first = ShownByte(place->firstByte);
  if (count == 1) return "This listing holds byte " + std::to_string(first) + " alone.";
  return "This listing holds bytes " + std::to_string(first) + " to " + std::to_string(first + count - 1) + ".";
}

void NotepadWindow::FindText(const QString& what, bool matchCase, std::function<void(bool)> after, bool forward) {
  if (live_) {
    // Its text is made from the bytes: they are what to look for.
    dialogs_.ShowMessage("A listing shown from a file's bytes is searched for bytes: choose Bytes in Find.");
    if (after) after(false);
    Ended(false);
    return;
  }
  QByteArray pattern;
  QChar missing;
  // A character the file's encoding cannot hold is in no line of it.
  if (what.isEmpty() || !ov::EncodeText(what, Encoding(), pattern, missing)) {
    if (after) after(false);
    Ended(false);
    return;
  }
  ov::TextView* text = ui_->txtText;
  // From just after the start of the match shown, so that F3 moves on;
  // back from its start, so that Shift+F3 does.
  const int64_t from =
      (text->HasSelection() ? text->Selection().first + (forward ? 1 : 0) : text->CursorOffset()).Get();
  auto snapshot = document_->Snapshot();
  const int64_t length = pattern.size();
  Run(
      QStringLiteral("Looking for \"%1\"...").arg(what),
      [snapshot, pattern = pattern.toStdString(), matchCase, from, forward](ov::TaskControl& control) {
        return ov::SearchText(*snapshot, pattern, matchCase, from, control, !forward);
      },
      [this, length, after = std::move(after)](int64_t at) {
        if (at >= 0) {
          // Selected with the cursor at its start: the status shows its first byte.
          ui_->txtText->Select(ov::Offset(at + length), ov::Offset(at));
          ui_->txtText->CenterCursor();
        }
        if (after) after(at >= 0);
        Ended(at >= 0);
      });
}

void NotepadWindow::WriteBytes(const std::string& path, ov::BytesPlacement placement, bool hexAsItIs) {
  auto snapshot = document_->Snapshot();
  Run(
      QStringLiteral("Writing the listing's bytes to %1...").arg(DisplayName(path)),
      [snapshot, path, placement, hexAsItIs](ov::TaskControl& control) {
        return ov::WriteBytes(*snapshot, path, placement, hexAsItIs, control);
      },
      [this, path](const ov::WrittenBytes& done) {
        differences_.SetStatus(ov::WrittenText(done, DisplayNameText(path)));
        ShowDifferenceStatus();
        Ended(true);
      },
      [this, path, placement](std::exception_ptr error) {
        // The listing's own faults: the cursor goes to them.
        try {
          std::rethrow_exception(error);
        } catch (const ov::DisagreeingCell& e) {
          GoToByte(e.ByteNumber());
          const std::string question =
              ov::DisagreementText(e) + ".\nNothing was written.\n\nWrite the HEX values as they are?";
          if (dialogs_.MessageDlg(question) == ov::mrYes) {
            WriteBytes(path, placement, true);
            return;
          }
        } catch (const ov::DamagedListing& e) {
          GoToLine(e.Line());
          ShowFailure(std::make_exception_ptr(ov::Exception(ov::Capitalized(e.Message()) + ". Nothing was written")));
        } catch (...) {
          ShowFailure(std::current_exception());
        }
        Ended(false);
      });
}

void NotepadWindow::SaveBytesAs(const std::string& path) {
  if (ov::FileExists(path) &&
      dialogs_.MessageDlg(path + " already exists.\nReplace its contents with the listing's bytes?") != ov::mrYes) {
    Ended(false);
    return;
  }
  WriteBytes(path, ov::BytesPlacement::kReplace, false);
}

void NotepadWindow::WriteBytesInto(const std::string& path) { WriteBytes(path, ov::BytesPlacement::kPatch, false); }

void NotepadWindow::CompareWith(const std::string& path) {
  // The marks need the segments' lines.
  WhenLinesReady([this, path] {
    std::shared_ptr<const ov::TextSource> snapshot = document_->Snapshot();
    if (live_) snapshot = live_;
    Run(
        QStringLiteral("Comparing with %1...").arg(DisplayName(path)),
        [snapshot, path](ov::TaskControl& control) {
          bool otherFailed = false;
          try {
            return ov::Compare(*snapshot, path, kDifferencesKept, control, otherFailed);
          } catch (const ov::DamagedListing& e) {
            if (!otherFailed) throw;
            throw ov::Exception(path + " is a listing that cannot be read back: " + e.Message());
          }
        },
        [this, path](const ov::Comparison& found) {
          differences_.Set(found.differences, found.differing,
                           ov::FoundText(DisplayNameText(path), found.differing, found.differences.size(),
                                         found.otherBeyond));
          ShowDifferenceStatus();
          ShowMarks();
          Ended(true);
        },
        [this](std::exception_ptr error) {
          try {
            std::rethrow_exception(error);
          } catch (const ov::DamagedListing& e) {
            GoToLine(e.Line());
            ShowFailure(std::make_exception_ptr(ov::Exception("This listing cannot be read back: " + e.Message())));
          } catch (...) {
            ShowFailure(std::current_exception());
          }
          Ended(false);
        });
  });
}

bool NotepadWindow::GoToDifference(std::size_t index) {
  if (index >= differences_.Bytes().size() || !GoToByte(differences_.Bytes()[index])) return false;
  differences_.Shown(index);
  ShowDifferenceStatus();
  return true;
}

bool NotepadWindow::NextDifference() {
  const auto cell = CursorCell();
  const auto next = differences_.Next(cell ? std::optional<int64_t>(cell->byteNumber) : std::nullopt);
  return next && GoToDifference(*next);
}

bool NotepadWindow::PreviousDifference() {
  const auto cell = CursorCell();
  const auto before = differences_.Previous(cell ? std::optional<int64_t>(cell->byteNumber) : std::nullopt);
  return before && GoToDifference(*before);
}

QString NotepadWindow::DifferenceStatus() const { return QString::fromStdString(differences_.Status()); }

void NotepadWindow::Save() {
  // The file shown as a live listing is never written over with its listing.
  if (live_) {
    Ended(false);
    return;
  }
  if (path_.empty()) {
    mnuSaveAsClick();
    return;
  }
  if (!guard_->MaySave()) {
    Ended(false);
    return;
  }
  SaveAs(path_);
}

void NotepadWindow::SaveAs(const std::string& path) {
  if (live_) {
    SaveListingAs(path);
    return;
  }
  // Keys typed while the lines are being found wait for them, in order; a
  // save waits behind them, so that it holds what was typed (started now,
  // it would stop that wait and the keys would never be applied).
  if (linesWait_ != 0 && task_->RunningJob() == linesWait_ && !afterLines_.empty()) {
    afterLines_.push_back([this, path] { SaveAs(path); });
    return;
  }
  auto snapshot = document_->Snapshot();
  const bool evenIfChanged = rescuing_ && path != path_;
  // A file deleted since it was opened comes back as it was recorded then.
  const ov::FileAttributes whenGone = path == path_ ? attributes_ : ov::FileAttributes{};
  const QString what = QStringLiteral("Saving %1...").arg(DisplayName(path));
  // Delivered whatever happened to the text meanwhile: the file was written.
  saving_ = task_->Start(
      what,
      [snapshot, path, evenIfChanged, whenGone](ov::TaskControl& control) {
        // Half a save is never left: once begun it runs to its end. What it
        // could not keep of the file, or of a cut one, is said after.
        control.SetStoppable(false);
        return ov::SaveText(*snapshot, path, evenIfChanged, whenGone);
      },
      {},
      [this, path, same = SameText()](const std::string& note) {
        saving_ = false;
        if (!note.empty()) dialogs_.ShowMessage(note);
        bool opened = false;
        if (same()) {
          // The file on disk is now the text: the document stays, with its
          // history, when the bytes it reads are still there; else it is
          // read afresh, the cursor and the view kept.
          opened = KeepAfterSave(path) || ReopenAfterSave(path);
        } else {
          // Edited while it was written: the file holds the text as it was,
          // and the window's edits since stay unsaved.
          guard_->Saved(path);
          opened = true;
        }
        Ended(opened);
        if (closeAfterSave_) {
          closeAfterSave_ = false;
          if (opened) close();
        }
      },
      [this](std::exception_ptr error) {
        saving_ = false;
        closeAfterSave_ = false;
        ShowFailure(error);
        Ended(false);
      });
  if (!saving_) Ended(false);
}

void NotepadWindow::SaveListingAs(const std::string& path) {
  if (!live_) {
    Ended(false);
    return;
  }
  Run(
      QStringLiteral("Saving the listing as %1...").arg(DisplayName(path)),
      [live = live_, path](ov::TaskControl& control) {
        ov::SaveListing(*live, path, control);
        return true;
      },
      [this](bool) { Ended(true); });
}

void NotepadWindow::mnuSaveClick() { Save(); }

void NotepadWindow::mnuOpenBytesClick() {
  const std::string path = ChooseFile("Open Bytes", true);
  if (path.empty()) return;
  const ov::ListingEncoding encoding = live_ ? live_->Encoding() : ov::ListingEncoding::Utf8;
  ov::RunReaction(dialogs_, [&] { OpenBytes(path, encoding); });
}

void NotepadWindow::mnuSaveListingAsClick() {
  const std::string path = ChooseFile("Save Listing As", false);
  if (path.empty()) return;
  if (ov::FileExists(path) && dialogs_.MessageDlg(path + " already exists.\nReplace it with the listing?") != ov::mrYes) {
    return;
  }
  SaveListingAs(path);
}

void NotepadWindow::mnuSaveAsClick() {
  QFileDialog dialog(this, QStringLiteral("Save As"), QFile::decodeName(QByteArray::fromStdString(path_)),
                     QStringLiteral("Text files (*.txt);;All files (*)"));
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  ov::FitFileDialogColumns(dialog);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
    Ended(false);
    return;
  }
  const QString chosen = dialog.selectedFiles().constFirst();
  if (chosen.isEmpty()) {
    Ended(false);
    return;
  }
  SaveAs(QFile::encodeName(chosen).toStdString());
}

void NotepadWindow::ShowMatchSegment() {
  // The whole segment in view, all three rows of it: the cursor stands on
  // the RAW row, so its HEX row two lines down must be on screen too.
  ov::TextView* text = ui_->txtText;
  const int64_t line = text->CursorLine().Get();
  const int64_t lines = text->VisibleLines();
  const int64_t top = text->TopLine().Get();
  if (line + 2 >= top + lines || line < top) {
    const ov::Offset raw = text->CursorOffset();
    text->SetCursorOffset(Shown().LineStart(ov::LineNumber(std::min(line + 2, Shown().LineCount() - 1))));
    text->EnsureCursorVisible();
    text->SetCursorOffset(raw);
    text->EnsureCursorVisible();
  }
}

void NotepadWindow::FindBytes(const std::vector<uint8_t>& pattern, bool forward, std::function<void(bool)> after) {
  byteSearch_.Begin(pattern);
  WhenLinesReady([this, forward, after = std::move(after)]() mutable {
    const auto place = places_.Of(Shown());
    if (!place) {
      if (after) after(false);
      Ended(false);
      return;
    }
    ov::ByteQuery query;
    query.pattern = byteSearch_.Pattern();
    query.forward = forward;
    if (const auto cell = CursorCell()) query.cursor = cell->byteNumber - place->firstByte;
    auto snapshot = document_->Snapshot();
    Run(
        QStringLiteral("Looking through the listed bytes..."),
        [snapshot, live = live_, place = *place, query](ov::TaskControl& control) {
          // A live listing's bytes are read from its file.
          if (live) return ov::FindBytes(ov::LiveListingBytes(*live), query, control);
          return ov::FindBytes(*snapshot, place, query, control);
        },
        [this, firstByte = place->firstByte, after = std::move(after)](const ov::ByteMatch& match) {
          if (match.at < 0) {
            byteSearch_.NotFound();
          } else {
            byteSearch_.Found(match, ShownByte(firstByte));
            GoToByte(firstByte + match.at);
            ShowMatchSegment();
          }
          ShowByteSearch();
          ShowMarks();
          if (after) after(match.at >= 0);
          Ended(match.at >= 0);
        });
  });
}

QString NotepadWindow::MatchStatus() const { return QString::fromStdString(byteSearch_.Status()); }

void NotepadWindow::mnuFindClick() {
  QString text = findText_;
  bool matchCase = findMatchCase_;
  bool bytes = findBytes_;
  if (!ov::AskFind(this, text, matchCase, bytes)) return;
  Find(text, matchCase, bytes);
}

void NotepadWindow::Find(const QString& text, bool matchCase, bool bytes) {
  findText_ = text;
  findMatchCase_ = matchCase;
  findBytes_ = bytes;
  FindAgain(true);
}

void NotepadWindow::FindAgain(bool forward) {
  if (findText_.isEmpty()) {
    mnuFindClick();
    return;
  }
  if (findBytes_) {
    std::string why;
    const auto pattern = ov::ParseBytePattern(findText_.toStdString(), why);
    if (!pattern) {
      dialogs_.ShowMessage(why);
      return;
    }
    FindBytes(*pattern, forward, [this, text = findText_.toStdString(), forward](bool found) {
      if (!found) OfferOtherFindMode(text, forward);
    });
    return;
  }
  byteSearch_.Forget();
  ShowByteSearch();
  ShowMarks();
  FindText(
      findText_, findMatchCase_,
      [this, text = findText_.toStdString(), forward](bool found) {
        if (!found) OfferOtherFindMode(text, forward);
      },
      forward);
}

void NotepadWindow::mnuFindNextClick() { FindAgain(true); }

void NotepadWindow::mnuFindPreviousClick() { FindAgain(false); }

void NotepadWindow::mnuValuesClick() {
  values_->setVisible(ui_->mnuValues->isChecked());
  // Wide enough for a 64-bit value in full: the dock would take its table's
  // narrow hint.
  if (values_->isVisible() && !values_->isFloating()) {
    resizeDocks({values_}, {values_->fontMetrics().horizontalAdvance(QStringLiteral("float64 little-endian  -1.2345678901234567e-308")) + 40},
                Qt::Horizontal);
  }
}

void NotepadWindow::mnuByteNumbersHexClick() { margin_->SetHex(ui_->mnuByteNumbersHex->isChecked()); }

void NotepadWindow::mnuGoToClick() {
  WhenLinesReady([this] {
    int64_t line = ui_->txtText->CursorLine().Get() + 1;
    if (ov::AskNumber(this, QStringLiteral("Go To Line"), QStringLiteral("&Line number:"), Shown().LineCount(),
                      line)) {
      GoToLine(line);
    }
  });
}

void NotepadWindow::mnuGoToByteClick() {
  const auto& place = places_.Of(Shown());
  const auto cell = CursorCell();
  int64_t byte = ShownByte(cell ? cell->byteNumber : place ? place->firstByte : 1);
  if (!ov::AskNumber(this, QStringLiteral("Go To Byte"),
                     offsetsFromZero_ ? QStringLiteral("&Byte offset:") : QStringLiteral("&Byte number:"),
                     std::numeric_limits<int64_t>::max() - 1, byte, offsetsFromZero_ ? 0 : 1)) {
    return;
  }
  byte = ByteFromShown(byte);
  // Stopping the wait for the lines stops Go To Byte: nothing more is said.
  WhenLinesReady([this, byte] {
    if (!GoToByte(byte)) dialogs_.ShowMessage(HeldBytes());
  });
}

std::string NotepadWindow::ChooseFile(const std::string& title, bool mustExist) {
  ov::TOpenDialog dialog(dialogs_);
  dialog.SetTitle(title);
  dialog.SetInitialDir(chosenFolder_.empty() ? ov::FolderOf(path_) : chosenFolder_);
  dialog.SetFilter("All files (*.*)|*.*|Listings (*.txt)|*.txt");
  dialog.SetOptions(mustExist ? ov::ofPathMustExist | ov::ofFileMustExist : ov::TOpenOptions{ov::ofPathMustExist});
  if (!dialog.Execute()) return std::string();
  chosenFolder_ = ov::FolderOf(dialog.FileName());
  return dialog.FileName();
}

void NotepadWindow::mnuSaveBytesAsClick() {
  const std::string path = ChooseFile("Save Bytes As", false);
  if (!path.empty()) SaveBytesAs(path);
}

void NotepadWindow::mnuWriteBytesIntoClick() {
  const std::string path = ChooseFile("Write Bytes Into", true);
  if (!path.empty()) WriteBytesInto(path);
}

void NotepadWindow::mnuCompareWithClick() {
  const std::string path = ChooseFile("Compare With", true);
  if (!path.empty()) CompareWith(path);
}

void NotepadWindow::mnuHelpTopicsClick() {
  help_.WinHelp(ov::ApplicationHelpFile(), ov::HelpViewer::HELP_CONTEXT, kNotepadHelpNumber);
}

void NotepadWindow::mnuAboutClick() {
  TTavrixAboutForm about(this, shell_, &dialogs_);
  about.exec();
}

void NotepadWindow::OpenDropped(const QString& dropped) {
  const std::string path = dropped.toStdString();
  if (document_->IsModified()) {
    const QString name = path_.empty() ? QStringLiteral("Untitled") : DisplayName(path_);
    const std::string question = QStringLiteral("%1 holds changes that are not saved. Open %2 and lose them?")
                                     .arg(name, DisplayName(path))
                                     .toStdString();
    if (dialogs_.MessageDlg(question) != ov::mrYes) return;
  }
  ov::RunReaction(dialogs_, [&] { OpenOfferingInterruptedSave(path); });
}

void NotepadWindow::closeEvent(QCloseEvent* event) {
  // A save under way finishes first; the window closes once it has.
  if (saving_) {
    closeAfterSave_ = true;
    event->ignore();
    return;
  }
  if (!document_->IsModified()) {
    event->accept();
    return;
  }
  const QString name = path_.empty() ? QStringLiteral("Untitled") : DisplayName(path_);
  const auto answer = QMessageBox::question(this, QStringLiteral("Octaview Notepad"),
                                            QStringLiteral("Do you want to save changes to %1?").arg(name),
                                            QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                                            QMessageBox::Save);
  if (answer == QMessageBox::Discard) {
    event->accept();
    return;
  }
  event->ignore();
  if (answer == QMessageBox::Save) {
    // Closes once the save has ended well.
    closeAfterSave_ = true;
    Save();
    if (!saving_) closeAfterSave_ = false;
  }
}

// --- Replace, Reopen with Encoding, and what a save keeps ---

ov::ReplaceDialog* NotepadWindow::Replacer() {
  if (replacer_) return replacer_;
  replacer_ = new ov::ReplaceDialog(this);
  connect(replacer_, &ov::ReplaceDialog::findNext, this, [this] {
    findText_ = replacer_->FindWhat();
    findMatchCase_ = replacer_->MatchCase();
    findBytes_ = false;
    FindAgain(true);
  });
  connect(replacer_, &ov::ReplaceDialog::replace, this, [this] {
    findText_ = replacer_->FindWhat();
    findMatchCase_ = replacer_->MatchCase();
    findBytes_ = false;
    ReplaceNext(findText_, replacer_->ReplaceWith(), findMatchCase_, [this, text = findText_.toStdString()](bool found) {
      if (!found) dialogs_.ShowMessage("Cannot find \"" + text + "\"");
    });
  });
  connect(replacer_, &ov::ReplaceDialog::replaceAll, this, [this] {
    findText_ = replacer_->FindWhat();
    findMatchCase_ = replacer_->MatchCase();
    findBytes_ = false;
    ReplaceAll(findText_, replacer_->ReplaceWith(), findMatchCase_,
               [this](int64_t count) { dialogs_.ShowMessage(replacer_->ReplacedText(count).toStdString()); });
  });
  return replacer_;
}

void NotepadWindow::mnuReplaceClick() {
  if (live_) {
    dialogs_.ShowMessage("A listing shown from a file's bytes is not edited as text.");
    return;
  }
  ov::ReplaceDialog* box = Replacer();
  if (!box->isVisible()) box->Set(findBytes_ ? QString() : findText_, findMatchCase_);
  box->show();
  box->raise();
  box->activateWindow();
}

bool NotepadWindow::EncodeReplace(const QString& what, const QString& with, std::string& pattern,
                                  std::string& replacement) {
  QByteArray bytes;
  QChar missing;
  for (const QString* text : {&what, &with}) {
    if (!ov::EncodeText(*text, Encoding(), bytes, missing)) {
      dialogs_.ShowMessage(QStringLiteral("%1 cannot hold the character U+%2.")
                               .arg(QString::fromLatin1(ov::ListingEncodingName(Encoding())))
                               .arg(QString::number(missing.unicode(), 16).toUpper().rightJustified(4, QLatin1Char('0')))
                               .toStdString());
      return false;
    }
    (text == &what ? pattern : replacement) = bytes.toStdString();
  }
  return !pattern.empty();
}

void NotepadWindow::ReplaceNext(const QString& what, const QString& with, bool matchCase,
                                std::function<void(bool)> after) {
  std::string pattern, replacement;
  if (what.isEmpty() || !EncodeReplace(what, with, pattern, replacement)) {
    if (after) after(false);
    Ended(false);
    return;
  }
  WhenLinesReady([this, what, with, matchCase, pattern, after = std::move(after)]() mutable {
    ov::TextView* text = ui_->txtText;
    if (text->HasSelection()) {
      const auto [begin, end] = text->Selection();
      const std::string selected = document_->Bytes(begin, end - begin);
      const ov::ListingEncoding encoding = Encoding();
      const bool match = matchCase ? selected == pattern
                                   : ov::FoldCase(selected, encoding) == ov::FoldCase(pattern, encoding);
      // Typed over the selection: one step to undo, the cursor after it.
      if (match) text->InsertText(with);
    }
    FindText(what, matchCase, std::move(after));
  });
}

void NotepadWindow::ReplaceAll(const QString& what, const QString& with, bool matchCase,
                               std::function<void(int64_t)> after) {
  std::string pattern, replacement;
  if (what.isEmpty() || !EncodeReplace(what, with, pattern, replacement)) {
    Ended(false);
    return;
  }
  // The pieces of the text, LFs counted, come from the pass over the file.
  WhenLinesReady([this, what, pattern, replacement, matchCase, after = std::move(after)] {
    auto snapshot = document_->Snapshot();
    Run(
        QStringLiteral("Replacing \"%1\"...").arg(what),
        [snapshot, pattern, replacement, matchCase](ov::TaskControl& control) {
          control.ThrowIfStopped();
          ov::ReplacePlan plan =
              ov::PlanReplaceAll(*snapshot, pattern, replacement, matchCase, control.StopFlag(),
                                 [&control](int64_t done, int64_t total) { control.SetProgress(done, total); });
          if (plan.stopped) throw ov::TaskStopped{};
          return plan;
        },
        [this, after](const ov::ReplacePlan& plan) {
          ov::TextView* text = ui_->txtText;
          const bool done = document_->Adopt(plan, text->CursorOffset(), ov::Offset(plan.firstAt));
          if (done) {
            text->DocumentChanged();
            text->SetCursorOffset(ov::Offset(plan.firstAt));
            text->EnsureCursorVisible();
          }
          if (after) after(done ? plan.count : 0);
          Ended(done);
        });
  });
}

bool NotepadWindow::ReopenWithEncoding(ov::ListingEncoding encoding) {
  if (path_.empty()) {
    dialogs_.ShowMessage("The text has not been saved to a file, so there is nothing to read again.");
    return false;
  }
  if (IsModified() &&
      dialogs_.MessageDlg("Reading " + DisplayNameText(path_) + " again as " + std::string(ov::ListingEncodingName(encoding)) +
                          " discards the changes made to it here.\nRead it again?") != ov::mrYes) {
    return false;
  }
  const std::optional<ov::ListingEncoding> before = chosenEncoding_;
  chosenEncoding_ = encoding;
  if (!ReloadKeepingCursor()) {
    chosenEncoding_ = before;
    return false;
  }
  return true;
}

bool NotepadWindow::KeepAfterSave(const std::string& path) {
  // Save As elsewhere reads the new file; so does a file rewritten in place,
  // whose bytes the text read from have changed, and a text read from
  // another file (an interrupted save's kept copy).
  if (path != path_ || document_->Path() != path || ReadsChangedFile()) return false;
  document_->MarkSaved();
  guard_->Saved(path);
  ui_->txtText->DocumentChanged();
  setWindowModified(false);
  return true;
}

bool NotepadWindow::ReopenAfterSave(const std::string& path) {
  ov::TextView* text = ui_->txtText;
  const int64_t at = CursorOffset();
  const int top = text->verticalScrollBar()->value();
  const int left = text->horizontalScrollBar()->value();
  ov::DifferenceWalk differences = differences_;
  if (!ov::RunReaction(dialogs_, [&] { Open(path); })) return false;
  // The same text: a comparison made on it still holds.
  differences_ = std::move(differences);
  ShowDifferenceStatus();
  SetCursorOffset(at);
  text->verticalScrollBar()->setValue(top);
  text->horizontalScrollBar()->setValue(left);
  ShowMarks();
  return true;
}
