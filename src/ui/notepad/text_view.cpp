#include "ui/notepad/text_view.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QFocusEvent>
#include <QGlyphRun>
#include <QRawFont>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QTimer>

#include <algorithm>
#include <climits>
#include <memory>
#include <optional>

#include "document/text_document.h"
#include "document/text_source.h"
#include "ui/notepad/text_encoding.h"

namespace ov {

namespace {

// The most the clipboard takes: a larger selection is refused in words
// rather than held several times over in memory.
constexpr int64_t kClipboardLimit = int64_t{32} << 20;
constexpr int kMargin = 2;  // pixels left of column 0

// Control characters as their pictures (U+2400 on), one column each; a tab
// too, since a listing's rows hold none and columns must stay characters.
char32_t Shown(char32_t c) {
  if (c < 0x20) return 0x2400 + c;
  if (c == 0x7F) return 0x2421;
  return c;
}

QString ToQString(const std::u32string& chars) {
  QString out;
  out.reserve(static_cast<qsizetype>(chars.size()));
  for (char32_t c : chars) {
    c = Shown(c);
    if (c > 0xFFFF) {
      out += QChar(QChar::highSurrogate(c));
      out += QChar(QChar::lowSurrogate(c));
    } else {
      out += QChar(static_cast<char16_t>(c));
    }
  }
  return out;
}

// What a screen reader is given: an editable text whose text is the
// cursor's line (up to kSpokenLine characters), never the whole file, and
// the cursor's column in it.
constexpr int kSpokenLine = 4096;

class TextViewAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit TextViewAccessible(TextView* view) : QAccessibleWidget(view, QAccessible::EditableText) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.editable = true;
    s.multiLine = true;
    s.focusable = true;
    return s;
  }

  void selection(int, int* startOffset, int* endOffset) const override { *startOffset = *endOffset = 0; }
  int selectionCount() const override { return 0; }
  void addSelection(int, int) override {}
  void removeSelection(int) override {}
  void setSelection(int, int, int) override {}
  int cursorPosition() const override {
    return static_cast<int>(std::min<int64_t>(View()->CursorColumn().Get(), characterCount()));
  }
  void setCursorPosition(int position) override {
    const TextSource* t = View()->Source();
    if (t) View()->SetCursorOffset(t->OffsetOfColumn(View()->CursorLine(), Column(position)));
  }
  QString text(int startOffset, int endOffset) const override {
    return Line().mid(startOffset, std::max(0, endOffset - startOffset));
  }
  int characterCount() const override { return static_cast<int>(Line().size()); }
  QRect characterRect(int) const override { return QRect(); }
  int offsetAtPoint(const QPoint&) const override { return -1; }
  void scrollToSubstring(int, int) override {}
  QString attributes(int, int* startOffset, int* endOffset) const override {
    *startOffset = *endOffset = 0;
    return QString();
  }

 private:
  TextView* View() const { return static_cast<TextView*>(widget()); }
  QString Line() const {
    const TextSource* t = View()->Source();
    if (!t) return QString();
    const LineNumber line = View()->CursorLine();
    return ToQString(t->Characters(t->LineStart(line), t->LineTextEnd(line), kSpokenLine));
  }
};

