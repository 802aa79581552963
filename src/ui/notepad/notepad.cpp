#include "ui/notepad/notepad.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QColor>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QMessageBox>
#include <QProgressDialog>
#include <QScrollBar>
#include <QStatusBar>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/errors.h"
#include "platform/fd.h"
#include "platform/fileio.h"
#include "ui/common/help_viewer.h"
#include "platform/durable_replace.h"
#include "ui/about/TavrixAbout.h"
#include "ui/common/app_values.h"
#include "listing/reverse.h"
#include "ui/common/dialogs.h"
#include "ui/notepad/byte_margin.h"
#include "ui/notepad/values_panel.h"
#include "ui/common/open_dialog.h"
#include "ui/common/reaction.h"
#include "ui/common/screen_centre.h"
#include "ui/notepad/disk_guard.h"
#include "ui/notepad/document_cells.h"
#include "ui/notepad/listing_font.h"
#include "ui/notepad/listing_bytes.h"
#include "ui/notepad/text_view.h"
#include "ui/notepad/notepad_prompts.h"
#include "ui/notepad/open_failure.h"
#include "document/text_document.h"
#include "ui/notepad/text_search.h"
#include "ui_notepad.h"

namespace {

// Find looks through this much of the file between two looks at the keys.
constexpr int64_t kSearchSlice = int64_t{8} << 20;

// A file written to without pause (a growing log) is read again at most this
// often, and never while the lines of the last reading are still being found.
constexpr int kReloadGapMs = 1000;

const char kNoCell[] = "No byte under the cursor";


QString DisplayName(const std::string& path) {
  QString name = QFileInfo(QFile::decodeName(QByteArray::fromStdString(path))).fileName();
  // A name may hold a line break or a tab; a title shows it as a space.
  for (QChar& c : name) {
    if (c.category() == QChar::Other_Control) c = QLatin1Char(' ');
  }
  return name;
}

// Never blocks, whatever the name: a FIFO without a reader is skipped.
void AppendLine(const QByteArray& file, const QString& line) {
  const ov::UniqueFd log(::open(file.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0644));
  if (!log) return;
  const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
  (void)!::write(log.Get(), bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// The progress of writing a listing's bytes: a box past 0.2 s; Stop while
// the listing is read, before anything is written.
class WritingProgress : public ov::ProgressSink {
 public:
  WritingProgress(QWidget* owner, QString title) : owner_(owner), title_(std::move(title)) { clock_.start(); }
  int64_t GetMin() override { return min_; }
  void SetMin(int64_t value) override { min_ = value; }
  int64_t GetMax() override { return max_; }
  void SetMax(int64_t value) override { max_ = std::max<int64_t>(value, min_); }
  void SetStatus(const std::string& text) override {
    reading_ = text == "Reading Listing";
    status_ = QString::fromStdString(text);
    if (box_) box_->setLabelText(status_);
  }
  void SetPosition(int64_t value) override {
    if (!box_ && clock_.elapsed() >= 200) {
      box_ = std::make_unique<QProgressDialog>(status_, QStringLiteral("Stop"), 0, 1000, owner_);
      box_->setWindowTitle(title_);
      box_->setAccessibleName(status_);
      box_->setWindowModality(Qt::WindowModal);
      box_->setMinimumDuration(0);
      box_->show();
    }
    if (!box_) return;
    const int64_t span = std::max<int64_t>(1, max_ - min_);
    box_->setValue(static_cast<int>(std::clamp<int64_t>((value - min_) * 1000 / span, 0, 999)));
    QApplication::processEvents();
    if (box_->wasCanceled() && reading_) throw ov::Exception("Stopped. Nothing was written");
  }
  void Repaint() override {
    if (box_) QApplication::processEvents();
  }

 private:
  QWidget* owner_;
  QString title_;
  QString status_;
  QElapsedTimer clock_;
  std::unique_ptr<QProgressDialog> box_;
  int64_t min_ = 0;
  int64_t max_ = 1;
  bool reading_ = false;
};

// The reader's "line N: ..." as a sentence of its own.
std::string Capitalized(std::string text) {
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
  return text;
}

}  // namespace

NotepadWindow::NotepadWindow(std::string settingsPath, ov::HelpViewer& help, ov::Launcher& shell,
                             ov::Dialogs& dialogs)
    : ui_(std::make_unique<Ui::NotepadWindow>()),
      settingsPath_(std::move(settingsPath)),
      help_(help),
      shell_(shell),
      dialogs_(dialogs) {
  ui_->setupUi(this);
  if (const char* log = std::getenv("OCTAVIEW_NOTEPAD_STATUS_LOG")) statusLog_ = log;

  document_ = std::make_unique<ov::TextDocument>();
  ov::TextView* text = ui_->txtText;
  text->setFont(ov::ListingFont());
  text->SetDocument(document_.get());
  text->SetLinesWait([this](std::function<void()> then) {
    if (LinesReady()) then();
  });
  lblCell_ = new QLabel(this);
  // Its accessible name is the text it shows (ShowCellStatus).
  lblCell_->setAccessibleName(QLatin1String(kNoCell));
  lblCell_->setAccessibleDescription(QStringLiteral("Byte under the cursor"));
  lblPosition_ = new QLabel(this);
  lblPosition_->setAccessibleName(QStringLiteral("Line and column"));
  lblEncoding_ = new QLabel(this);
  lblEncoding_->setAccessibleName(QStringLiteral("Encoding"));
  lblMatch_ = new QLabel(this);
  lblMatch_->setAccessibleName(QStringLiteral("Byte search"));
  lblDifference_ = new QLabel(this);
  lblDifference_->setAccessibleName(QStringLiteral("Differences"));
  ui_->ssbStatus->addWidget(lblCell_, 1);
  ui_->ssbStatus->addWidget(lblDifference_);
  ui_->ssbStatus->addPermanentWidget(lblMatch_);
  ui_->ssbStatus->addPermanentWidget(lblPosition_);
  ui_->ssbStatus->addPermanentWidget(lblEncoding_);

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
  connect(ui_->mnuValues, &QAction::triggered, this, &NotepadWindow::mnuValuesClick);
  connect(ui_->mnuByteNumbersHex, &QAction::triggered, this, &NotepadWindow::mnuByteNumbersHexClick);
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
    if (reloadWaiting_) ScheduleReload();
  });
  connect(text, &ov::TextView::refused, this, [this](const QString& why) { dialogs_.ShowMessage(why.toStdString()); });
  connect(text, &ov::TextView::modificationChanged, this, [this] {
    // An edit may move the bytes: the match shown and the count are gone.
    matchAt_ = -1;
    matchCount_ = -1;
    lblMatch_->clear();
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
      reloadWaiting_ = false;
      guard_->LookNow();
      return;
    }
    ReloadSoon();
  });
  // 1180 pixels wide suits most screens, not all.
  ov::KeepOnScreenWhenShown(this);

  ShowTitle();
  ShowEncoding();
  CursorMoved();
}

