#include "ui/notepad/text_view.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QFocusEvent>
#include <QGlyphRun>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <optional>

#include "document/text_document.h"
#include "document/text_source.h"
#include "ui/notepad/text_encoding.h"
#include "ui/notepad/text_view_accessible.h"

namespace ov {

namespace {

// The most the clipboard takes: a larger selection is refused in words
// rather than held several times over in memory.
constexpr int64_t kClipboardLimit = int64_t{32} << 20;
constexpr int kMargin = 2;  // pixels left of column 0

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

constexpr int kTabColumns = 8;
// How far either side of a position the grapheme and word moves look: a
// cluster is far shorter; a word longer than this moves in steps of it.
constexpr int kClusterReach = 32;
constexpr int kWordReach = 256;
constexpr int kZoomMin = -8;
constexpr int kZoomMax = 24;

// Characters drawn as symbols of our own, one column each: C0 controls but
// the tab, DEL and the C1 controls.
bool IsControl(char32_t c) { return (c < 0x20 && c != '\t') || (c >= 0x7F && c <= 0x9F); }

// Relative luminance and contrast ratio as WCAG defines them.
double Luminance(const QColor& colour) {
  const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) + 0.0722 * channel(colour.blueF());
}

double Contrast(const QColor& a, const QColor& b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

void AppendChar(QString& out, char32_t c) {
  if (c > 0xFFFF) {
    out += QChar(QChar::highSurrogate(c));
    out += QChar(QChar::lowSurrogate(c));
  } else {
    out += QChar(static_cast<char16_t>(c));
  }
}

// A stretch of one line as text: its characters in UTF-16 and the byte
// offset where each unit's character starts (both halves of a surrogate pair
// give the pair's start); at[text.size()] is the stretch's end.
struct Stretch {
  QString text;
  std::vector<Offset> at;
  int IndexOf(Offset offset) const {
    const auto it = std::lower_bound(at.begin(), at.end(), offset);
    return static_cast<int>(std::min<std::ptrdiff_t>(it - at.begin(), static_cast<std::ptrdiff_t>(at.size()) - 1));
  }
};

Stretch MakeStretch(const TextSource& source, Offset from, const std::u32string& chars, bool controlsAsSpaces) {
  Stretch s;
  s.text.reserve(static_cast<qsizetype>(chars.size()));
  s.at.reserve(chars.size() + 1);
  const bool oneByte = source.Encoding() == ListingEncoding::Windows1252;
  Offset o = from;
  for (const char32_t c : chars) {
    s.at.push_back(o);
    if (c > 0xFFFF) s.at.push_back(o);
    AppendChar(s.text, controlsAsSpaces && IsControl(c) ? U' ' : c);
    // ASCII is one byte in either encoding; the document says how long
    // anything else is (a byte it could not read is one mark).
    o = oneByte || c < 0x80 ? o + 1 : source.NextChar(o);
  }
  s.at.push_back(o);
  return s;
}

}  // namespace

// Draws a control character as a symbol of its own in `box`: CR as a
// return arrow, any other as its two hex digits one above the other in a
// frame.
void TextView::PaintControl(QPainter& painter, const QRectF& box, char32_t c, const QColor& ink) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing, true);
  QPen pen(ink);
  pen.setWidthF(std::max(1.0, box.height() / 14.0));
  painter.setPen(pen);
  const double w = box.width(), h = box.height();
  if (c == '\r') {
    QPainterPath arrow;
    const double right = box.left() + w * 0.8, left = box.left() + w * 0.2, low = box.top() + h * 0.62;
    arrow.moveTo(right, box.top() + h * 0.25);
    arrow.lineTo(right, low);
    arrow.lineTo(left, low);
    arrow.moveTo(left + w * 0.3, low - h * 0.12);
    arrow.lineTo(left, low);
    arrow.lineTo(left + w * 0.3, low + h * 0.12);
    painter.drawPath(arrow);
  } else {
    const QRectF frame = box.adjusted(0.5, h * 0.12, -0.5, -h * 0.08);
    painter.drawRect(frame);
    QFont small = painter.font();
    small.setPixelSize(std::max(4, static_cast<int>(frame.height() * 0.42)));
    small.setBold(true);
    painter.setFont(small);
    const QString hex = QStringLiteral("%1").arg(static_cast<unsigned>(c), 2, 16, QLatin1Char('0')).toUpper();
    const QRectF top(frame.left(), frame.top(), frame.width(), frame.height() / 2);
    painter.drawText(top, Qt::AlignCenter, hex.left(1));
    painter.drawText(top.translated(0, frame.height() / 2), Qt::AlignCenter, hex.mid(1, 1));
  }
  painter.restore();
}

// The laid-out stretch of one line on screen: from a tab stop at or left of
// the first column shown to a little past the last.
struct LineLayout {
  Offset begin;    // the stretch's first byte
  Offset textEnd;  // the line's text end
  Stretch stretch;
  std::vector<std::pair<int, char32_t>> controls;  // index and character of each symbol
  double originX = 0;  // where the stretch's first character stands
  double width = 0;    // past its last character
  int charWidth = 1;
  bool plain = true;  // printable ASCII and controls only: a column each, no shaping
  std::unique_ptr<QTextLayout> layout;

  double XAt(int index) const {
    if (plain) return originX + static_cast<double>(index) * charWidth;
    return originX + layout->lineAt(0).cursorToX(index);
  }
  double XOf(Offset offset) const { return XAt(stretch.IndexOf(offset)); }
  Offset OffsetAtX(double x) const {
    const int n = static_cast<int>(stretch.text.size());
    int index;
    if (plain) {
      index = static_cast<int>(std::floor((x - originX) / charWidth + 0.5));
    } else {
      index = layout->lineAt(0).xToCursor(x - originX, QTextLine::CursorBetweenCharacters);
    }
    return stretch.at[static_cast<std::size_t>(std::clamp(index, 0, n))];
  }
};