// Draws `text` one character a column from x, whatever the font's own
// advances: the glyphs of the font placed by hand, and a character the font
// has no glyph for drawn alone, from whichever font has it.
void DrawColumns(QPainter& painter, const QRawFont& raw, const QString& text, int x, int baseline, int charWidth) {
  QString bmp;  // one UTF-16 unit a column
  std::vector<QString> astral;
  bmp.reserve(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    if (text[i].isHighSurrogate() && i + 1 < text.size()) {
      astral.push_back(text.mid(i, 2));
      bmp += QChar(0xFFFF);  // no glyph: drawn alone below
      ++i;
    } else {
      bmp += text[i];
    }
  }
  QList<quint32> glyphs = raw.isValid() ? raw.glyphIndexesForString(bmp) : QList<quint32>();
  if (glyphs.size() != bmp.size()) glyphs = QList<quint32>(bmp.size(), 0);
  QList<quint32> placed;
  QList<QPointF> positions;
  placed.reserve(glyphs.size());
  positions.reserve(glyphs.size());
  std::size_t nextAstral = 0;
  for (qsizetype i = 0; i < bmp.size(); ++i) {
    const int at = x + static_cast<int>(i) * charWidth;
    if (bmp[i] == QLatin1Char(' ')) continue;
    if (glyphs[i] != 0 && bmp[i].unicode() != 0xFFFF) {
      placed.push_back(glyphs[i]);
      positions.push_back(QPointF(at, baseline));
    } else if (bmp[i].unicode() == 0xFFFF && nextAstral < astral.size()) {
      painter.drawText(at, baseline, astral[nextAstral++]);
    } else {
      painter.drawText(at, baseline, QString(bmp[i]));
    }
  }
  if (placed.isEmpty()) return;
  QGlyphRun run;
  run.setRawFont(raw);
  run.setGlyphIndexes(placed);
  run.setPositions(positions);
  painter.drawGlyphRun(QPointF(0, 0), run);
}

QAccessibleInterface* AccessibleFor(const QString& className, QObject* object) {
  if (className == QLatin1String("ov::TextView") && object && object->isWidgetType()) {
    return new TextViewAccessible(static_cast<TextView*>(object));
  }
  return nullptr;
}

}  // namespace

TextView::TextView(QWidget* parent) : QAbstractScrollArea(parent) {
  static const bool accessible = [] {
    QAccessible::installFactory(AccessibleFor);
    return true;
  }();
  (void)accessible;
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled, true);
  viewport()->setCursor(Qt::IBeamCursor);
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(true);
  poll_ = new QTimer(this);
  poll_->setInterval(100);
  connect(poll_, &QTimer::timeout, this, &TextView::Poll);
  blink_ = new QTimer(this);
  const int flash = QApplication::cursorFlashTime();
  blink_->setInterval(flash > 0 ? flash / 2 : 500);
  connect(blink_, &QTimer::timeout, this, [this] {
    caretShown_ = !caretShown_;
    viewport()->update();
  });
}

TextView::~TextView() = default;

void TextView::SetDocument(TextDocument* document) {
  SetSource(document);
  document_ = document;
  modified_ = document_ && document_->IsModified();
}

void TextView::SetSource(const TextSource* source) {
  source_ = source;
  document_ = nullptr;
  ++shown_;
  pending_ = nullptr;
  cursor_ = anchor_ = Offset(0);
  top_ = left_ = 0;
  goalColumn_ = -1;
  marks_.clear();
  modified_ = false;
  SyncScrollBars();
  if (source_ && !source_->LinesComplete()) poll_->start();
  viewport()->update();
  emit cursorMoved();
}

void TextView::WhenLinesKnown(std::function<void()> then) {
  if (!source_ || source_->LinesComplete()) return then();
  // What was asked for belongs to the text shown now; another text shown
  // meanwhile drops it.
  const uint64_t shown = shown_;
  auto guarded = [this, shown, then = std::move(then)] {
    if (shown_ == shown && source_ && source_->LinesComplete()) then();
  };
  if (linesWait_) return linesWait_(std::move(guarded));
  pending_ = std::move(guarded);
  poll_->start();
}

void TextView::Poll() {
  SyncScrollBars();
  if (!source_ || source_->LinesComplete()) {
    poll_->stop();
    viewport()->update();
    emit linesComplete();
    if (pending_) {
      const std::function<void()> then = std::move(pending_);
      pending_ = nullptr;
      then();
    }
  }
}

int TextView::VisibleLines() const {
  return std::max(1, viewport()->height() / LineHeight());
}

int TextView::VisibleColumns() const {
  return std::max(1, (viewport()->width() - kMargin) / std::max(1, fontMetrics().horizontalAdvance(QLatin1Char('M'))));
}

int64_t TextView::MaxTop() const {
  if (!source_) return 0;
  return std::max<int64_t>(0, source_->LineCount() - VisibleLines());
}

int64_t TextView::ScrollScale() const { return MaxTop() / (INT_MAX / 2) + 1; }