NotepadWindow::~NotepadWindow() {
  // The children outlive this part of the window: the dock says it is hidden
  // and the document may change as they go, and neither may reach us then.
  disconnect(values_, nullptr, this, nullptr);
  disconnect(ui_->txtText, nullptr, this, nullptr);
}

ov::TextView* NotepadWindow::Editor() const { return ui_->txtText; }

ov::ListingEncoding NotepadWindow::Encoding() const { return document_->Encoding(); }

void NotepadWindow::Open(const std::string& path) {
  // Opened aside first: a file that cannot be read leaves the window as it was.
  auto document = std::make_unique<ov::TextDocument>();
  ov::NamingTheFile(path, [&] { document->Open(path); });
  ui_->txtText->SetDocument(document.get());
  document_ = std::move(document);
  path_ = path;
  reloadWaiting_ = false;
  reloadTimer_->stop();
  lastReload_.start();
  // Another file's differences are not this one's.
  differences_.clear();
  differing_ = 0;
  onDifference_ = false;
  lblDifference_->clear();
  setWindowModified(false);
  matchAt_ = -1;
  matchCount_ = -1;
  lblMatch_->clear();
  margin_->Refit();
  // One record: the file as the document's own descriptor found it.
  guard_->Holds(path, document_->Opened());
  ShowTitle();
  ShowEncoding();
  CursorMoved();
}

void NotepadWindow::Reload() {
  const int64_t at = CursorOffset();
  Open(path_);
  SetCursorOffset(at);
}

bool NotepadWindow::ReloadKeepingCursor() { return ov::RunReaction(dialogs_, [&] { Reload(); }); }

