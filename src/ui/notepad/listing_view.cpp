/*
 * An editable, scrolling view over a TextDocument that reads and draws only the lines and columns
 * on screen. It keeps byte offsets for cursor and anchor, the top line and left column shown, and
 * a goal column for vertical moves. Every cursor move goes through Moved, which clamps, scrolls
 * into view, informs screen readers and emits cursorMoved. Every edit goes through Replace, which
 * may first wait for the document's line index, then Edited resyncs the scroll bars and the
 * modified flag. While lines are still being counted, a 100 ms timer keeps the scroll bars in
 * step.
 */
#include "ui/notepad/listing_view.h"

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

#include "ui/notepad/text_document.h"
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
  // A tab (0x09) becomes U+2409, NUL becomes U+2400, and DEL becomes U+2421.
  if (c < 0x20) return 0x2400 + c;
  if (c == 0x7F) return 0x2421;
  return c;
}

QString ToQString(const std::u32string& chars) {
  QString out;
  out.reserve(static_cast<qsizetype>(chars.size()));
  for (char32_t c : chars) {
    c = Shown(c);
    // A character above the BMP takes two UTF-16 units, a surrogate pair.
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

// Offsets here are columns within the cursor's line, not document offsets; selections are reported
// empty, and attempts to set them are ignored.
class ListingViewAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
 public:
  explicit ListingViewAccessible(ListingView* view) : QAccessibleWidget(view, QAccessible::EditableText) {}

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
  // Clamped to the spoken text, which may be cut at kSpokenLine.
  int cursorPosition() const override {
    return static_cast<int>(std::min<int64_t>(View()->CursorColumn(), characterCount()));
  }
  // A screen reader's position is a column on the cursor's line, turned back into a document
  // offset.
  void setCursorPosition(int position) override {
    TextDocument* d = View()->Document();
    if (d) View()->SetCursorOffset(d->OffsetOfColumn(View()->CursorLine(), position));
  }
  QString text(int startOffset, int endOffset) const override {
    // An end before the start gives a length of 0 and an empty string.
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
  ListingView* View() const { return static_cast<ListingView*>(widget()); }
  QString Line() const {
    TextDocument* d = View()->Document();
    if (!d) return QString();
    const int64_t line = View()->CursorLine();
    // At most kSpokenLine characters, with control characters shown as their pictures, as on
    // screen.
    return ToQString(d->Characters(d->LineStart(line), d->LineTextEnd(line), kSpokenLine));
  }
};

// Draws `text` one character a column from x, whatever the font's own
// advances: the glyphs of the font placed by hand, and a character the font
// has no glyph for drawn alone, from whichever font has it.
void DrawColumns(QPainter& painter, const QRawFont& raw, const QString& text, int x, int baseline, int charWidth) {
  // Each surrogate pair becomes U+FFFF, so every column is one unit and glyph i belongs to column
  // i; the pairs go to astral in order.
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
  // If the font's glyph count does not match the units, every glyph counts as missing, and each
  // character is drawn by drawText.
  if (glyphs.size() != bmp.size()) glyphs = QList<quint32>(bmp.size(), 0);
  QList<quint32> placed;
  QList<QPointF> positions;
  placed.reserve(glyphs.size());
  positions.reserve(glyphs.size());
  std::size_t nextAstral = 0;
  for (qsizetype i = 0; i < bmp.size(); ++i) {
    const int at = x + static_cast<int>(i) * charWidth;
    // A space has nothing to draw; its column is still counted in at.
    if (bmp[i] == QLatin1Char(' ')) continue;
    // Glyph 0 is the font's missing glyph. Such characters, and astral ones, are drawn one at a
    // time with drawText at their column, which lets Qt take the glyph from another font.
    if (glyphs[i] != 0 && bmp[i].unicode() != 0xFFFF) {
      placed.push_back(glyphs[i]);
      positions.push_back(QPointF(at, baseline));
    } else if (bmp[i].unicode() == 0xFFFF && nextAstral < astral.size()) {
      painter.drawText(at, baseline, astral[nextAstral++]);
    } else {
      painter.drawText(at, baseline, QString(bmp[i]));
    }
  }
  // The font's own glyphs go out in one run, each at its column's x, so the font's advances never
  // shift them.
  if (placed.isEmpty()) return;
  QGlyphRun run;
  run.setRawFont(raw);
  run.setGlyphIndexes(placed);
  run.setPositions(positions);
  // Positions are absolute, so the run is drawn at the origin.
  painter.drawGlyphRun(QPointF(0, 0), run);
}

// Answers only for ListingView; returning nullptr lets Qt's other factories and its default handle
// every other object.
QAccessibleInterface* AccessibleFor(const QString& className, QObject* object) {
  if (className == QLatin1String("ov::ListingView") && object && object->isWidgetType()) {
    return new ListingViewAccessible(static_cast<ListingView*>(object));
  }
  return nullptr;
}

}  // namespace

ListingView::ListingView(QWidget* parent) : QAbstractScrollArea(parent) {
  // A function-local static, so the factory is installed once per process, when the first view is
  // built.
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
  // Runs only while the document's lines are still being counted; see Poll.
  connect(poll_, &QTimer::timeout, this, &ListingView::Poll);
  blink_ = new QTimer(this);
  const int flash = QApplication::cursorFlashTime();
  // The caret flips every half flash period; a flash time of 0 or less falls back to 500 ms a
  // flip.
  blink_->setInterval(flash > 0 ? flash / 2 : 500);
  connect(blink_, &QTimer::timeout, this, [this] {
    caretShown_ = !caretShown_;
    viewport()->update();
  });
}

ListingView::~ListingView() = default;

// Resets cursor, selection, scroll position and marks, since the old offsets mean nothing in
// another document; a null document leaves the view empty.
void ListingView::SetDocument(TextDocument* document) {
  document_ = document;
  cursor_ = anchor_ = 0;
  top_ = left_ = 0;
  goalColumn_ = -1;
  marks_.clear();
  modified_ = document_ && document_->IsModified();
  SyncScrollBars();
  // While lines are still being counted, the timer grows the scroll bars and emits linesComplete
  // once counting is done.
  if (document_ && !document_->LinesComplete()) poll_->start();
  viewport()->update();
  emit cursorMoved();
}

// True once all lines are known. Otherwise linesWait_, when set, decides, and false stops the
// caller's action; without it, this blocks in WaitForLines.
bool ListingView::LinesReady() {
  if (!document_ || document_->LinesComplete()) return true;
  if (linesWait_) return linesWait_();
  document_->WaitForLines();
  return true;
}

// Stops itself once the document is complete or gone.
void ListingView::Poll() {
  SyncScrollBars();
  if (!document_ || document_->LinesComplete()) {
    poll_->stop();
    viewport()->update();
    emit linesComplete();
  }
}

int ListingView::VisibleLines() const {
  // Whole lines only, and at least 1 even in a tiny viewport.
  return std::max(1, viewport()->height() / LineHeight());
}

int ListingView::VisibleColumns() const {
  // A column is the advance of 'M', the same width that paintEvent and OffsetAt use.
  return std::max(1, (viewport()->width() - kMargin) / std::max(1, fontMetrics().horizontalAdvance(QLatin1Char('M'))));
}

int64_t ListingView::MaxTop() const {
  if (!document_) return 0;
  return std::max<int64_t>(0, document_->LineCount() - VisibleLines());
}

// Lines per scroll bar step, so that the range fits in an int. It is 1 while MaxTop is below
// INT_MAX/2 (1073741823); a MaxTop of 1500000000 gives 2.
int64_t ListingView::ScrollScale() const { return MaxTop() / (INT_MAX / 2) + 1; }

void ListingView::SyncScrollBars() {
  // Keeps scrollContentsBy, which setValue can trigger, from reading half-set bars back into top_
  // and left_.
  syncing_ = true;
  const int64_t scale = ScrollScale();
  verticalScrollBar()->setRange(0, static_cast<int>(MaxTop() / scale));
  verticalScrollBar()->setPageStep(std::max(1, static_cast<int>(VisibleLines() / scale)));
  verticalScrollBar()->setValue(static_cast<int>(top_ / scale));
  const int64_t widest = document_ ? document_->WidestLine() : 0;
  // One column past the widest line, so a cursor after the last character can be shown; capped for
  // the int bar.
  const int64_t maxLeft = std::clamp<int64_t>(widest + 1 - VisibleColumns(), 0, INT_MAX / 2);
  horizontalScrollBar()->setRange(0, static_cast<int>(maxLeft));
  horizontalScrollBar()->setPageStep(VisibleColumns());
  horizontalScrollBar()->setValue(static_cast<int>(std::min<int64_t>(left_, maxLeft)));
  syncing_ = false;
}

// Reads the bars back into top_ and left_ when the user moves them; the pixel deltas are ignored,
// since painting works from top_ and left_.
void ListingView::scrollContentsBy(int, int) {
  if (syncing_) return;
  const int64_t scale = ScrollScale();
  const int64_t value = verticalScrollBar()->value();
  // Scaled, the bar's last step still reaches the last line.
  top_ = value >= verticalScrollBar()->maximum() ? MaxTop() : std::min(MaxTop(), value * scale);
  left_ = horizontalScrollBar()->value();
  viewport()->update();
}

void ListingView::SetTop(int64_t line) {
  // Clamped so that scrolling past either end stops at the first or last page.
  top_ = std::clamp<int64_t>(line, 0, MaxTop());
  SyncScrollBars();
  viewport()->update();
}

void ListingView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  // A taller view lowers MaxTop; top_ is pulled in so the last page stays full.
  top_ = std::min(top_, MaxTop());
  SyncScrollBars();
}