void TextView::SyncScrollBars() {
  syncing_ = true;
  const int64_t scale = ScrollScale();
  verticalScrollBar()->setRange(0, static_cast<int>(MaxTop() / scale));
  verticalScrollBar()->setPageStep(std::max(1, static_cast<int>(VisibleLines() / scale)));
  verticalScrollBar()->setValue(static_cast<int>(top_ / scale));
  const int64_t widest = source_ ? source_->WidestLine() : 0;
  const int64_t maxLeft = std::clamp<int64_t>(widest + 1 - VisibleColumns(), 0, INT_MAX / 2);
  horizontalScrollBar()->setRange(0, static_cast<int>(maxLeft));
  horizontalScrollBar()->setPageStep(VisibleColumns());
  horizontalScrollBar()->setValue(static_cast<int>(std::min<int64_t>(left_, maxLeft)));
  syncing_ = false;
}

void TextView::scrollContentsBy(int, int) {
  if (syncing_) return;
  const int64_t scale = ScrollScale();
  const int64_t value = verticalScrollBar()->value();
  // Scaled, the bar's last step still reaches the last line.
  top_ = value >= verticalScrollBar()->maximum() ? MaxTop() : std::min(MaxTop(), value * scale);
  left_ = horizontalScrollBar()->value();
  viewport()->update();
}

void TextView::SetTop(int64_t line) {
  top_ = std::clamp<int64_t>(line, 0, MaxTop());
  SyncScrollBars();
  viewport()->update();
}

void TextView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  top_ = std::min(top_, MaxTop());
  SyncScrollBars();
}

void TextView::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() == QEvent::FontChange) SyncScrollBars();
}

std::pair<Offset, Offset> TextView::Selection() const { return {std::min(anchor_, cursor_), std::max(anchor_, cursor_)}; }

LineNumber TextView::CursorLine() const { return source_ ? source_->LineOf(cursor_) : LineNumber(0); }
Column TextView::CursorColumn() const { return source_ ? source_->ColumnOf(cursor_) : Column(0); }

void TextView::SetCursorOffset(Offset offset, bool keepAnchor) { Moved(offset, keepAnchor); }

void TextView::Select(Offset anchor, Offset cursor) {
  Moved(anchor, false);
  Moved(cursor, true);
}

void TextView::Moved(Offset offset, bool keepAnchor, bool keepGoal) {
  if (!source_) return;
  offset = std::clamp(offset, Offset(0), source_->End());
  cursor_ = offset;
  if (!keepAnchor) anchor_ = offset;
  if (!keepGoal) goalColumn_ = -1;
  caretShown_ = true;
  if (hasFocus()) blink_->start();
  EnsureCursorVisible();
  viewport()->update();
  if (QAccessible::isActive()) {
    QAccessibleTextCursorEvent moved(this, static_cast<int>(std::min<int64_t>(CursorColumn().Get(), kSpokenLine)));
    QAccessible::updateAccessibility(&moved);
  }
  emit cursorMoved();
}

void TextView::EnsureCursorVisible() {
  if (!source_) return;
  const int64_t line = CursorLine().Get();
  const int rows = VisibleLines();
  if (line < top_) {
    top_ = line;
  } else if (line >= top_ + rows) {
    top_ = line - rows + 1;
  }
  const int64_t column = CursorColumn().Get();
  const int cols = VisibleColumns();
  if (column < left_) {
    left_ = std::max<int64_t>(0, column - cols / 4);
  } else if (column >= left_ + cols) {
    left_ = column - cols + cols / 4;
  }
  top_ = std::clamp<int64_t>(top_, 0, MaxTop());
  SyncScrollBars();
  viewport()->update();
}

void TextView::CenterCursor() {
  if (!source_) return;
  SetTop(CursorLine().Get() - VisibleLines() / 2);
  EnsureCursorVisible();
}

void TextView::SetMarks(std::vector<Mark> marks) {
  marks_ = std::move(marks);
  viewport()->update();
}

