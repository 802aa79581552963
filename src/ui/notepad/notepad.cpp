#include "ui/notepad/notepad.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <QColor>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextCharFormat>
#include <QTextEdit>
#include <QTextDocument>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/errors.h"
#include "platform/fd.h"
#include "platform/fileio.h"
#include "platform/help.h"
#include "settings/durable_replace.h"
#include "settings/inifile.h"
#include "ui/about/TavrixAbout.h"
#include "ui/common/app_values.h"
#include "ui/common/dialogs.h"
#include "ui/notepad/byte_margin.h"
#include "ui/notepad/listing_cells.h"
#include "ui/notepad/values_panel.h"
#include "ui/notepad/notepad_prompts.h"
#include "ui/common/reaction.h"
#include "ui_notepad.h"

namespace {

const char kSettingsSection[] = "Notepad";
const char kWordWrapKey[] = "WordWrap";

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

  QPlainTextEdit* text = ui_->txtText;
  text->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  lblCell_ = new QLabel(this);
  lblCell_->setAccessibleName(QStringLiteral("Byte under the cursor"));
  lblPosition_ = new QLabel(this);
  lblPosition_->setAccessibleName(QStringLiteral("Line and column"));
  lblEncoding_ = new QLabel(this);
  lblEncoding_->setAccessibleName(QStringLiteral("Encoding"));
  lblMatch_ = new QLabel(this);
  lblMatch_->setAccessibleName(QStringLiteral("Byte search"));
  ui_->ssbStatus->addWidget(lblCell_, 1);
  ui_->ssbStatus->addPermanentWidget(lblMatch_);
  ui_->ssbStatus->addPermanentWidget(lblPosition_);
  ui_->ssbStatus->addPermanentWidget(lblEncoding_);

  // The byte numbers' margin takes the editor's place, the editor beside it.
  takeCentralWidget();
  setCentralWidget(ByteMargin::Around(text, margin_));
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
  connect(ui_->mnuFind, &QAction::triggered, this, &NotepadWindow::mnuFindClick);
  connect(ui_->mnuFindNext, &QAction::triggered, this, &NotepadWindow::mnuFindNextClick);
  connect(ui_->mnuFindPrevious, &QAction::triggered, this, &NotepadWindow::mnuFindPreviousClick);
  connect(ui_->mnuValues, &QAction::triggered, this, &NotepadWindow::mnuValuesClick);
  connect(ui_->mnuByteNumbersHex, &QAction::triggered, this, &NotepadWindow::mnuByteNumbersHexClick);
  connect(ui_->mnuGoTo, &QAction::triggered, this, &NotepadWindow::mnuGoToClick);
  connect(ui_->mnuGoToByte, &QAction::triggered, this, &NotepadWindow::mnuGoToByteClick);
  connect(ui_->mnuWordWrap, &QAction::triggered, this, &NotepadWindow::mnuWordWrapClick);
  connect(ui_->mnuHelpTopics, &QAction::triggered, this, &NotepadWindow::mnuHelpTopicsClick);
  connect(ui_->mnuAbout, &QAction::triggered, this, &NotepadWindow::mnuAboutClick);
  connect(text, &QPlainTextEdit::cursorPositionChanged, this, &NotepadWindow::CursorMoved);
  connect(text->document(), &QTextDocument::modificationChanged, this, &QWidget::setWindowModified);
  connect(text->document(), &QTextDocument::contentsChanged, this, [this] {
    matchAt_ = -1;
    matchCount_ = -1;
    lblMatch_->clear();
  });

  const bool wrap = ov::TIniFile(settingsPath_).ReadString(kSettingsSection, kWordWrapKey, "0") == "1";
  ui_->mnuWordWrap->setChecked(wrap);
  ApplyWordWrap(wrap);
  ShowTitle();
  CursorMoved();
}