void ListingView::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  // A new font changes line height and column width, and with them the visible counts and bar
  // ranges.
  if (event->type() == QEvent::FontChange) SyncScrollBars();
}

// Begin and end in order, whichever way the selection was made; equal values mean no selection.
std::pair<int64_t, int64_t> ListingView::Selection() const { return {std::min(anchor_, cursor_), std::max(anchor_, cursor_)}; }

int64_t ListingView::CursorLine() const { return document_ ? document_->LineOf(cursor_) : 0; }
int64_t ListingView::CursorColumn() const { return document_ ? document_->ColumnOf(cursor_) : 0; }

void ListingView::SetCursorOffset(int64_t offset, bool keepAnchor) { Moved(offset, keepAnchor); }

// The anchor is set first, then the cursor with the anchor kept, so the view scrolls to `cursor`.
void ListingView::Select(int64_t anchor, int64_t cursor) {
  Moved(anchor, false);
  Moved(cursor, true);
}

// The one path for every cursor move. It clamps to [0, Size], drops the anchor unless told to keep
// it, and drops the goal column unless a vertical move keeps it. The caret is shown and its blink
// restarted, so it never vanishes mid-move.
void ListingView::Moved(int64_t offset, bool keepAnchor, bool keepGoal) {
  if (!document_) return;
  offset = std::clamp<int64_t>(offset, 0, document_->Size());
  cursor_ = offset;
  if (!keepAnchor) anchor_ = offset;
  if (!keepGoal) goalColumn_ = -1;
  caretShown_ = true;
  if (hasFocus()) blink_->start();
  EnsureCursorVisible();
  viewport()->update();
  if (QAccessible::isActive()) {
    // The event carries the column, capped as the spoken line is.
    QAccessibleTextCursorEvent moved(this, static_cast<int>(std::min<int64_t>(CursorColumn(), kSpokenLine)));
    QAccessible::updateAccessibility(&moved);
  }
  emit cursorMoved();
}