void TextView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  if (!source_) return;
  const TextSource& source = *source_;
  const QFontMetrics metrics = fontMetrics();
  const int lineHeight = std::max(1, metrics.lineSpacing());
  const int charWidth = std::max(1, metrics.horizontalAdvance(QLatin1Char('M')));
  const int rows = VisibleLines() + 1;
  const int cols = VisibleColumns() + 1;
  const int64_t lines = source.LineCount();
  const auto [selBegin, selEnd] = Selection();
  const QPalette& pal = palette();
  const QRawFont raw = QRawFont::fromFont(font());

  for (int r = 0; r < rows && top_ + r < lines; ++r) {
    const LineNumber line(top_ + r);
    const Offset start = source.LineStart(line);
    const Offset end = source.LineTextEnd(line);
    const Offset from = source.OffsetOfColumn(line, Column(left_));
    const QString shown = ToQString(source.Characters(from, end, static_cast<std::size_t>(cols)));
    const int y = r * lineHeight;
    const int baseline = y + metrics.ascent();
    // The columns [a, b) of the range [begin, end) on this line, on screen;
    // a range that runs past the line end shows one column more for it.
    const auto span = [&](Offset begin, Offset stop) -> std::pair<int64_t, int64_t> {
      if (stop <= start || begin > end) return {0, 0};
      const int64_t a = begin <= start ? 0 : source.ColumnOf(begin).Get();
      const int64_t b = stop > end ? source.ColumnOf(end).Get() + 1 : source.ColumnOf(stop).Get();
      return {a, b};
    };
    const auto fill = [&](std::pair<int64_t, int64_t> cs, const QColor& colour, const QColor& ink) {
      const int64_t a = std::max(cs.first, left_), b = std::min(cs.second, left_ + cols);
      if (a >= b) return;
      const QRect box(kMargin + static_cast<int>(a - left_) * charWidth, y, static_cast<int>(b - a) * charWidth, lineHeight);
      painter.fillRect(box, colour);
      if (ink.isValid()) {
        painter.save();
        painter.setClipRect(box);
        painter.setPen(ink);
        DrawColumns(painter, raw, shown, kMargin, baseline, charWidth);
        painter.restore();
      }
    };
    painter.setPen(pal.color(QPalette::Text));
    DrawColumns(painter, raw, shown, kMargin, baseline, charWidth);
    for (const Mark& mark : marks_) fill(span(mark.begin, mark.end), mark.background, mark.foreground);
    if (selBegin != selEnd) {
      fill(span(selBegin, selEnd), pal.color(QPalette::Highlight), pal.color(QPalette::HighlightedText));
    }
  }
  // The cursor.
  const int64_t line = CursorLine().Get();
  if (hasFocus() && caretShown_ && line >= top_ && line < top_ + rows) {
    const int64_t column = CursorColumn().Get() - left_;
    if (column >= 0 && column <= cols) {
      const int x = kMargin + static_cast<int>(column) * charWidth;
      const int y = static_cast<int>(line - top_) * lineHeight;
      painter.fillRect(QRect(x, y, 2, lineHeight), pal.color(QPalette::Text));
    }
  }
}

Offset TextView::OffsetAt(const QPoint& point) const {
  const QFontMetrics metrics = fontMetrics();
  const int lineHeight = std::max(1, metrics.lineSpacing());
  const int charWidth = std::max(1, metrics.horizontalAdvance(QLatin1Char('M')));
  const int64_t line = std::clamp<int64_t>(top_ + (point.y() < 0 ? -1 : point.y() / lineHeight), 0, source_->LineCount() - 1);
  const int64_t column = std::max<int64_t>(0, left_ + (point.x() - kMargin + charWidth / 2) / charWidth);
  return source_->OffsetOfColumn(LineNumber(line), Column(column));
}

void TextView::mousePressEvent(QMouseEvent* event) {
  if (!source_ || event->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(event);
  Moved(OffsetAt(event->position().toPoint()), event->modifiers() & Qt::ShiftModifier);
}

void TextView::mouseMoveEvent(QMouseEvent* event) {
  if (!source_ || !(event->buttons() & Qt::LeftButton)) return QAbstractScrollArea::mouseMoveEvent(event);
  Moved(OffsetAt(event->position().toPoint()), true);
}

void TextView::focusInEvent(QFocusEvent* event) {
  caretShown_ = true;
  blink_->start();
  viewport()->update();
  QAbstractScrollArea::focusInEvent(event);
}

void TextView::focusOutEvent(QFocusEvent* event) {
  blink_->stop();
  viewport()->update();
  QAbstractScrollArea::focusOutEvent(event);
}

bool TextView::event(QEvent* event) {
  // Tab is text here, not a move to the next control.
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
      keyPressEvent(key);
      return true;
    }
  }
  return QAbstractScrollArea::event(event);
}