NotepadWindow::~NotepadWindow() {
  // The children outlive this part of the window: the dock says it is hidden
  // and the document may change as they go, and neither may reach us then.
  disconnect(values_, nullptr, this, nullptr);
  disconnect(ui_->txtText->document(), nullptr, this, nullptr);
  disconnect(ui_->txtText, nullptr, this, nullptr);
}

QPlainTextEdit* NotepadWindow::Editor() const { return ui_->txtText; }

void NotepadWindow::Open(const std::string& path) {
  ov::InputFile file(path);
  const int64_t size = file.Size();
  if (size > std::numeric_limits<int>::max()) throw ov::Exception(path + " is too large to open here.");
  QByteArray bytes(static_cast<qsizetype>(size), Qt::Uninitialized);
  file.ReadExact(reinterpret_cast<uint8_t*>(bytes.data()), static_cast<std::size_t>(size));
  file.Close();

  ov::DecodedText decoded = ov::DecodeText(bytes);
  bytes = QByteArray();
  // One setPlainText: the document is built in a single pass, with no
  // per-line work of ours.
  ui_->txtText->setPlainText(decoded.text);
  ui_->txtText->document()->setModified(false);
  path_ = path;
  encoding_ = decoded.encoding;
  crlf_ = decoded.crlf;
  uniformLineEnds_ = decoded.uniformLineEnds;
  lblEncoding_->setText(ov::EncodingName(encoding_) + (crlf_ ? QStringLiteral("  CR LF") : QStringLiteral("  LF")));
  ShowTitle();
  CursorMoved();
}

void NotepadWindow::ShowTitle() {
  const QString name = path_.empty() ? QStringLiteral("Untitled") : DisplayName(path_);
  setWindowTitle(name + QStringLiteral("[*] - Octaview Notepad"));
}

QString NotepadWindow::CellStatus() const { return lblCell_->text(); }

void NotepadWindow::CursorMoved() {
  QPlainTextEdit* text = ui_->txtText;
  const QTextCursor cursor = text->textCursor();
  lblPosition_->setText(
      QStringLiteral("Ln %1, Col %2").arg(cursor.blockNumber() + 1).arg(cursor.positionInBlock() + 1));

  QList<QTextEdit::ExtraSelection> marks;
  QString status;
  const QTextDocument& document = *text->document();
  if (const auto cell = ov::CellAt(document, cursor.blockNumber(), cursor.positionInBlock())) {
    QTextCharFormat look;
    look.setBackground(QColor(255, 230, 120));
    look.setForeground(Qt::black);
    QTextBlock row = document.findBlockByNumber(cell->rawBlock);
    for (int i = 0; i < 3 && row.isValid(); ++i, row = row.next()) {
      QTextEdit::ExtraSelection mark;
      mark.cursor = QTextCursor(row);
      mark.cursor.setPosition(row.position() + cell->column);
      mark.cursor.setPosition(row.position() + cell->column + 3, QTextCursor::KeepAnchor);
      mark.format = look;
      marks.append(mark);
    }
    status = QStringLiteral("Byte %1: decimal %2, hex %3").arg(cell->byteNumber).arg(cell->decimal, cell->hex);
  }
  if (matchAt_ >= 0) {
    // Every cell of the match, in all three rows; a very long pattern
    // highlights its first 4096 bytes.
    QTextCharFormat look;
    look.setBackground(QColor(150, 210, 255));
    look.setForeground(Qt::black);
    const int64_t first = ov::ListingFirstByte(document) + matchAt_;
    const int64_t cells = std::min<int64_t>(static_cast<int64_t>(findPattern_.size()), 4096);
    for (int64_t i = 0; i < cells; ++i) {
      const int position = ov::RawCellPosition(document, first + i);
      if (position < 0) break;
      QTextBlock row = document.findBlock(position);
      const int column = position - row.position();
      for (int r = 0; r < 3 && row.isValid(); ++r, row = row.next()) {
        QTextEdit::ExtraSelection mark;
        mark.cursor = QTextCursor(row);
        mark.cursor.setPosition(row.position() + column);
        mark.cursor.setPosition(row.position() + column + 3, QTextCursor::KeepAnchor);
        mark.format = look;
        // Under the cursor's own cell mark, which stays on top.
        marks.prepend(mark);
      }
    }
  }
  text->setExtraSelections(marks);
  if (status != lblCell_->text()) {
    lblCell_->setText(status);
    Log(status);
  }
  ShowValues();
}