// Scrolls vertically just enough. Horizontally it jumps a quarter of the view for room: with 80
// columns, left_ 0 and the cursor at column 100, left_ becomes 100-80+20 = 40, and the cursor
// shows in view column 60.
void ListingView::EnsureCursorVisible() {
  if (!document_) return;
  const int64_t line = CursorLine();
  const int rows = VisibleLines();
  if (line < top_) {
    top_ = line;
  } else if (line >= top_ + rows) {
    top_ = line - rows + 1;
  }
  const int64_t column = CursorColumn();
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

void ListingView::CenterCursor() {
  if (!document_) return;
  // SetTop clamps, so near either end the cursor ends up off center.
  SetTop(CursorLine() - VisibleLines() / 2);
  EnsureCursorVisible();
}

void ListingView::SetMarks(std::vector<Mark> marks) {
  marks_ = std::move(marks);
  viewport()->update();
}

// Touches only lines top_ to top_+rows, with one extra row and column for a partial edge. Each
// line is drawn from column left_, then marks and then the selection are filled over it. Each fill
// redraws the text clipped to its box in its own ink, so the selection shows above marks.
void ListingView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  if (!document_) return;
  const QFontMetrics metrics = fontMetrics();
  const int lineHeight = std::max(1, metrics.lineSpacing());
  const int charWidth = std::max(1, metrics.horizontalAdvance(QLatin1Char('M')));
  const int rows = VisibleLines() + 1;
  const int cols = VisibleColumns() + 1;
  const int64_t lines = document_->LineCount();
  const auto [selBegin, selEnd] = Selection();
  const QPalette& pal = palette();
  const QRawFont raw = QRawFont::fromFont(font());

  for (int r = 0; r < rows && top_ + r < lines; ++r) {
    const int64_t line = top_ + r;
    const int64_t start = document_->LineStart(line);
    const int64_t end = document_->LineTextEnd(line);
    const int64_t from = document_->OffsetOfColumn(line, left_);
    // At most cols characters from left_, so a long line costs only what is on screen.
    const QString text = ToQString(document_->Characters(from, end, static_cast<std::size_t>(cols)));
    const int y = r * lineHeight;
    const int baseline = y + metrics.ascent();
    // The columns [a, b) of the range [begin, end) on this line, on screen;
    // a range that runs past the line end shows one column more for it.
    const auto span = [&](int64_t begin, int64_t stop) -> std::pair<int64_t, int64_t> {
      if (stop <= start || begin > end) return {0, 0};
      const int64_t a = begin <= start ? 0 : document_->ColumnOf(begin);
      int64_t b = stop > end ? document_->ColumnOf(end) + (stop > end ? 1 : 0) : document_->ColumnOf(stop);
      return {a, b};
    };
    const auto fill = [&](std::pair<int64_t, int64_t> cs, const QColor& colour, const QColor& ink) {
      // Cut to the visible columns; a range wholly off screen draws nothing.
      const int64_t a = std::max(cs.first, left_), b = std::min(cs.second, left_ + cols);
      if (a >= b) return;
      const QRect box(kMargin + static_cast<int>(a - left_) * charWidth, y, static_cast<int>(b - a) * charWidth, lineHeight);
      painter.fillRect(box, colour);
      // Text is redrawn in the ink, clipped to the box, since the fill painted over it.
      if (ink.isValid()) {
        painter.save();
        painter.setClipRect(box);
        painter.setPen(ink);
        DrawColumns(painter, raw, text, kMargin, baseline, charWidth);
        painter.restore();
      }
    };
    painter.setPen(pal.color(QPalette::Text));
    DrawColumns(painter, raw, text, kMargin, baseline, charWidth);
    for (const Mark& mark : marks_) fill(span(mark.begin, mark.end), mark.background, mark.foreground);
    if (selBegin != selEnd) {
      fill(span(selBegin, selEnd), pal.color(QPalette::Highlight), pal.color(QPalette::HighlightedText));
    }
  }
  // The cursor.
  const int64_t line = CursorLine();
  if (hasFocus() && caretShown_ && line >= top_ && line < top_ + rows) {
    const int64_t column = CursorColumn() - left_;
    // Equal to cols is allowed: the caret after the last visible character.
    if (column >= 0 && column <= cols) {
      const int x = kMargin + static_cast<int>(column) * charWidth;
      const int y = static_cast<int>(line - top_) * lineHeight;
      painter.fillRect(QRect(x, y, 2, lineHeight), pal.color(QPalette::Text));
    }
  }
}