bool NotepadWindow::ReloadSoon() {
  // The document reads lazily, but finds every line of the file again in the
  // background: a file that keeps growing is read again once that is done,
  // and no more often than kReloadGapMs.
  const bool scanning = !document_->LinesComplete();
  const qint64 since = lastReload_.isValid() ? lastReload_.elapsed() : kReloadGapMs;
  if (scanning || since < kReloadGapMs) {
    reloadWaiting_ = true;
    if (!scanning) ScheduleReload();
    return true;
  }
  reloadWaiting_ = false;
  return ReloadKeepingCursor();
}

void NotepadWindow::ScheduleReload() {
  const qint64 since = lastReload_.isValid() ? lastReload_.elapsed() : kReloadGapMs;
  reloadTimer_->start(static_cast<int>(std::max<qint64>(0, kReloadGapMs - since)));
}

bool NotepadWindow::ReadsChangedFile() const {
  // Only the unedited parts are read from the file; a document all of whose
  // text was typed here reads nothing from it.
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
  const ov::LineNumber line = document_->LineOf(ov::Offset(offset));
  const ov::Column column = document_->ColumnOf(ov::Offset(offset));
  ui_->txtText->SetCursorOffset(document_->OffsetOfColumn(line, column));
}

void NotepadWindow::ShowEncoding() {
  lblEncoding_->setText(QString::fromLatin1(ov::ListingEncodingName(Encoding())) +
                        (document_->CrLf() ? QStringLiteral("  CR LF") : QStringLiteral("  LF")));
}

void NotepadWindow::ShowTitle() {
  const QString name = path_.empty() ? QStringLiteral("Untitled") : DisplayName(path_);
  setWindowTitle(name + QStringLiteral("[*] - Octaview Notepad"));
}

QString NotepadWindow::CellStatus() const { return lblCell_->text(); }

void NotepadWindow::CursorMoved() {
  ov::TextView* text = ui_->txtText;
  const int64_t line = text->CursorLine().Get();
  const int64_t column = text->CursorColumn().Get();
  lblPosition_->setText(QStringLiteral("Ln %1, Col %2").arg(line + 1).arg(column + 1));

  std::vector<ov::TextView::Mark>& marks = cellMarks_;
  marks.clear();
  QString status;
  const auto place = ov::FindListingPlace(*document_);
  if (const auto cell = place ? ov::CellAt(*document_, *place, line, column) : std::nullopt) {
    for (int row = 0; row < 3; ++row) {
      const ov::Offset begin = document_->OffsetOfColumn(ov::LineNumber(cell->rawLine + row), ov::Column(cell->column));
      const ov::Offset end =
          document_->OffsetOfColumn(ov::LineNumber(cell->rawLine + row), ov::Column(cell->column + ov::kCellWidth));
      marks.push_back({begin, end, QColor(255, 230, 120), QColor(Qt::black)});
    }
    status = QStringLiteral("Byte %1: decimal %2, hex %3")
                 .arg(cell->byteNumber)
                 .arg(QString::fromStdString(cell->decimal), QString::fromStdString(cell->hex));
  }
  ShowMarks();
  if (status != lblCell_->text()) ShowCellStatus(status);
  ShowValues();
}

void NotepadWindow::Log(const QString& line) {
  if (!statusLog_.isEmpty()) AppendLine(statusLog_, line);
}

void NotepadWindow::ShowValues() {
  if (values_ == nullptr || values_->isHidden()) return;
  const ov::TextView* text = ui_->txtText;
  const auto place = ov::FindListingPlace(*document_);
  const auto cellAt = [&](ov::Offset offset) -> std::optional<ov::ListingCell> {
    if (!place) return std::nullopt;
    const ov::LineNumber line = document_->LineOf(offset);
    return ov::CellAt(*document_, *place, line.Get(), document_->ColumnOf(offset).Get());
  };
  const auto cell = cellAt(text->CursorOffset());
  std::vector<uint8_t> bytes;
  if (cell) ov::ListedBytes(*document_, *place).Read(cell->byteNumber - place->firstByte, 8, bytes);
  values_->ShowBytes(cell ? cell->byteNumber : 0, bytes);
  int64_t firstSelected = 0;
  int64_t lastSelected = 0;
  if (text->HasSelection()) {
    // The end is the offset after the last selected character.
    const auto [begin, end] = text->Selection();
    const auto from = cellAt(begin);
    const auto to = cellAt(document_->PreviousChar(end));
    if (from && to) {
      firstSelected = std::min(from->byteNumber, to->byteNumber);
      lastSelected = std::max(from->byteNumber, to->byteNumber);
    }
  }
  values_->ShowSelection(firstSelected, lastSelected);
}