void TextView::keyPressEvent(QKeyEvent* event) {
  if (!source_) return QAbstractScrollArea::keyPressEvent(event);
  const TextSource& source = *source_;
  if (event->matches(QKeySequence::Copy)) return Copy();
  if (event->matches(QKeySequence::Cut)) return Cut();
  if (event->matches(QKeySequence::Paste)) return Paste();
  if (event->matches(QKeySequence::SelectAll)) return SelectAll();
  if (event->matches(QKeySequence::Undo)) return Undo();
  if (event->matches(QKeySequence::Redo)) return Redo();

  const bool shift = event->modifiers() & Qt::ShiftModifier;
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  const auto vertical = [&](int64_t lines) {
    if (goalColumn_ < 0) goalColumn_ = CursorColumn().Get();
    const int64_t line = std::clamp<int64_t>(CursorLine().Get() + lines, 0, source.LineCount() - 1);
    Moved(source.OffsetOfColumn(LineNumber(line), Column(goalColumn_)), shift, true);
  };
  switch (event->key()) {
    case Qt::Key_Left:
      if (HasSelection() && !shift) return Moved(Selection().first, false);
      return Moved(source.PreviousChar(cursor_), shift);
    case Qt::Key_Right:
      if (HasSelection() && !shift) return Moved(Selection().second, false);
      return Moved(source.NextChar(cursor_), shift);
    case Qt::Key_Up:
      return vertical(-1);
    case Qt::Key_Down:
      return vertical(1);
    case Qt::Key_PageUp:
      SetTop(top_ - VisibleLines());
      return vertical(-VisibleLines());
    case Qt::Key_PageDown:
      SetTop(top_ + VisibleLines());
      return vertical(VisibleLines());
    case Qt::Key_Home:
      if (ctrl) return Moved(Offset(0), shift);
      return Moved(source.LineStart(CursorLine()), shift);
    case Qt::Key_End:
      if (ctrl) {
        return WhenLinesKnown([this, shift] { Moved(source_->End(), shift); });
      }
      return Moved(source.LineTextEnd(CursorLine()), shift);
    case Qt::Key_Backspace:
      if (HasSelection()) return DeleteSelection();
      if (typingHook_ && typingHook_(TypedKey::kBackspace, QString())) return;
      if (cursor_ > Offset(0)) Replace(source.PreviousChar(cursor_), cursor_, {});
      return;
    case Qt::Key_Delete:
      if (HasSelection()) return DeleteSelection();
      if (typingHook_ && typingHook_(TypedKey::kDelete, QString())) return;
      if (cursor_ < source.End()) Replace(cursor_, source.NextChar(cursor_), {});
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // The first line end is known for certain once the lines are.
      if (!document_) return;
      return WhenLinesKnown([this] { ReplaceNow(Selection().first, Selection().second, std::string(source_->LineEnd())); });
    default:
      break;
  }
  const QString text = event->text();
  if (!text.isEmpty() && !ctrl && (text[0].isPrint() || text[0] == QLatin1Char('\t'))) {
    InsertText(text);
    return;
  }
  QAbstractScrollArea::keyPressEvent(event);
}

void TextView::Replace(Offset begin, Offset end, const std::string& bytes) {
  if (!document_) return;
  WhenLinesKnown([this, begin, end, bytes] { ReplaceNow(begin, end, bytes); });
}

void TextView::ReplaceNow(Offset begin, Offset end, const std::string& bytes) {
  if (!document_) return;
  const Offset before = cursor_;
  if (end > begin) document_->Erase(begin, end - begin, before);
  if (!bytes.empty()) document_->Insert(begin, bytes, before);
  Edited(begin + static_cast<int64_t>(bytes.size()));
}