namespace {

}  // namespace

TextView::TextView(QWidget* parent) : QAbstractScrollArea(parent) {
  InstallTextViewAccessible();
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_InputMethodEnabled, true);
  setAcceptDrops(true);
  viewport()->setAcceptDrops(true);
  viewport()->setCursor(Qt::IBeamCursor);
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(true);
  baseFont_ = font();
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
  scroller_ = new QTimer(this);
  scroller_->setInterval(50);
  connect(scroller_, &QTimer::timeout, this, &TextView::AutoScroll);
}

TextView::~TextView() = default;

void TextView::SetDocument(TextDocument* document) {
  SetSource(document);
  document_ = document;
  modified_ = document_ && document_->IsModified();
  announced_ = document_ ? document_->LastChange().serial : 0;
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
  preedit_.clear();
  DropLayouts();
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
    DropLayouts();
    viewport()->update();
    emit linesComplete();
    if (pending_) {
      const std::function<void()> then = std::move(pending_);
      pending_ = nullptr;
      then();
    }
  }
}

int TextView::CharWidth() const { return std::max(1, fontMetrics().horizontalAdvance(QLatin1Char('M'))); }

int TextView::VisibleLines() const { return std::max(1, viewport()->height() / LineHeight()); }

int TextView::VisibleColumns() const { return std::max(1, (viewport()->width() - kMargin) / CharWidth()); }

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
  // In columns; a line of wide characters may have taken the view further.
  const int64_t maxLeft = std::clamp<int64_t>(std::max(widest + 1 - VisibleColumns(), left_), 0, INT_MAX / 2);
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
  DropLayouts();
  SyncScrollBars();
}

void TextView::changeEvent(QEvent* event) {
  QAbstractScrollArea::changeEvent(event);
  if (event->type() != QEvent::FontChange) return;
  DropLayouts();
  // A font the window sets is the one zoom steps from.
  if (!zooming_) {
    baseFont_ = font();
    if (zoom_ != 0) SetZoom(zoom_);
  }
  SyncScrollBars();
}

void TextView::SetZoom(int steps) {
  steps = std::clamp(steps, kZoomMin, kZoomMax);
  QFont zoomed = baseFont_;
  if (baseFont_.pointSizeF() > 0) {
    zoomed.setPointSizeF(std::max(4.0, baseFont_.pointSizeF() + steps));
  } else if (baseFont_.pixelSize() > 0) {
    zoomed.setPixelSize(std::max(5, baseFont_.pixelSize() + steps));
  }
  zooming_ = true;
  setFont(zoomed);
  zooming_ = false;
  const bool changed = steps != zoom_;
  zoom_ = steps;
  EnsureCursorVisible();
  if (changed) emit zoomChanged(zoom_);
}