void NotepadWindow::ShowCellStatus(const QString& status) {
  lblCell_->setText(status);
  // A screen reader hears what is shown: the name changes with the text,
  // and the change is announced as a name change.
  lblCell_->setAccessibleName(status.isEmpty() ? QLatin1String(kNoCell) : status);
  if (!statusLog_.isEmpty()) AppendLine(statusLog_, status);
}

void NotepadWindow::ShowMarks() {
  ov::TextView* text = ui_->txtText;
  std::vector<ov::TextView::Mark> marks;
  const auto place = differences_.empty() ? std::nullopt : ov::FindListingPlace(*document_);
  if (place) {
    // The segments on screen, with a screen's worth to spare for a window
    // made taller before its scroll bar says so.
    const int64_t shown = std::max(text->VisibleLines(), 1) + 64;
    const int64_t top = std::max<int64_t>(0, text->TopLine().Get() - place->firstRawLine);
    const int64_t firstSegment = top / ov::kSegmentLines;
    const int64_t lastSegment = (top + shown) / ov::kSegmentLines + 1;
    const int64_t fromByte = place->firstByte + firstSegment * ov::kSegmentBytes;
    const int64_t toByte = place->firstByte + (lastSegment + 1) * ov::kSegmentBytes;
    const QColor background = DifferenceBackground();
    for (auto it = std::lower_bound(differences_.begin(), differences_.end(), fromByte);
         it != differences_.end() && *it < toByte; ++it) {
      for (int row = 0; row < 3; ++row) {
        const auto cell = ov::CellOfByte(*place, *it, row);
        if (!cell || cell->line >= document_->LineCount()) continue;
        const ov::Offset begin = document_->OffsetOfColumn(ov::LineNumber(cell->line), ov::Column(cell->column));
        const ov::Offset end =
            document_->OffsetOfColumn(ov::LineNumber(cell->line), ov::Column(cell->column + ov::kCellWidth));
        if (end > begin) marks.push_back({begin, end, background, QColor(Qt::black)});
      }
    }
  }
  const auto matchPlace = matchAt_ >= 0 ? ov::FindListingPlace(*document_) : std::nullopt;
  if (matchPlace) {
    // Every cell of the byte match, in all three rows, over the differences;
    // a very long pattern highlights its first 4096 bytes.
    const int64_t cells = std::min<int64_t>(static_cast<int64_t>(findPattern_.size()), 4096);
    for (int64_t i = 0; i < cells; ++i) {
      for (int row = 0; row < 3; ++row) {
        const auto at = ov::CellOfByte(*matchPlace, matchPlace->firstByte + matchAt_ + i, row);
        if (!at || at->line >= document_->LineCount()) break;
        const ov::Offset begin = document_->OffsetOfColumn(ov::LineNumber(at->line), ov::Column(at->column));
        const ov::Offset end =
            document_->OffsetOfColumn(ov::LineNumber(at->line), ov::Column(at->column + ov::kCellWidth));
        marks.push_back({begin, end, QColor(150, 210, 255), QColor(Qt::black)});
      }
    }
  }
  // The cursor's cell last, drawn over a difference's colour.
  marks.insert(marks.end(), cellMarks_.begin(), cellMarks_.end());
  text->SetMarks(std::move(marks));
}

bool NotepadWindow::RunInSteps(const QString& what, const std::function<bool()>& step,
                               const std::function<int()>& permille) {
  QElapsedTimer clock;
  clock.start();
  std::unique_ptr<QProgressDialog> progress;
  while (!step()) {
    if (!progress && clock.elapsed() >= 200) {
      progress = std::make_unique<QProgressDialog>(what, QStringLiteral("Stop"), 0, 1000, this);
      progress->setWindowTitle(windowTitle().remove(QStringLiteral("[*]")));
      progress->setAccessibleName(what);
      progress->setWindowModality(Qt::WindowModal);
      progress->setMinimumDuration(0);
      progress->show();
    }
    if (progress) {
      progress->setValue(std::clamp(permille(), 0, 999));
      QApplication::processEvents();
      if (progress->wasCanceled()) return false;
    }
  }
  return true;
}