void TextView::Edited(Offset cursor) {
  SyncScrollBars();
  Moved(cursor, false);
  const bool modified = document_->IsModified();
  if (modified != modified_) {
    modified_ = modified;
    emit modificationChanged(modified);
  }
}

void TextView::ReplaceAsOneStep(Offset begin, Offset end, const std::string& bytes, LineNumber line, Column column,
                                bool overLast) {
  if (!document_) return;
  Edited(document_->ReplaceBytes(begin, end - begin, bytes, cursor_, line, column, overLast));
}

bool TextView::InsertText(const QString& text) {
  if (!document_) return false;
  if (typingHook_) {
    if (const auto taken = typingHook_(TypedKey::kText, text)) return *taken;
  }
  // Line breaks of any kind become the file's own line end.
  QString lines = text;
  lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
  lines.replace(QChar::ParagraphSeparator, QLatin1Char('\n')).replace(QChar::LineSeparator, QLatin1Char('\n'));
  // The encoding and the line end are known for certain once the lines
  // are: until then the text waits. A wait that ends at once says at once
  // whether the text went in; a later refusal is said by `refused`.
  auto inserted = std::make_shared<std::optional<bool>>();
  WhenLinesKnown([this, lines, inserted] { *inserted = InsertNow(lines); });
  return inserted->value_or(true);
}

bool TextView::InsertNow(QString lines) {
  const ListingEncoding encoding = document_->Encoding();
  const QString end = QString::fromLatin1(document_->LineEnd().data(), static_cast<qsizetype>(document_->LineEnd().size()));
  QByteArray encoded;
  QChar missing;
  if (!EncodeText(lines.replace(QLatin1Char('\n'), end), encoding, encoded, missing)) {
    emit refused(QStringLiteral("%1 cannot hold the character U+%2, so it was not inserted.")
                     .arg(QString::fromLatin1(ListingEncodingName(encoding)))
                     .arg(QString::number(missing.unicode(), 16).toUpper().rightJustified(4, QLatin1Char('0'))));
    return false;
  }
  ReplaceNow(Selection().first, Selection().second, std::string(encoded.constData(), static_cast<std::size_t>(encoded.size())));
  return true;
}

void TextView::DeleteSelection() {
  if (!document_ || !HasSelection()) return;
  Replace(Selection().first, Selection().second, {});
}

void TextView::Copy() {
  if (!source_ || !HasSelection()) return;
  const auto [begin, end] = Selection();
  if (end - begin > kClipboardLimit) {
    emit refused(QStringLiteral("The selection is larger than 32 MiB, more than the clipboard is given. Nothing was copied."));
    return;
  }
  const std::u32string chars = source_->Characters(begin, end, static_cast<std::size_t>(end - begin));
  QString text;
  text.reserve(static_cast<qsizetype>(chars.size()));
  for (const char32_t c : chars) {
    if (c > 0xFFFF) {
      text += QChar(QChar::highSurrogate(c));
      text += QChar(QChar::lowSurrogate(c));
    } else {
      text += QChar(static_cast<char16_t>(c));
    }
  }
  QApplication::clipboard()->setText(text);
}

void TextView::Cut() {
  if (!HasSelection()) return;
  const auto [begin, end] = Selection();
  if (end - begin > kClipboardLimit) {
    emit refused(QStringLiteral("The selection is larger than 32 MiB, more than the clipboard is given. Nothing was cut."));
    return;
  }
  Copy();
  DeleteSelection();
}

void TextView::Paste() {
  const QString text = QApplication::clipboard()->text();
  if (!text.isEmpty()) InsertText(text);
}

void TextView::SelectAll() {
  if (source_) WhenLinesKnown([this] { Select(Offset(0), source_->End()); });
}

void TextView::Undo() {
  if (!document_) return;
  if (const auto cursor = document_->Undo()) Edited(*cursor);
}

void TextView::Redo() {
  if (!document_) return;
  if (const auto cursor = document_->Redo()) Edited(*cursor);
}

int TextView::LineHeight() const { return std::max(1, fontMetrics().lineSpacing()); }

}  // namespace ov