void TextView::SetOverwrite(bool on) {
  if (on == overwrite_) return;
  overwrite_ = on;
  viewport()->update();
  emit overwriteChanged(on);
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
  if (hasFocus()) {
    blink_->start();
    QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle | Qt::ImSurroundingText | Qt::ImCursorPosition |
                                           Qt::ImAnchorPosition);
  }
  EnsureCursorVisible();
  viewport()->update();
  if (keepAnchor && HasSelection()) PublishSelection();
  if (QAccessible::isActive()) AnnounceCursor(this);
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
  // Wide characters take more than their column: on a shaped line, scroll
  // on until the caret is on screen in pixels too.
  const double right = viewport()->width() - CharWidth();
  for (int i = 0; i < 16 && left_ < column; ++i) {
    const LineLayout& l = LayoutOf(line);
    if (cursor_ < l.begin || cursor_ > l.stretch.at.back()) break;
    const double x = l.XOf(cursor_);
    if (x < right) break;
    left_ += std::max<int64_t>(1, static_cast<int64_t>((x - right * 3 / 4) / (2 * CharWidth())));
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

void TextView::DropLayouts() const {
  layouts_.clear();
  layoutsLeft_ = -1;
}

const LineLayout& TextView::LayoutOf(int64_t line) const {
  const TextSource& source = *source_;
  if (layoutsVersion_ != source.Version() || layoutsLeft_ != left_) {
    layouts_.clear();
    layoutsVersion_ = source.Version();
    layoutsLeft_ = left_;
  }
  std::unique_ptr<LineLayout>& kept = layouts_[line];
  if (kept) return *kept;
  kept = std::make_unique<LineLayout>();
  LineLayout& l = *kept;
  const LineNumber number(line);
  const Offset start = source.LineStart(number);
  l.textEnd = source.LineTextEnd(number);
  l.charWidth = CharWidth();
  // The stretch starts on a tab stop, so that its tabs stand where they
  // would in the whole line; a wide character or a mark that takes no
  // column to its left shifts it no further than its own stretch.
  const int64_t first = left_ - left_ % kTabColumns;
  l.begin = first == 0 ? start : source.OffsetOfColumn(number, Column(first));
  const auto count = static_cast<std::size_t>((left_ - first) + 2 * (VisibleColumns() + 1) + 16);
  const std::u32string chars = source.Characters(l.begin, l.textEnd, count);
  l.stretch = MakeStretch(source, l.begin, chars, true);
  for (std::size_t i = 0, index = 0; i < chars.size(); ++i) {
    const char32_t c = chars[i];
    if (IsControl(c)) l.controls.emplace_back(static_cast<int>(index), c);
    if (!IsControl(c) && (c < 0x20 || c > 0x7E)) l.plain = false;
    index += c > 0xFFFF ? 2 : 1;
  }
  l.originX = kMargin - static_cast<double>(left_ - first) * l.charWidth;
  if (l.plain) {
    l.width = l.XAt(static_cast<int>(l.stretch.text.size()));
    return l;
  }
  l.layout = std::make_unique<QTextLayout>(l.stretch.text, font());
  QTextOption option;
  option.setWrapMode(QTextOption::NoWrap);
  option.setTextDirection(Qt::LeftToRight);
  option.setTabStopDistance(kTabColumns * l.charWidth);
  l.layout->setTextOption(option);
  l.layout->setCacheEnabled(true);
  l.layout->beginLayout();
  QTextLine row = l.layout->createLine();
  if (row.isValid()) {
    row.setLineWidth(1e6);
    row.setPosition(QPointF(0, 0));
  }
  l.layout->endLayout();
  // The character scrolled to stands at the left edge, however wide those
  // between the tab stop and it are drawn.
  int skip = 0;
  for (std::size_t i = 0; i < chars.size() && static_cast<int64_t>(i) < left_ - first; ++i) skip += chars[i] > 0xFFFF ? 2 : 1;
  if (row.isValid()) l.originX = kMargin - row.cursorToX(skip);
  l.width = l.originX + (row.isValid() ? row.naturalTextWidth() : 0);
  return l;
}

QColor TextView::CaretColour() const {
  const QPalette& pal = palette();
  QColor under = pal.color(QPalette::Base);
  const auto [selBegin, selEnd] = Selection();
  for (const Mark& mark : marks_) {
    if (cursor_ >= mark.begin && cursor_ < mark.end) under = mark.background;
  }
  if (cursor_ >= selBegin && cursor_ < selEnd) under = pal.color(QPalette::Highlight);
  const QColor text = pal.color(QPalette::Text);
  if (Contrast(text, under) >= 4.5) return text;
  return Contrast(Qt::black, under) >= Contrast(Qt::white, under) ? QColor(Qt::black) : QColor(Qt::white);
}

void TextView::paintEvent(QPaintEvent*) {
  QPainter painter(viewport());
  if (!source_) return;
  const TextSource& source = *source_;
  const QFontMetrics metrics = fontMetrics();
  const int lineHeight = LineHeight();
  const int charWidth = CharWidth();
  const int rows = VisibleLines() + 1;
  const int64_t lines = source.LineCount();
  const auto [selBegin, selEnd] = Selection();
  const QPalette& pal = palette();
  const QRawFont raw = QRawFont::fromFont(font());
  // Only the lines on screen keep their layouts.
  if (layoutsVersion_ == source.Version() && layoutsLeft_ == left_) {
    for (auto it = layouts_.begin(); it != layouts_.end();) {
      it = it->first < top_ || it->first >= top_ + rows ? layouts_.erase(it) : std::next(it);
    }
  }

  for (int r = 0; r < rows && top_ + r < lines; ++r) {
    const LineLayout& l = LayoutOf(top_ + r);
    const Offset begin = l.begin, end = l.stretch.at.back();
    const int y = r * lineHeight;
    const int baseline = y + metrics.ascent();
    // A range that runs past the line's end shows one column more for it.
    const auto span = [&](Offset from, Offset stop) -> std::pair<double, double> {
      if (stop <= begin || from > end) return {0, 0};
      const double a = l.XOf(std::max(from, begin));
      const double b = stop > l.textEnd && end == l.textEnd ? l.width + charWidth : l.XOf(std::min(stop, end));
      return {a, b};
    };
    const auto inkAt = [&](Offset at) {
      if (at >= selBegin && at < selEnd) return pal.color(QPalette::HighlightedText);
      QColor ink = pal.color(QPalette::Text);
      for (const Mark& mark : marks_) {
        if (at >= mark.begin && at < mark.end && mark.foreground.isValid()) ink = mark.foreground;
      }
      return ink;
    };
    if (l.plain) {
      const auto fill = [&](std::pair<double, double> xs, const QColor& colour, const QColor& ink) {
        if (xs.first >= xs.second) return;
        const QRectF box(xs.first, y, xs.second - xs.first, lineHeight);
        painter.fillRect(box, colour);
        if (ink.isValid()) {
          painter.save();
          painter.setClipRect(box);
          painter.setPen(ink);
          DrawColumns(painter, raw, l.stretch.text, static_cast<int>(l.originX), baseline, charWidth);
          painter.restore();
        }
      };
      painter.setPen(pal.color(QPalette::Text));
      DrawColumns(painter, raw, l.stretch.text, static_cast<int>(l.originX), baseline, charWidth);
      for (const Mark& mark : marks_) fill(span(mark.begin, mark.end), mark.background, mark.foreground);
      if (selBegin != selEnd) {
        fill(span(selBegin, selEnd), pal.color(QPalette::Highlight), pal.color(QPalette::HighlightedText));
      }
    } else {
      // Marks and the selection as formats of the layout, so that a range
      // over text of both directions colours what it holds.
      QList<QTextLayout::FormatRange> formats;
      const auto add = [&](Offset from, Offset stop, const QColor& colour, const QColor& ink) {
        if (stop <= begin || from >= end) return;
        QTextLayout::FormatRange range;
        range.start = l.stretch.IndexOf(std::max(from, begin));
        range.length = l.stretch.IndexOf(std::min(stop, end)) - range.start;
        range.format.setBackground(colour);
        if (ink.isValid()) range.format.setForeground(ink);
        if (range.length > 0) formats.push_back(range);
      };
      for (const Mark& mark : marks_) add(mark.begin, mark.end, mark.background, mark.foreground);
      if (selBegin != selEnd) add(selBegin, selEnd, pal.color(QPalette::Highlight), pal.color(QPalette::HighlightedText));
      painter.setPen(pal.color(QPalette::Text));
      l.layout->draw(&painter, QPointF(l.originX, y + (lineHeight - l.layout->lineAt(0).height()) / 2), formats);
      // The column past the line's end.
      for (const Mark& mark : marks_) {
        if (mark.end > l.textEnd && mark.begin <= l.textEnd && end == l.textEnd) {
          painter.fillRect(QRectF(l.width, y, charWidth, lineHeight), mark.background);
        }
      }
      if (selEnd > l.textEnd && selBegin <= l.textEnd && selBegin != selEnd && end == l.textEnd) {
        painter.fillRect(QRectF(l.width, y, charWidth, lineHeight), pal.color(QPalette::Highlight));
      }
    }
    for (const auto& [index, c] : l.controls) {
      const QRectF box(l.XAt(index), y, charWidth, lineHeight);
      PaintControl(painter, box, c, inkAt(l.stretch.at[static_cast<std::size_t>(index)]));
    }
  }
  // The cursor, and an input method's text not yet committed at it.
  const int64_t line = CursorLine().Get();
  if (line < top_ || line >= top_ + rows) return;
  const int y = static_cast<int>(line - top_) * lineHeight;
  const LineLayout& l = LayoutOf(line);
  if (cursor_ < l.begin || cursor_ > l.stretch.at.back()) return;
  double x = l.XOf(cursor_);
  if (!preedit_.isEmpty()) {
    QTextLayout pre(preedit_, font());
    QTextLayout::FormatRange under;
    under.start = 0;
    under.length = static_cast<int>(preedit_.size());
    under.format.setFontUnderline(true);
    pre.setFormats({under});
    pre.beginLayout();
    QTextLine row = pre.createLine();
    row.setLineWidth(1e6);
    pre.endLayout();
    painter.fillRect(QRectF(x, y, row.naturalTextWidth(), lineHeight), pal.color(QPalette::Base));
    painter.setPen(pal.color(QPalette::Text));
    pre.draw(&painter, QPointF(x, y));
    x += row.cursorToX(preeditCursor_);
  }
  if (hasFocus() && caretShown_) {
    // Overwrite shows a block over the character it will replace.
    const double width = overwrite_ && preedit_.isEmpty() && cursor_ < l.textEnd
                             ? std::max(2.0, l.XOf(NextGrapheme(cursor_)) - x)
                             : 2.0;
    const QColor caret = CaretColour();
    if (width > 2.0) {
      painter.save();
      painter.setPen(caret);
      painter.drawRect(QRectF(x + 0.5, y + 0.5, width - 1, lineHeight - 1));
      painter.restore();
    }
    painter.fillRect(QRectF(x, y, 2, lineHeight), caret);
  }
}

Offset TextView::OffsetAt(const QPoint& point) const {
  const int lineHeight = LineHeight();
  const int64_t line = std::clamp<int64_t>(top_ + (point.y() < 0 ? -1 : point.y() / lineHeight), 0, source_->LineCount() - 1);
  return LayoutOf(line).OffsetAtX(point.x());
}

QPoint TextView::PointOf(Offset offset) const {
  if (!source_) return QPoint(kMargin, 0);
  const int64_t line = source_->LineOf(offset).Get();
  const int y = static_cast<int>(std::clamp<int64_t>(line - top_, -1, VisibleLines() + 1)) * LineHeight();
  const LineLayout& l = LayoutOf(line);
  if (offset >= l.begin && offset <= l.stretch.at.back()) return QPoint(static_cast<int>(l.XOf(offset)), y);
  return QPoint(kMargin + static_cast<int>((source_->ColumnOf(offset).Get() - left_) * CharWidth()), y);
}

// --- Graphemes and words ---

namespace {

// The characters of `offset`'s line up to `before` characters before it and
// `after` after it.
Stretch Around(const TextSource& source, Offset offset, int before, int after, int& index) {
  const LineNumber line = source.LineOf(offset);
  const int64_t column = source.ColumnOf(offset).Get();
  const int64_t firstColumn = std::max<int64_t>(0, column - before);
  const Offset from = source.OffsetOfColumn(line, Column(firstColumn));
  const std::u32string chars =
      source.Characters(from, source.LineTextEnd(line), static_cast<std::size_t>(column - firstColumn + after));
  Stretch s = MakeStretch(source, from, chars, false);
  index = s.IndexOf(offset);
  return s;
}

// Letters, digits, marks, emoji and what joins them.
bool InWord(char32_t c) {
  switch (QChar::category(c)) {
    case QChar::Symbol_Other:     // emoji, regional indicators
    case QChar::Symbol_Modifier:  // skin tones
    case QChar::Other_Format:     // zero width joiner
      return true;
    default:
      return QChar::isLetterOrNumber(c) || QChar::isMark(c);
  }
}

char32_t CodePointAt(const QString& text, qsizetype i) {
  const QChar c = text.at(i);
  if (c.isHighSurrogate() && i + 1 < text.size()) return QChar::surrogateToUcs4(c, text.at(i + 1));
  return c.unicode();
}

char32_t CodePointBefore(const QString& text, qsizetype i) {
  const QChar c = text.at(i - 1);
  if (c.isLowSurrogate() && i >= 2) return QChar::surrogateToUcs4(text.at(i - 2), c);
  return c.unicode();
}

// Where Ctrl+arrows stop: the start of a run of word characters, as Qt's
// editors see it (ideographs, which the Unicode word rules leave without
// word starts, and a word with an emoji inside are one word each); within a
// run, only where the word rules start a word after a letter (scripts
// written without spaces).
bool WordStartsAt(const QTextBoundaryFinder& finder, const QString& text, qsizetype at) {
  if (at >= text.size() || !InWord(CodePointAt(text, at))) return false;
  if (at == 0) return true;
  const char32_t before = CodePointBefore(text, at);
  if (!InWord(before)) return true;
  return (finder.boundaryReasons() & QTextBoundaryFinder::StartOfItem) && QChar::isLetterOrNumber(before);
}

}  // namespace

Offset TextView::NextGrapheme(Offset offset) const {
  if (!source_ || offset >= source_->End()) return offset;
  if (offset >= source_->LineTextEnd(source_->LineOf(offset))) return source_->NextChar(offset);
  int index = 0;
  const Stretch s = Around(*source_, offset, 0, kClusterReach, index);
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, s.text);
  finder.setPosition(index);
  const qsizetype next = finder.toNextBoundary();
  return s.at[static_cast<std::size_t>(next < 0 ? s.text.size() : next)];
}