// Adding half a column rounds to the nearest boundary, so a click on a character's right half
// lands after it. A point above the view takes the line before top_; lines are clamped to the
// document. Callers check that document_ is set.
int64_t ListingView::OffsetAt(const QPoint& point) const {
  const QFontMetrics metrics = fontMetrics();
  const int lineHeight = std::max(1, metrics.lineSpacing());
  const int charWidth = std::max(1, metrics.horizontalAdvance(QLatin1Char('M')));
  const int64_t line = std::clamp<int64_t>(top_ + (point.y() < 0 ? -1 : point.y() / lineHeight), 0, document_->LineCount() - 1);
  const int64_t column = std::max<int64_t>(0, left_ + (point.x() - kMargin + charWidth / 2) / charWidth);
  return document_->OffsetOfColumn(line, column);
}

void ListingView::mousePressEvent(QMouseEvent* event) {
  if (!document_ || event->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(event);
  // With Shift, a click extends the selection from the anchor.
  Moved(OffsetAt(event->position().toPoint()), event->modifiers() & Qt::ShiftModifier);
}

void ListingView::mouseMoveEvent(QMouseEvent* event) {
  if (!document_ || !(event->buttons() & Qt::LeftButton)) return QAbstractScrollArea::mouseMoveEvent(event);
  // Dragging keeps the anchor where the press put it.
  Moved(OffsetAt(event->position().toPoint()), true);
}

void ListingView::focusInEvent(QFocusEvent* event) {
  caretShown_ = true;
  blink_->start();
  viewport()->update();
  QAbstractScrollArea::focusInEvent(event);
}

void ListingView::focusOutEvent(QFocusEvent* event) {
  blink_->stop();
  viewport()->update();
  QAbstractScrollArea::focusOutEvent(event);
}

bool ListingView::event(QEvent* event) {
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

void ListingView::keyPressEvent(QKeyEvent* event) {
  if (!document_) return QAbstractScrollArea::keyPressEvent(event);
  if (event->matches(QKeySequence::Copy)) return Copy();
  if (event->matches(QKeySequence::Cut)) return Cut();
  if (event->matches(QKeySequence::Paste)) return Paste();
  if (event->matches(QKeySequence::SelectAll)) return SelectAll();
  if (event->matches(QKeySequence::Undo)) return Undo();
  if (event->matches(QKeySequence::Redo)) return Redo();

  const bool shift = event->modifiers() & Qt::ShiftModifier;
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  // The goal column is taken on the first vertical move and kept across the ones after it, so
  // passing through a short line and back returns to the starting column.
  const auto vertical = [&](int64_t lines) {
    if (goalColumn_ < 0) goalColumn_ = CursorColumn();
    const int64_t line = std::clamp<int64_t>(CursorLine() + lines, 0, document_->LineCount() - 1);
    Moved(document_->OffsetOfColumn(line, goalColumn_), shift, true);
  };
  switch (event->key()) {
    case Qt::Key_Left:
      // Without Shift, Left or Right on a selection collapses it to its start or end and moves no
      // further.
      if (HasSelection() && !shift) return Moved(Selection().first, false);
      return Moved(document_->PreviousChar(cursor_), shift);
    case Qt::Key_Right:
      if (HasSelection() && !shift) return Moved(Selection().second, false);
      return Moved(document_->NextChar(cursor_), shift);
    case Qt::Key_Up:
      return vertical(-1);
    case Qt::Key_Down:
      return vertical(1);
    case Qt::Key_PageUp:
      // The view moves a page, then the cursor moves the same number of lines, so the cursor keeps
      // its place on screen.
      SetTop(top_ - VisibleLines());
      return vertical(-VisibleLines());
    case Qt::Key_PageDown:
      SetTop(top_ + VisibleLines());
      return vertical(VisibleLines());
    case Qt::Key_Home:
      if (ctrl) return Moved(0, shift);
      return Moved(document_->LineStart(CursorLine()), shift);
    case Qt::Key_End:
      if (ctrl) {
        // Ctrl+End needs the document's full size, so it waits for lines; if the wait is refused,
        // nothing moves.
        if (LinesReady()) Moved(document_->Size(), shift);
        return;
      }
      return Moved(document_->LineTextEnd(CursorLine()), shift);
    case Qt::Key_Backspace:
      if (HasSelection()) return DeleteSelection();
      // Removes the range from PreviousChar up to the cursor.
      if (cursor_ > 0) Replace(document_->PreviousChar(cursor_), cursor_, {});
      return;
    case Qt::Key_Delete:
      if (HasSelection()) return DeleteSelection();
      if (cursor_ < document_->Size()) Replace(cursor_, document_->NextChar(cursor_), {});
      return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (!LinesReady()) return;  // the first line end is known for certain
      // The document's own line end bytes replace the selection.
      Replace(Selection().first, Selection().second, std::string(document_->LineEnd()));
      return;
    default:
      break;
  }
  const QString text = event->text();
  // Printable text and a tab are inserted; Ctrl combinations and other control characters go to
  // the base class.
  if (!text.isEmpty() && !ctrl && (text[0].isPrint() || text[0] == QLatin1Char('\t'))) {
    InsertText(text);
    return;
  }
  QAbstractScrollArea::keyPressEvent(event);
}

// Erases, then inserts at the same begin, passing the cursor from before the edit to each. The
// cursor ends after the inserted bytes: typing "ab" over the selection 10..15 erases 5 bytes and
// leaves the cursor at 12.
void ListingView::Replace(int64_t begin, int64_t end, const std::string& bytes) {
  if (!LinesReady()) return;
  const int64_t before = cursor_;
  if (end > begin) document_->Erase(begin, end - begin, before);
  if (!bytes.empty()) document_->Insert(begin, bytes, before);
  Edited(begin + static_cast<int64_t>(bytes.size()));
}

// modificationChanged fires only when the flag flips, for example when undo returns to the
// unmodified state.
void ListingView::Edited(int64_t cursor) {
  SyncScrollBars();
  Moved(cursor, false);
  const bool modified = document_->IsModified();
  if (modified != modified_) {
    modified_ = modified;
    emit modificationChanged(modified);
  }
}

// Returns false when nothing was inserted: no document, a refused wait for lines, or a character
// the encoding cannot hold. That character is reported as four or more hex digits, so 0x3B1 reads
// as U+03B1.
bool ListingView::InsertText(const QString& text) {
  if (!document_) return false;
  // Line breaks of any kind become the file's own line end.
  QString lines = text;
  // \r\n is folded first, so it gives one line break rather than two.
  lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
  lines.replace(QChar::ParagraphSeparator, QLatin1Char('\n')).replace(QChar::LineSeparator, QLatin1Char('\n'));
  if (!LinesReady()) return false;  // the encoding is known for certain
  const ListingEncoding encoding = document_->Encoding();
  std::string bytes;
  const QString end = QString::fromLatin1(document_->LineEnd().data(), static_cast<qsizetype>(document_->LineEnd().size()));
  QByteArray encoded;
  QChar missing;
  // Each '\n' becomes the file's line end before encoding.
  if (!EncodeText(lines.replace(QLatin1Char('\n'), end), encoding, encoded, missing)) {
    emit refused(QStringLiteral("%1 cannot hold the character U+%2, so it was not inserted.")
                     .arg(QString::fromLatin1(ListingEncodingName(encoding)))
                     .arg(QString::number(missing.unicode(), 16).toUpper().rightJustified(4, QLatin1Char('0'))));
    return false;
  }
  bytes.assign(encoded.constData(), static_cast<std::size_t>(encoded.size()));
  Replace(Selection().first, Selection().second, bytes);
  return true;
}

void ListingView::DeleteSelection() {
  if (!document_ || !HasSelection()) return;
  Replace(Selection().first, Selection().second, {});
}

// Refuses above 32 MiB before reading any bytes. Control characters go to the clipboard as they
// are, not as their pictures.
void ListingView::Copy() {
  if (!document_ || !HasSelection()) return;
  const auto [begin, end] = Selection();
  if (end - begin > kClipboardLimit) {
    emit refused(QStringLiteral("The selection is larger than 32 MiB, more than the clipboard is given. Nothing was copied."));
    return;
  }
  const std::string bytes = document_->Bytes(begin, end - begin);
  const std::u32string chars = document_->Characters(begin, end, bytes.size());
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

void ListingView::Cut() {
  if (!HasSelection()) return;
  const auto [begin, end] = Selection();
  // The size check repeats here, so an oversized selection is never deleted after Copy has refused
  // it.
  if (end - begin > kClipboardLimit) {
    emit refused(QStringLiteral("The selection is larger than 32 MiB, more than the clipboard is given. Nothing was cut."));
    return;
  }
  Copy();
  DeleteSelection();
}

void ListingView::Paste() {
  const QString text = QApplication::clipboard()->text();
  // Goes through InsertText, so pasted text gets the same line ends and encoding checks as typed
  // text.
  if (!text.isEmpty()) InsertText(text);
}

void ListingView::SelectAll() {
  // Waits for lines, since the full size is needed to reach the end.
  if (document_ && LinesReady()) Select(0, document_->Size());
}

void ListingView::Undo() {
  if (!document_) return;
  // A negative result means there was nothing to undo; otherwise the cursor goes where the
  // document returns.
  const int64_t cursor = document_->Undo();
  if (cursor >= 0) Edited(cursor);
}

void ListingView::Redo() {
  if (!document_) return;
  const int64_t cursor = document_->Redo();
  if (cursor >= 0) Edited(cursor);
}

// At least 1 pixel, since VisibleLines divides by it.
int ListingView::LineHeight() const { return std::max(1, fontMetrics().lineSpacing()); }

}  // namespace ov