bool NotepadWindow::LinesReady() {
  if (document_->LinesComplete()) return true;
  const int64_t size = std::max<int64_t>(1, document_->Size());
  return RunInSteps(
      QStringLiteral("Reading the lines of %1...").arg(DisplayName(path_)),
      [&] {
        if (document_->LinesComplete()) return true;
        QThread::msleep(10);
        return document_->LinesComplete();
      },
      [&] { return static_cast<int>(document_->ScannedBytes() * 1000 / size); });
}

bool NotepadWindow::GoToByte(int64_t byteNumber) {
  if (!LinesReady()) return false;
  const auto place = ov::FindListingPlace(*document_);
  const int64_t offset = place ? ov::RawCellOffset(*document_, *place, byteNumber) : -1;
  if (offset < 0) return false;
  ui_->txtText->SetCursorOffset(ov::Offset(offset));
  ui_->txtText->CenterCursor();
  return true;
}

bool NotepadWindow::GoToLine(int64_t line) {
  if (!LinesReady()) return false;
  if (line < 1 || line > document_->LineCount()) return false;
  ui_->txtText->SetCursorOffset(document_->LineStart(ov::LineNumber(line - 1)));
  ui_->txtText->CenterCursor();
  return true;
}

std::string NotepadWindow::HeldBytes() const {
  // Counted over every line: the window has shown progress for them already
  // (Go To Byte waits for them first), so this wait is short.
  document_->WaitForLines(nullptr);
  const auto place = ov::FindListingPlace(*document_);
  const int64_t count = place ? ov::ListedBytes(*document_, *place).Size() : 0;
  if (count == 0) return "This listing holds no bytes.";
  const int64_t first = place->firstByte;
  if (count == 1) return "This listing holds byte " + std::to_string(first) + " alone.";
  return "This listing holds bytes " + std::to_string(first) + " to " + std::to_string(first + count - 1) + ".";
}

bool NotepadWindow::FindText(const QString& what, bool matchCase) {
  if (!LinesReady()) return false;
  QByteArray pattern;
  QChar missing;
  // A character the file's encoding cannot hold is in no line of it.
  if (what.isEmpty() || !ov::EncodeText(what, Encoding(), pattern, missing)) return false;
  ov::TextView* text = ui_->txtText;
  // From just after the start of the match shown, so that F3 moves on.
  const int64_t from = (text->HasSelection() ? text->Selection().first + 1 : text->CursorOffset()).Get();
  ov::TextSearch search(*document_, pattern.toStdString(), matchCase, from);
  const int64_t total = std::max<int64_t>(1, search.Total());
  const bool finished = RunInSteps(
      QStringLiteral("Looking for \"%1\"...").arg(what), [&] { return search.Step(kSearchSlice); },
      [&] { return static_cast<int>(search.Searched() * 1000 / total); });
  if (!finished || search.Found() < 0) return false;
  // Selected with the cursor at its start: the status shows its first byte.
  text->Select(ov::Offset(search.Found()) + pattern.size(), ov::Offset(search.Found()));
  text->CenterCursor();
  return true;
}

bool NotepadWindow::WriteBytes(const std::string& path, ov::BytesPlacement placement) {
  bool hexAsItIs = false;
  for (;;) {
    std::optional<ov::DisagreeingCell> disagreeing;
    const bool written = ov::RunReaction(dialogs_, [&] {
      // The listing's own file would change under the text being read.
      struct stat st;
      const ov::FileIdentity& opened = document_->Opened();
      if (!document_->Path().empty() && ::stat(path.c_str(), &st) == 0 && st.st_dev == opened.device &&
          st.st_ino == opened.inode) {
        throw ov::Exception(path + " is the listing open here; its bytes go into another file. Nothing was written");
      }
      ov::BytesOutput out;
      out.path = path;
      out.placement = placement;
      WritingProgress progress(this, windowTitle().remove(QStringLiteral("[*]")));
      try {
        const ov::WrittenBytes done = ov::WriteListingBytes(ov::DocumentListingText(*document_), document_->Size(),
                                                            out, hexAsItIs, progress);
        lblDifference_->setText(QStringLiteral("%1 bytes written to %2 at offset %3")
                                    .arg(done.count)
                                    .arg(DisplayName(path))
                                    .arg(done.offset));
      } catch (const ov::DisagreeingCell& e) {
        disagreeing = e;
      } catch (const ov::DamagedListing& e) {
        GoToLine(e.Line());
        throw ov::Exception(Capitalized(e.Message()) + ". Nothing was written");
      }
    });
    if (!disagreeing) return written;
    GoToByte(disagreeing->ByteNumber());
    const std::string question = ov::DisagreementText(*disagreeing) +
                                 ".\nNothing was written.\n\nWrite the HEX values as they are?";
    if (dialogs_.MessageDlg(question) != ov::mrYes) return false;
    hexAsItIs = true;
  }
}