void NotepadWindow::Log(const QString& line) {
  if (!statusLog_.isEmpty()) AppendLine(statusLog_, line);
}

void NotepadWindow::ShowValues() {
  if (values_ == nullptr || values_->isHidden()) return;
  QPlainTextEdit* text = ui_->txtText;
  const QTextDocument& document = *text->document();
  const QTextCursor cursor = text->textCursor();
  const auto cellAt = [&](int position) {
    const QTextBlock block = document.findBlock(position);
    return ov::CellAt(document, block.blockNumber(), position - block.position());
  };
  const auto cell = cellAt(cursor.position());
  std::vector<uint8_t> bytes;
  if (cell) ov::ListedBytes(document).Read(cell->byteNumber - ov::ListingFirstByte(document), 8, bytes);
  values_->ShowBytes(cell ? cell->byteNumber : 0, bytes);
  int64_t firstSelected = 0;
  int64_t lastSelected = 0;
  if (cursor.hasSelection()) {
    // The end is the position after the last selected character.
    const auto from = cellAt(cursor.selectionStart());
    const auto to = cellAt(cursor.selectionEnd() - 1);
    if (from && to) {
      firstSelected = std::min(from->byteNumber, to->byteNumber);
      lastSelected = std::max(from->byteNumber, to->byteNumber);
    }
  }
  values_->ShowSelection(firstSelected, lastSelected);
}

bool NotepadWindow::GoToByte(int64_t byteNumber) {
  const int position = ov::RawCellPosition(*ui_->txtText->document(), byteNumber);
  if (position < 0) return false;
  QTextCursor cursor = ui_->txtText->textCursor();
  cursor.setPosition(position);
  ui_->txtText->setTextCursor(cursor);
  ui_->txtText->centerCursor();
  return true;
}

std::string NotepadWindow::HeldBytes() const {
  const QTextDocument& document = *ui_->txtText->document();
  const int64_t count = ov::ListedBytes(document).Size();
  if (count == 0) return "This listing holds no bytes.";
  const int64_t first = ov::ListingFirstByte(document);
  if (count == 1) return "This listing holds byte " + std::to_string(first) + " alone.";
  return "This listing holds bytes " + std::to_string(first) + " to " + std::to_string(first + count - 1) + ".";
}

bool NotepadWindow::GoToLine(int line) {
  const QTextBlock block = ui_->txtText->document()->findBlockByNumber(line - 1);
  if (line < 1 || !block.isValid()) return false;
  QTextCursor cursor = ui_->txtText->textCursor();
  cursor.setPosition(block.position());
  ui_->txtText->setTextCursor(cursor);
  ui_->txtText->centerCursor();
  return true;
}

bool NotepadWindow::FindText(const QString& what, bool matchCase, bool forward) {
  QTextDocument::FindFlags flags = matchCase ? QTextDocument::FindCaseSensitively : QTextDocument::FindFlags();
  if (!forward) flags |= QTextDocument::FindBackward;
  QPlainTextEdit* text = ui_->txtText;
  if (text->find(what, flags)) return true;
  // Past the last match: once more from the other end, so Find Next goes round.
  const QTextCursor before = text->textCursor();
  text->moveCursor(forward ? QTextCursor::Start : QTextCursor::End);
  if (text->find(what, flags)) return true;
  text->setTextCursor(before);
  return false;
}