Offset TextView::PreviousGrapheme(Offset offset) const {
  if (!source_ || offset <= Offset(0)) return Offset(0);
  if (offset <= source_->LineStart(source_->LineOf(offset))) return source_->PreviousChar(offset);
  int index = 0;
  const Stretch s = Around(*source_, offset, kClusterReach, 0, index);
  QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, s.text);
  finder.setPosition(index);
  const qsizetype previous = finder.toPreviousBoundary();
  return s.at[static_cast<std::size_t>(std::max<qsizetype>(0, previous))];
}

Offset TextView::NextWord(Offset offset) const {
  if (!source_ || offset >= source_->End()) return offset;
  if (offset >= source_->LineTextEnd(source_->LineOf(offset))) return source_->NextChar(offset);
  int index = 0;
  const Stretch s = Around(*source_, offset, 0, kWordReach, index);
  QTextBoundaryFinder finder(QTextBoundaryFinder::Word, s.text);
  finder.setPosition(index);
  // Past this word and the blanks after it, to the next word's start.
  qsizetype at = finder.toNextBoundary();
  while (at > 0 && at < s.text.size() && !WordStartsAt(finder, s.text, at)) {
    at = finder.toNextBoundary();
  }
  return s.at[static_cast<std::size_t>(at < 0 ? s.text.size() : at)];
}