bool NotepadWindow::SaveBytesAs(const std::string& path) {
  if (ov::FileExists(path) &&
      dialogs_.MessageDlg(path + " already exists.\nReplace its contents with the listing's bytes?") != ov::mrYes) {
    return false;
  }
  return WriteBytes(path, ov::BytesPlacement::kReplace);
}

bool NotepadWindow::WriteBytesInto(const std::string& path) { return WriteBytes(path, ov::BytesPlacement::kPatch); }

bool NotepadWindow::CompareWith(const std::string& path) {
  // The marks need the segments' lines.
  if (!LinesReady()) return false;
  std::unique_ptr<ov::DifferenceFinder> finder;
  bool finished = false;
  const bool ran = ov::RunReaction(dialogs_, [&] {
    try {
      finder = std::make_unique<ov::DifferenceFinder>(*document_, path, kDifferencesKept);
      finished = RunInSteps(QStringLiteral("Comparing with %1...").arg(DisplayName(path)),
                            [&] { return finder->Step(); }, [&] { return finder->Permille(); });
    } catch (const ov::DamagedListing& e) {
      // The constructor reads only the other file.
      if (finder && !finder->OtherFailed()) {
        GoToLine(e.Line());
        throw ov::Exception("This listing cannot be read back: " + e.Message());
      }
      throw ov::Exception(path + " is a listing that cannot be read back: " + e.Message());
    }
  });
  if (!ran || !finished) return false;
  differences_ = finder->Differences();
  differing_ = finder->Differing();
  onDifference_ = false;
  QString found = differing_ == 0   ? QStringLiteral("No differences from %1").arg(DisplayName(path))
                  : differing_ == 1 ? QStringLiteral("1 difference from %1").arg(DisplayName(path))
                                    : QStringLiteral("%1 differences from %2").arg(differing_).arg(DisplayName(path));
  if (static_cast<std::size_t>(differing_) > differences_.size()) {
    found += QStringLiteral(", the first %1 marked").arg(differences_.size());
  }
  if (finder->OtherBeyond() > 0) {
    found += QStringLiteral("; %1 holds %2 bytes more past the listing's last").arg(DisplayName(path)).arg(
        finder->OtherBeyond());
  }
  lblDifference_->setText(found);
  ShowMarks();
  return true;
}

bool NotepadWindow::GoToDifference(std::size_t index) {
  if (index >= differences_.size() || !GoToByte(differences_[index])) return false;
  currentDifference_ = index;
  onDifference_ = true;
  lblDifference_->setText(QStringLiteral("%1 of %2 differences, byte %3")
                              .arg(index + 1)
                              .arg(differing_)
                              .arg(differences_[index]));
  return true;
}

bool NotepadWindow::NextDifference() {
  if (differences_.empty()) return false;
  // From the byte under the cursor, else from the difference last shown.
  const auto place = ov::FindListingPlace(*document_);
  const auto cell = place ? ov::CellAt(*document_, *place, ui_->txtText->CursorLine().Get(),
                                       ui_->txtText->CursorColumn().Get())
                          : std::nullopt;
  std::size_t next = 0;
  if (cell) {
    next = static_cast<std::size_t>(std::upper_bound(differences_.begin(), differences_.end(), cell->byteNumber) -
                                    differences_.begin());
  } else if (onDifference_) {
    next = currentDifference_ + 1;
  }
  return GoToDifference(next < differences_.size() ? next : 0);
}