void NotepadWindow::WriteFile(const std::string& path) {
  QString content = ui_->txtText->document()->toRawText();
  content.replace(QChar::ParagraphSeparator, crlf_ ? QStringLiteral("\r\n") : QStringLiteral("\n"));
  QByteArray bytes;
  QChar missing;
  if (!ov::EncodeText(content, encoding_, bytes, missing)) {
    throw ov::Exception("The text holds the character U+" +
                        QString::number(missing.unicode(), 16).toUpper().rightJustified(4, QLatin1Char('0')).toStdString() +
                        ", which " + ov::EncodingName(encoding_).toStdString() +
                        " cannot hold. Nothing was saved");
  }
  const std::string failure = "Unable to save " + path + ". The file on disk was left as it was";
  // No FIFO, device or socket: a save replaces a file and never opens one.
  ov::RefuseAsListing(path);
  const std::string target = ov::FollowLinks(path);
  const std::string folder = ov::FolderOf(target);
  struct stat old;
  const bool exists = ::stat(target.c_str(), &old) == 0;
  if (exists && !S_ISREG(old.st_mode)) throw ov::Exception(path + " is not a file");
  // The folder may let us rename over a file its owner has not let us write.
  if (exists && ::access(target.c_str(), W_OK) != 0) throw ov::Exception(failure + ": " + std::strerror(errno));
  const ov::UniqueFd folderFd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  const std::string data = bytes.toStdString();
  switch (ov::ReplaceFile(target, data, exists ? &old : nullptr, folderFd.Get())) {
    case ov::ReplaceResult::kDone:
      return;
    case ov::ReplaceResult::kFolderRefused: {
      // A writable file in a folder that takes no new file: rewritten where
      // it stands, its room reserved before anything is overwritten.
      if (exists) {
        const ov::UniqueFd fd(::open(target.c_str(), O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        if (fd && ov::RewriteInPlace(fd.Get(), data, old.st_size)) return;
      }
      throw ov::Exception(failure + ": the folder takes no new file");
    }
    case ov::ReplaceResult::kFailed:
      break;
  }
  throw ov::Exception(failure);
}

bool NotepadWindow::LineEndsMayChange() {
  if (uniformLineEnds_) return true;
  // The editor keeps lines, not their ends: a file with more than one kind
  // would come back with every end the same.
  const std::string end = crlf_ ? "CR LF" : "LF";
  const std::string others = crlf_ ? "LF or CR alone, or U+2029" : "CR LF or CR alone, or U+2029";
  return dialogs_.MessageDlg("This file has line ends other than " + end + " (" + others +
                             "). Saving writes every line end as " + end + ". Save anyway?") == ov::mrYes;
}

bool NotepadWindow::Save() {
  if (path_.empty()) {
    mnuSaveAsClick();
    return !ui_->txtText->document()->isModified();
  }
  if (!LineEndsMayChange()) return false;
  const bool saved = ov::RunReaction(dialogs_, [&] { WriteFile(path_); });
  if (saved) {
    ui_->txtText->document()->setModified(false);
    uniformLineEnds_ = true;
  }
  return saved;
}

bool NotepadWindow::SaveAs(const std::string& path) {
  if (!LineEndsMayChange()) return false;
  const bool saved = ov::RunReaction(dialogs_, [&] { WriteFile(path); });
  if (!saved) return false;
  uniformLineEnds_ = true;
  path_ = path;
  ui_->txtText->document()->setModified(false);
  ShowTitle();
  return true;
}

void NotepadWindow::mnuSaveClick() { Save(); }

void NotepadWindow::mnuSaveAsClick() {
  const QString chosen = QFileDialog::getSaveFileName(
      this, QStringLiteral("Save As"), QFile::decodeName(QByteArray::fromStdString(path_)),
      QStringLiteral("Text files (*.txt);;All files (*)"), nullptr, QFileDialog::DontUseNativeDialog);
  if (!chosen.isEmpty()) SaveAs(QFile::encodeName(chosen).toStdString());
}

bool NotepadWindow::OverSlices(int64_t begin, int64_t end, bool backward,
                               const std::function<bool(int64_t, int64_t)>& step) {
  // A slice of rows read back from the document is quick enough that Esc
  // and painting are answered at once.
  constexpr int64_t kSlice = int64_t{1} << 16;
  QElapsedTimer clock;
  clock.start();
  std::unique_ptr<QProgressDialog> progress;
  const int64_t total = end - begin;
  for (int64_t done = 0; done < total;) {
    const int64_t n = std::min(kSlice, total - done);
    const int64_t from = backward ? end - done - n : begin + done;
    if (step(from, from + n)) return true;
    done += n;
    if (!progress && done < total && clock.elapsed() > 200) {
      progress = std::make_unique<QProgressDialog>(QStringLiteral("Looking through the listed bytes..."),
                                                   QStringLiteral("Stop"), 0, 1000, this);
      progress->setWindowTitle(QStringLiteral("Find"));
      progress->setAccessibleName(QStringLiteral("Find progress"));
      progress->setWindowModality(Qt::WindowModal);
      progress->setMinimumDuration(0);
    }
    if (progress) {
      progress->setValue(static_cast<int>(done * 1000 / total));
      QCoreApplication::processEvents();
      if (progress->wasCanceled()) {
        stopped_ = true;
        return false;
      }
    }
  }
  return false;
}

bool NotepadWindow::FindBytes(const std::vector<uint8_t>& pattern, bool forward) {
  const QTextDocument& document = *ui_->txtText->document();
  if (pattern != findPattern_) {
    findPattern_ = pattern;
    matchCount_ = -1;
  }
  stopped_ = false;
  const ov::HexRowsByteSource source = ov::ListedBytes(document);
  const int64_t size = source.Size();
  if (pattern.empty() || size == 0) return false;
  const QTextCursor cursor = ui_->txtText->textCursor();
  const auto cell = ov::CellAt(document, cursor.blockNumber(), cursor.positionInBlock());
  const int64_t firstByte = ov::ListingFirstByte(document);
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
  if (!FindText(findText_, findMatchCase_, forward)) {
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
  const int lines = ui_->txtText->document()->blockCount();
  int64_t line = ui_->txtText->textCursor().blockNumber() + 1;
  if (ov::AskNumber(this, QStringLiteral("Go To Line"), QStringLiteral("&Line number:"), lines, line)) {
    GoToLine(static_cast<int>(line));
  }
}

void NotepadWindow::mnuGoToByteClick() {
  const QTextCursor cursor = ui_->txtText->textCursor();
  const auto cell = ov::CellAt(*ui_->txtText->document(), cursor.blockNumber(), cursor.positionInBlock());
  int64_t byte = cell ? cell->byteNumber : ov::ListingFirstByte(*ui_->txtText->document());
  if (!ov::AskNumber(this, QStringLiteral("Go To Byte"), QStringLiteral("&Byte number:"),
                     std::numeric_limits<int64_t>::max(), byte)) {
    return;
  }
  if (!GoToByte(byte)) dialogs_.ShowMessage(HeldBytes());
}

void NotepadWindow::ApplyWordWrap(bool wrap) {
  ui_->txtText->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

void NotepadWindow::mnuWordWrapClick() {
  const bool wrap = ui_->mnuWordWrap->isChecked();
  ApplyWordWrap(wrap);
  ov::RunReaction(dialogs_, [&] { ov::TIniFile(settingsPath_).WriteString(kSettingsSection, kWordWrapKey, wrap ? "1" : "0"); });
}

void NotepadWindow::mnuHelpTopicsClick() {
  help_.WinHelp(ov::ApplicationHelpFile(), ov::HelpViewer::HELP_CONTEXT, kNotepadHelpNumber);
}

void NotepadWindow::mnuAboutClick() {
  TTavrixAboutForm about(this, shell_, &dialogs_);
  about.exec();
}

void NotepadWindow::closeEvent(QCloseEvent* event) {
  if (!ui_->txtText->document()->isModified()) {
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