Offset TextView::PreviousWord(Offset offset) const {
  if (!source_ || offset <= Offset(0)) return Offset(0);
  if (offset <= source_->LineStart(source_->LineOf(offset))) return source_->PreviousChar(offset);
  int index = 0;
  const Stretch s = Around(*source_, offset, kWordReach, 0, index);
  QTextBoundaryFinder finder(QTextBoundaryFinder::Word, s.text);
  finder.setPosition(index);
  qsizetype at = finder.toPreviousBoundary();
  while (at > 0 && !WordStartsAt(finder, s.text, at)) at = finder.toPreviousBoundary();
  return s.at[static_cast<std::size_t>(std::max<qsizetype>(0, at))];
}

// --- Mouse ---

void TextView::mousePressEvent(QMouseEvent* event) {
  if (!source_) return QAbstractScrollArea::mousePressEvent(event);
  const QPoint at = event->position().toPoint();
  if (event->button() == Qt::MiddleButton) {
    // The X11 habit: the PRIMARY selection goes in where the middle button
    // is pressed.
    QClipboard* clipboard = QApplication::clipboard();
    if (!document_ || !clipboard->supportsSelection()) return;
    const QString text = clipboard->text(QClipboard::Selection);
    if (text.isEmpty()) return;
    Moved(OffsetAt(at), false);
    InsertText(text);
    return;
  }
  if (event->button() == Qt::RightButton) {
    // The menu acts on what was clicked: outside the selection the caret
    // goes there first; inside, the selection stays for Cut and Copy.
    const Offset offset = OffsetAt(at);
    const auto [begin, end] = Selection();
    if (offset < begin || offset >= end || begin == end) Moved(offset, false);
    return QAbstractScrollArea::mousePressEvent(event);
  }
  if (event->button() != Qt::LeftButton) return QAbstractScrollArea::mousePressEvent(event);
  // A click ends an input method's composition where it stands.
  if (!preedit_.isEmpty()) QGuiApplication::inputMethod()->commit();
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  if (doubleClickedAt_ >= 0 && now - doubleClickedAt_ < QApplication::doubleClickInterval() &&
      (at - pressedAt_).manhattanLength() < QApplication::startDragDistance() * 2) {
    // A third click: the whole line, its end included; a drag from it
    // goes by lines.
    doubleClickedAt_ = -1;
    dragUnitRange_ = LineAt(OffsetAt(at));
    dragUnit_ = DragUnit::kLine;
    dragging_ = true;
    Select(dragUnitRange_.first, dragUnitRange_.second);
    return;
  }
  pressedAt_ = at;
  dragging_ = true;
  dragUnit_ = DragUnit::kCharacter;
  Moved(OffsetAt(at), event->modifiers() & Qt::ShiftModifier);
}

std::pair<Offset, Offset> TextView::LineAt(Offset offset) const {
  const LineNumber line = source_->LineOf(offset);
  const Offset next = line.Get() + 1 < source_->LineCount() ? source_->LineStart(LineNumber(line.Get() + 1)) : source_->End();
  return {source_->LineStart(line), next};
}