bool NotepadWindow::PreviousDifference() {
  if (differences_.empty()) return false;
  const auto place = ov::FindListingPlace(*document_);
  const auto cell = place ? ov::CellAt(*document_, *place, ui_->txtText->CursorLine().Get(),
                                       ui_->txtText->CursorColumn().Get())
                          : std::nullopt;
  std::size_t before = 0;  // differences before the cursor's byte
  if (cell) {
    before = static_cast<std::size_t>(std::lower_bound(differences_.begin(), differences_.end(), cell->byteNumber) -
                                      differences_.begin());
  } else if (onDifference_) {
    before = currentDifference_;
  }
  return GoToDifference(before > 0 ? before - 1 : differences_.size() - 1);
}

QString NotepadWindow::DifferenceStatus() const { return lblDifference_->text(); }

void NotepadWindow::WriteFile(const std::string& path) {
  // Streamed from the document, which may read the very file being replaced:
  // the replace routine touches the file only once it has every byte.
  ov::ReplaceContents(path, static_cast<std::uint64_t>(document_->Size()),
                      [&](const ov::ContentSink& put) { document_->WriteContents(put, rescuing_ && path != path_); });
}

bool NotepadWindow::Save() {
  if (path_.empty()) {
    mnuSaveAsClick();
    return !document_->IsModified();
  }
  if (!guard_->MaySave()) return false;
  return SaveAs(path_);
}

bool NotepadWindow::SaveAs(const std::string& path) {
  if (!ov::RunReaction(dialogs_, [&] { WriteFile(path); })) return false;
  // The file on disk is now the text: read from it afresh, the cursor kept.
  // The history of edits goes with the text it was made on.
  const int64_t at = CursorOffset();
  // The same text: a comparison made on it still holds.
  std::vector<int64_t> differences = differences_;
  const int64_t differing = differing_;
  const QString found = lblDifference_->text();
  const bool opened = ov::RunReaction(dialogs_, [&] { Open(path); });
  if (opened) {
    differences_ = std::move(differences);
    differing_ = differing;
    lblDifference_->setText(found);
    SetCursorOffset(at);
    ShowMarks();
  }
  return opened;
}

void NotepadWindow::mnuSaveClick() { Save(); }

void NotepadWindow::mnuSaveAsClick() {
  QFileDialog dialog(this, QStringLiteral("Save As"), QFile::decodeName(QByteArray::fromStdString(path_)),
                     QStringLiteral("Text files (*.txt);;All files (*)"));
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  ov::FitFileDialogColumns(dialog);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  const QString chosen = dialog.selectedFiles().constFirst();
  if (!chosen.isEmpty()) SaveAs(QFile::encodeName(chosen).toStdString());
}

bool NotepadWindow::OverSlices(int64_t begin, int64_t end, bool backward,
                               const std::function<bool(int64_t, int64_t)>& step) {
  // A slice of rows read back from the document is quick enough that Esc
  // and painting are answered at once.
  constexpr int64_t kSlice = int64_t{1} << 16;
  const int64_t total = end - begin;
  int64_t done = 0;
  bool hit = false;
  const bool finished = RunInSteps(
      QStringLiteral("Looking through the listed bytes..."),
      [&] {
        if (done >= total) return true;
        const int64_t n = std::min(kSlice, total - done);
        const int64_t from = backward ? end - done - n : begin + done;
        done += n;
        hit = step(from, from + n);
        return hit || done >= total;
      },
      [&] { return static_cast<int>(done * 1000 / std::max<int64_t>(1, total)); });
  if (!finished) stopped_ = true;
  return finished && hit;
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
    text->SetCursorOffset(document_->LineStart(ov::LineNumber(std::min(line + 2, document_->LineCount() - 1))));
    text->EnsureCursorVisible();
    text->SetCursorOffset(raw);
    text->EnsureCursorVisible();
  }
}