std::pair<Offset, Offset> TextView::WordAt(Offset offset) const {
  int index = 0;
  const Stretch s = Around(*source_, offset, kWordReach, kWordReach, index);
  if (s.text.isEmpty()) return {offset, offset};
  // The word (or the run of blanks) `offset` is in; at a line's end, the
  // one before it.
  if (index >= s.text.size()) index = static_cast<int>(s.text.size()) - 1;
  QTextBoundaryFinder finder(QTextBoundaryFinder::Word, s.text);
  finder.setPosition(index);
  qsizetype from = index;
  if (!finder.isAtBoundary()) from = finder.toPreviousBoundary();
  finder.setPosition(index);
  qsizetype to = finder.toNextBoundary();
  if (to < 0) to = s.text.size();
  return {s.at[static_cast<std::size_t>(std::max<qsizetype>(0, from))], s.at[static_cast<std::size_t>(to)]};
}

void TextView::DragTo(const QPoint& point) {
  const Offset at = OffsetAt(point);
  if (dragUnit_ == DragUnit::kCharacter) return Moved(at, true);
  // The first word or line stays selected whole; the other end takes in the
  // whole word or line the pointer is on.
  const auto [first, last] = dragUnitRange_;
  const auto [begin, end] = dragUnit_ == DragUnit::kWord ? WordAt(at) : LineAt(at);
  if (at < first) return Select(last, begin);
  Select(first, std::max(end, last));
}

void TextView::mouseDoubleClickEvent(QMouseEvent* event) {
  if (!source_ || event->button() != Qt::LeftButton) return QAbstractScrollArea::mouseDoubleClickEvent(event);
  const QPoint at = event->position().toPoint();
  const Offset offset = OffsetAt(at);
  pressedAt_ = at;
  doubleClickedAt_ = QDateTime::currentMSecsSinceEpoch();
  dragging_ = false;
  dragUnit_ = DragUnit::kCharacter;
  if (cellFinder_) {
    if (const auto cell = cellFinder_(offset)) return Select(cell->first, cell->second);
  }
  // A drag from here goes by words.
  dragUnitRange_ = WordAt(offset);
  dragUnit_ = DragUnit::kWord;
  dragging_ = true;
  Select(dragUnitRange_.first, dragUnitRange_.second);
}

void TextView::mouseMoveEvent(QMouseEvent* event) {
  if (!source_ || !dragging_ || !(event->buttons() & Qt::LeftButton)) return QAbstractScrollArea::mouseMoveEvent(event);
  dragAt_ = event->position().toPoint();
  // Past the edge the view scrolls on its own while the button is held.
  if (viewport()->rect().contains(dragAt_)) {
    scroller_->stop();
  } else if (!scroller_->isActive()) {
    scroller_->start();
  }
  DragTo(dragAt_);
}

void TextView::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    dragging_ = false;
    scroller_->stop();
  }
  QAbstractScrollArea::mouseReleaseEvent(event);
}

void TextView::AutoScroll() {
  if (!source_ || !dragging_ || !(QApplication::mouseButtons() & Qt::LeftButton)) {
    scroller_->stop();
    return;
  }
  const QRect area = viewport()->rect();
  const int lineHeight = LineHeight();
  // Faster the further past the edge.
  if (dragAt_.y() < area.top()) SetTop(top_ - 1 - (area.top() - dragAt_.y()) / lineHeight);
  if (dragAt_.y() > area.bottom()) SetTop(top_ + 1 + (dragAt_.y() - area.bottom()) / lineHeight);
  if (dragAt_.x() < area.left() && left_ > 0) {
    left_ = std::max<int64_t>(0, left_ - 1 - (area.left() - dragAt_.x()) / CharWidth());
    SyncScrollBars();
  }
  if (dragAt_.x() > area.right()) {
    left_ = std::min<int64_t>(horizontalScrollBar()->maximum(), left_ + 1 + (dragAt_.x() - area.right()) / CharWidth());
    SyncScrollBars();
  }
  DragTo(QPoint(std::clamp(dragAt_.x(), area.left(), area.right()), dragAt_.y()));
}

void TextView::wheelEvent(QWheelEvent* event) {
  const int delta = event->angleDelta().y() != 0 ? event->angleDelta().y() : event->angleDelta().x();
  if (event->modifiers() & Qt::ControlModifier) {
    if (delta != 0) SetZoom(zoom_ + (delta > 0 ? 1 : -1));
    event->accept();
    return;
  }
  if ((event->modifiers() & Qt::ShiftModifier) && delta != 0) {
    QScrollBar* bar = horizontalScrollBar();
    bar->setValue(bar->value() - delta * QApplication::wheelScrollLines() / 120);
    event->accept();
    return;
  }
  QAbstractScrollArea::wheelEvent(event);
}

void TextView::contextMenuEvent(QContextMenuEvent* event) {
  if (!source_) return;
  auto* menu = new QMenu(this);
  menu->setAttribute(Qt::WA_DeleteOnClose);
  const bool editable = document_ != nullptr;
  menu->addAction(QStringLiteral("&Undo"), this, &TextView::Undo)->setEnabled(editable && document_->CanUndo());
  menu->addSeparator();
  menu->addAction(QStringLiteral("Cu&t"), this, &TextView::Cut)->setEnabled(editable && HasSelection());
  menu->addAction(QStringLiteral("&Copy"), this, &TextView::Copy)->setEnabled(HasSelection());
  menu->addAction(QStringLiteral("&Paste"), this, &TextView::Paste)
      ->setEnabled(editable && !QApplication::clipboard()->text().isEmpty());
  menu->addSeparator();
  menu->addAction(QStringLiteral("Select &All"), this, &TextView::SelectAll);
  emit contextMenuAboutToShow(menu, OffsetAt(event->pos()));
  menu->popup(event->globalPos());
}

void TextView::dragEnterEvent(QDragEnterEvent* event) {
  const QMimeData* data = event->mimeData();
  const bool file = data->hasUrls() && !data->urls().isEmpty() && data->urls().first().isLocalFile();
  if (file || (document_ && data->hasText())) event->acceptProposedAction();
}

void TextView::dragMoveEvent(QDragMoveEvent* event) { event->acceptProposedAction(); }

void TextView::dropEvent(QDropEvent* event) {
  const QMimeData* data = event->mimeData();
  if (data->hasUrls() && !data->urls().isEmpty() && data->urls().first().isLocalFile()) {
    event->acceptProposedAction();
    emit fileDropped(data->urls().first().toLocalFile());
    return;
  }
  if (!document_ || !source_ || !data->hasText()) return;
  event->acceptProposedAction();
  Moved(OffsetAt(event->position().toPoint()), false);
  InsertText(data->text());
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

// --- Keys and input methods ---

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
    Offset to = source.OffsetOfColumn(LineNumber(line), Column(goalColumn_));
    // Never between a letter and its marks.
    if (to < source.LineTextEnd(LineNumber(line)) && PreviousGrapheme(NextGrapheme(to)) != to) to = PreviousGrapheme(to);
    Moved(to, shift, true);
  };
  if (ctrl && (event->matches(QKeySequence::ZoomIn) || event->key() == Qt::Key_Equal || event->key() == Qt::Key_Plus)) {
    return SetZoom(zoom_ + 1);
  }
  if (ctrl && (event->matches(QKeySequence::ZoomOut) || event->key() == Qt::Key_Minus)) return SetZoom(zoom_ - 1);
  if (ctrl && event->key() == Qt::Key_0) return SetZoom(0);
  switch (event->key()) {
    case Qt::Key_Left:
      if (HasSelection() && !shift && !ctrl) return Moved(Selection().first, false);
      return Moved(ctrl ? PreviousWord(cursor_) : PreviousGrapheme(cursor_), shift);
    case Qt::Key_Right:
      if (HasSelection() && !shift && !ctrl) return Moved(Selection().second, false);
      return Moved(ctrl ? NextWord(cursor_) : NextGrapheme(cursor_), shift);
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
      return DeleteRange(ctrl ? PreviousWord(cursor_) : PreviousGrapheme(cursor_), cursor_);
    case Qt::Key_Delete:
      if (HasSelection()) return DeleteSelection();
      if (typingHook_ && typingHook_(TypedKey::kDelete, QString())) return;
      return DeleteRange(cursor_, ctrl ? NextWord(cursor_) : NextGrapheme(cursor_));
    case Qt::Key_Insert:
      if (event->modifiers() == Qt::NoModifier) return SetOverwrite(!overwrite_);
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
      // The file's own line end, as for any line break typed or pasted.
      InsertText(QStringLiteral("\n"));
      return;
    default:
      break;
  }
  // Any text but control characters is typed: a character outside the
  // Basic Multilingual Plane comes as a surrogate pair.
  const QString text = event->text();
  const bool control = std::any_of(text.begin(), text.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
  if (!text.isEmpty() && !ctrl && (text == QLatin1String("\t") || !control)) {
    Type(text);
    return;
  }
  QAbstractScrollArea::keyPressEvent(event);
}

void TextView::Type(const QString& text) {
  if (!document_ || !source_ || text.isEmpty()) return;
  // The hook sees the keys before overwriting makes them a selection.
  if (typingHook_ && !HasSelection() && typingHook_(TypedKey::kText, text)) return;
  if (overwrite_ && !HasSelection()) {
    // As many graphemes as were typed give way, never the line's end.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int clusters = 0;
    while (finder.toNextBoundary() > 0) ++clusters;
    const Offset lineEnd = source_->LineTextEnd(CursorLine());
    Offset end = cursor_;
    for (int i = 0; i < clusters && end < lineEnd; ++i) end = NextGrapheme(end);
    const Offset at = cursor_;
    if (end > at) cursor_ = end;
    if (!InsertText(text)) cursor_ = at;
    return;
  }
  InsertText(text);
}

void TextView::inputMethodEvent(QInputMethodEvent* event) {
  if (!document_ || !source_) return event->ignore();
  if (event->replacementLength() > 0 && !HasSelection()) {
    // The input method replaces text around the cursor, counted in UTF-16.
    int index = 0;
    const Stretch s = Around(*source_, cursor_, kWordReach, kWordReach, index);
    const auto size = static_cast<int>(s.text.size());
    const int from = std::clamp(index + event->replacementStart(), 0, size);
    const int to = std::clamp(from + event->replacementLength(), 0, size);
    anchor_ = s.at[static_cast<std::size_t>(from)];
    cursor_ = s.at[static_cast<std::size_t>(to)];
  }
  if (!event->commitString().isEmpty()) {
    Type(event->commitString());
  } else if (event->replacementLength() > 0) {
    DeleteSelection();
  }
  preedit_ = event->preeditString();
  preeditCursor_ = static_cast<int>(preedit_.size());
  for (const QInputMethodEvent::Attribute& a : event->attributes()) {
    if (a.type == QInputMethodEvent::Cursor) preeditCursor_ = std::clamp(a.start, 0, static_cast<int>(preedit_.size()));
  }
  viewport()->update();
  event->accept();
}