bool NotepadWindow::FindBytes(const std::vector<uint8_t>& pattern, bool forward) {
  if (pattern != findPattern_) {
    findPattern_ = pattern;
    matchCount_ = -1;
  }
  stopped_ = false;
  if (!LinesReady()) return false;
  const auto place = ov::FindListingPlace(*document_);
  if (!place) return false;
  const ov::HexRowsByteSource source = ov::ListedBytes(*document_, *place);
  const int64_t size = source.Size();
  if (pattern.empty() || size == 0) return false;
  const ov::TextView* text = ui_->txtText;
  const int64_t line = text->CursorLine().Get();
  const auto cell = ov::CellAt(*document_, *place, line, text->CursorColumn().Get());
  const int64_t firstByte = place->firstByte;
  const int64_t here = cell ? cell->byteNumber - firstByte : (forward ? -1 : size);

  int64_t at = -1;
  const auto find = [&](int64_t from, int64_t to) {
    at = forward ? ov::FindBytesForward(source, pattern, from, to) : ov::FindBytesBackward(source, pattern, from, to);
    return at >= 0;
  };
  // After the cursor's byte (before it, going back), then round from the
  // other end up to it.
  const bool found = forward ? OverSlices(here + 1, size, false, find) || (!stopped_ && OverSlices(0, here + 1, false, find))
                             : OverSlices(0, here, true, find) || (!stopped_ && OverSlices(here, size, true, find));
  if (!found) {
    lblMatch_->setText(stopped_ ? QStringLiteral("Search stopped") : QString());
    if (stopped_) Log(lblMatch_->text());
    return false;
  }
  matchAt_ = at;
  GoToByte(firstByte + at);
  ShowMatchSegment();

  if (matchCount_ < 0) {
    int64_t count = 0;
    const auto tally = [&](int64_t from, int64_t to) {
      count += ov::CountBytes(source, pattern, from, to);
      return false;
    };
    OverSlices(0, size, false, tally);
    if (!stopped_) matchCount_ = count;
  }
  int64_t before = 0;
  if (matchCount_ >= 0 && !stopped_) {
    OverSlices(0, at, false, [&](int64_t from, int64_t to) {
      before += ov::CountBytes(source, pattern, from, to);
      return false;
    });
  }
  const QString status = matchCount_ < 0 || stopped_
                             ? QStringLiteral("Match at byte %1").arg(firstByte + at)
                             : QStringLiteral("match %1 of %2").arg(before + 1).arg(matchCount_);
  lblMatch_->setText(status);
  lblMatch_->setAccessibleName(status);
  Log(status);
  stopped_ = false;
  return true;
}

QString NotepadWindow::MatchStatus() const { return lblMatch_->text(); }

void NotepadWindow::mnuFindClick() {
  if (!ov::AskFind(this, findText_, findMatchCase_, findBytes_)) return;
  mnuFindNextClick();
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
    if (!FindBytes(*pattern, forward) && MatchStatus().isEmpty()) {
      dialogs_.ShowMessage("Cannot find the bytes " + findText_.toStdString());
    }
    return;
  }
  matchAt_ = -1;
  lblMatch_->clear();
  if (!FindText(findText_, findMatchCase_)) {
    dialogs_.ShowMessage("Cannot find \"" + findText_.toStdString() + "\"");
  }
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
  if (!LinesReady()) return;
  int64_t line = ui_->txtText->CursorLine().Get() + 1;
  if (ov::AskNumber(this, QStringLiteral("Go To Line"), QStringLiteral("&Line number:"), document_->LineCount(), line)) {
    GoToLine(line);
  }
}

void NotepadWindow::mnuGoToByteClick() {
  const auto place = ov::FindListingPlace(*document_);
  const auto cell =
      place ? ov::CellAt(*document_, *place, ui_->txtText->CursorLine().Get(), ui_->txtText->CursorColumn().Get())
            : std::nullopt;
  int64_t byte = cell ? cell->byteNumber : place ? place->firstByte : 1;
  if (!ov::AskNumber(this, QStringLiteral("Go To Byte"), QStringLiteral("&Byte number:"),
                     std::numeric_limits<int64_t>::max(), byte)) {
    return;
  }
  if (!GoToByte(byte)) dialogs_.ShowMessage(HeldBytes());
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

void NotepadWindow::closeEvent(QCloseEvent* event) {
  if (!document_->IsModified()) {
    event->accept();
    return;
  }
  const QString name = path_.empty() ? QStringLiteral("Untitled") : DisplayName(path_);
  const auto answer = QMessageBox::question(this, QStringLiteral("Octaview Notepad"),
                                            QStringLiteral("Do you want to save changes to %1?").arg(name),
                                            QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel,
                                            QMessageBox::Save);
  if (answer == QMessageBox::Discard || (answer == QMessageBox::Save && Save())) {
    event->accept();
  } else {
    event->ignore();
  }
}