QVariant TextView::inputMethodQuery(Qt::InputMethodQuery query) const {
  switch (query) {
    case Qt::ImEnabled:
      return document_ != nullptr;
    case Qt::ImHints:
      return static_cast<int>(Qt::ImhMultiLine);
    case Qt::ImFont:
      return font();
    case Qt::ImCursorRectangle: {
      const QPoint at = PointOf(cursor_) + viewport()->geometry().topLeft();
      return QRect(at, QSize(2, LineHeight()));
    }
    case Qt::ImSurroundingText:
    case Qt::ImCursorPosition:
    case Qt::ImAnchorPosition:
    case Qt::ImTextBeforeCursor:
    case Qt::ImTextAfterCursor:
    case Qt::ImCurrentSelection: {
      if (!source_) return QVariant();
      int index = 0;
      const Stretch s = Around(*source_, cursor_, kWordReach, kWordReach, index);
      if (query == Qt::ImSurroundingText) return s.text;
      if (query == Qt::ImCursorPosition) return index;
      if (query == Qt::ImTextBeforeCursor) return s.text.left(index);
      if (query == Qt::ImTextAfterCursor) return s.text.mid(index);
      // The anchor, when it lies in the same stretch.
      const bool near = anchor_ >= s.at.front() && anchor_ <= s.at.back();
      const int anchor = near ? s.IndexOf(anchor_) : index;
      if (query == Qt::ImAnchorPosition) return anchor;
      return s.text.mid(std::min(anchor, index), std::abs(anchor - index));
    }
    default:
      return QAbstractScrollArea::inputMethodQuery(query);
  }
}

// --- Editing ---

void TextView::Replace(Offset begin, Offset end, const std::string& bytes) {
  if (!document_) return;
  WhenLinesKnown([this, begin, end, bytes] { ReplaceNow(begin, end, bytes); });
}

void TextView::ReplaceNow(Offset begin, Offset end, const std::string& bytes) {
  if (!document_) return;
  const Offset before = cursor_;
  // Typed over a selection: one step to undo.
  if (end > begin && !bytes.empty()) {
    document_->ReplaceText(begin, end - begin, bytes, before);
  } else if (end > begin) {
    document_->Erase(begin, end - begin, before);
  } else if (!bytes.empty()) {
    document_->Insert(begin, bytes, before);
  }
  Edited(begin + static_cast<int64_t>(bytes.size()));
}

void TextView::Edited(Offset cursor) {
  if (QAccessible::isActive()) AnnounceChange(this, announced_);
  DropLayouts();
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

void TextView::DeleteRange(Offset begin, Offset end) {
  if (!document_ || end <= begin) return;
  Replace(begin, end, {});
}

void TextView::DeleteSelection() {
  if (!document_ || !HasSelection()) return;
  DeleteRange(Selection().first, Selection().second);
}

namespace {

QString Text(const TextSource& source, Offset begin, Offset end) {
  const std::u32string chars = source.Characters(begin, end, static_cast<std::size_t>(end - begin));
  QString text;
  text.reserve(static_cast<qsizetype>(chars.size()));
  for (const char32_t c : chars) AppendChar(text, c);
  return text;
}

}  // namespace

void TextView::Copy() {
  if (!source_ || !HasSelection()) return;
  const auto [begin, end] = Selection();
  if (end - begin > kClipboardLimit) {
    emit refused(QStringLiteral("The selection is larger than 32 MiB, more than the clipboard is given. Nothing was copied."));
    return;
  }
  QApplication::clipboard()->setText(Text(*source_, begin, end));
}

void TextView::PublishSelection() {
  // Once the selection has settled (a drag moves it many times an event
  // round), and only where there is a PRIMARY selection.
  if (publishQueued_ || !QApplication::clipboard()->supportsSelection()) return;
  publishQueued_ = true;
  QTimer::singleShot(0, this, [this] {
    publishQueued_ = false;
    if (!source_ || !HasSelection()) return;
    const auto [begin, end] = Selection();
    if (end - begin > kClipboardLimit) return;
    QApplication::clipboard()->setText(Text(*source_, begin, end), QClipboard::Selection);
  });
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

void TextView::DocumentChanged() {
  if (!document_) return;
  if (QAccessible::isActive()) AnnounceChange(this, announced_);
  // The cursor, the selection and the scrolling stay as they were.
  cursor_ = std::min(cursor_, document_->End());
  anchor_ = std::min(anchor_, document_->End());
  SyncScrollBars();
  viewport()->update();
  const bool modified = document_->IsModified();
  if (modified != modified_) {
    modified_ = modified;
    emit modificationChanged(modified);
  }
}

QRect TextView::CharacterRect(Offset offset) const {
  if (!source_) return QRect();
  const LineNumber line = source_->LineOf(offset);
  if (line.Get() < top_ || line.Get() > top_ + VisibleLines()) return QRect();
  const QPoint at = PointOf(offset);
  // To where the next character starts, either side (right to left runs
  // go leftward); a column at the line's end.
  int x = at.x(), width = CharWidth();
  if (offset < source_->LineTextEnd(line)) {
    const int next = PointOf(source_->NextChar(offset)).x();
    if (next != x) {
      width = std::abs(next - x);
      x = std::min(x, next);
    }
  }
  if (x + width <= 0 || x >= viewport()->width()) return QRect();
  return QRect(x, at.y(), width, LineHeight());
}

void TextView::Redo() {
  if (!document_) return;
  if (const auto cursor = document_->Redo()) Edited(*cursor);
}

int TextView::LineHeight() const { return std::max(1, fontMetrics().lineSpacing()); }

}  // namespace ov
