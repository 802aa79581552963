// The Notepad's text view: lays out and paints only the lines on screen, so
// a text of any size shows at once. A line of printable ASCII is drawn one
// column per character in the fixed-pitch font (a listing's rows line up
// exactly); any other line is shaped by QTextLayout (bidi, combining marks,
// wide characters, emoji), over a window of characters around what is
// shown, so a line of any length costs only its visible part. No wrapping;
// a cursor and a selection kept as byte offsets in the text, moving by
// grapheme cluster; marks (ranges with a colour) the window sets, such as
// the cell highlight. It reads any TextSource; a TextDocument it also edits.
#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "document/positions.h"

class QMenu;
class QPainter;
class QRectF;
class QTimer;

namespace ov {

class TextDocument;
class TextSource;
struct LineLayout;

class TextView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  struct Mark {
    Offset begin;  // [begin, end)
    Offset end;
    QColor background;
    QColor foreground;
  };

  explicit TextView(QWidget* parent = nullptr);
  ~TextView() override;

  // The document shown and edited (not owned); call again after it was
  // opened anew.
  void SetDocument(TextDocument* document);
  TextDocument* Document() const { return document_; }
  // A text shown and not edited (not owned).
  void SetSource(const TextSource* source);
  const TextSource* Source() const { return source_; }

  Offset CursorOffset() const { return cursor_; }
  // Moves the cursor to `offset` (put on a character's start); the selection
  // goes unless `keepAnchor`.
  void SetCursorOffset(Offset offset, bool keepAnchor = false);
  void Select(Offset anchor, Offset cursor);
  bool HasSelection() const { return anchor_ != cursor_; }
  std::pair<Offset, Offset> Selection() const;
  LineNumber CursorLine() const;
  Column CursorColumn() const;

  // Scrolls so that the cursor's line stands mid-screen / is on screen.
  void CenterCursor();
  void EnsureCursorVisible();
  LineNumber TopLine() const { return LineNumber(top_); }
  // Scrolls so that `line` is the top line, as far as the lines known allow.
  void SetTopLine(LineNumber line) { SetTop(line.Get()); }
  int VisibleLines() const;
  int VisibleColumns() const;

  // What a jump to the end, an edit or Select All does while the text's
  // lines are still being found: the view hands over what to do once they
  // are all known, and the wait runs it then (showing progress), or never
  // when the user stops waiting. Unset, the view does it itself when the
  // lines are complete.
  using LinesWait = std::function<void(std::function<void()> then)>;
  void SetLinesWait(LinesWait wait) { linesWait_ = std::move(wait); }

  // Room left of the text for a side widget (such as the byte numbers).
  void SetLeftMargin(int width) { setViewportMargins(width, 0, 0, 0); }
  int LineHeight() const;

  // Which range a double click at `offset` selects instead of a word (a
  // listing's cell); none: the word.
  using CellFinder = std::function<std::optional<std::pair<Offset, Offset>>(Offset offset)>;
  void SetCellFinder(CellFinder finder) { cellFinder_ = std::move(finder); }

  // Typing replaces the character (grapheme) after the cursor instead of
  // inserting before it. Insert toggles it.
  bool Overwrite() const { return overwrite_; }
  void SetOverwrite(bool on);

  // Font size steps from the font the window set (Ctrl+wheel, Ctrl+plus,
  // Ctrl+minus; Ctrl+0 back to 0).
  int Zoom() const { return zoom_; }
  void SetZoom(int steps);

  // The grapheme cluster or word boundary after / before `offset` on its
  // line; at a line's end or start, the next or previous line's.
  Offset NextGrapheme(Offset offset) const;
  Offset PreviousGrapheme(Offset offset) const;
  Offset NextWord(Offset offset) const;
  Offset PreviousWord(Offset offset) const;

  // The position of `offset` on screen (its caret's left edge, the line's
  // top), in viewport pixels; and the offset a point is nearest to.
  QPoint PointOf(Offset offset) const;
  Offset OffsetAtPoint(const QPoint& point) const { return OffsetAt(point); }

  // How a control character is drawn in its column: a symbol of the
  // view's own, whatever the font holds.
  static void PaintControl(QPainter& painter, const QRectF& box, char32_t c, const QColor& ink);

  void SetMarks(std::vector<Mark> marks);
  const std::vector<Mark>& Marks() const { return marks_; }

  // What typed text (kText) and Delete or Backspace do before the view
  // edits as usual: none lets the view go on; true or false says the hook
  // took the key, and whether it was done or refused.
  enum class TypedKey { kText, kDelete, kBackspace };
  using TypingHook = std::function<std::optional<bool>(TypedKey key, const QString& text)>;
  void SetTypingHook(TypingHook hook) { typingHook_ = std::move(hook); }
  // For a hook: [begin, end) of the document becomes `bytes`, one step to
  // undo (joined to the one before with `overLast`), and the cursor goes to
  // (line, column) of the text edited.
  void ReplaceAsOneStep(Offset begin, Offset end, const std::string& bytes, LineNumber line, Column column,
                        bool overLast);

  // What an input method asks: the cursor's rectangle, the text around
  // it (a stretch of its line) and the cursor's and anchor's places in it.
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

  // Editing as the keys do it; text in the document's encoding.
  bool InsertText(const QString& text);
  void DeleteSelection();
  // Every deletion of the keys and menus goes through here.
  void DeleteRange(Offset begin, Offset end);
  void Cut();
  void Copy();
  void Paste();
  void SelectAll();
  void Undo();
  void Redo();
  // The document was changed or saved other than through the view (Replace
  // All, a save): the view shows it as it stands now.
  void DocumentChanged();

  // For screen readers (text_view_accessible.h): the box of the character
  // at `offset` on the viewport, as laid out (a column's width at a line's
  // end, for the caret); empty off screen.
  QRect CharacterRect(Offset offset) const;

 signals:
  void cursorMoved();
  void modificationChanged(bool modified);
  // An edit that was not made, and why (a character the encoding cannot
  // hold, a selection too large for the clipboard).
  void refused(const QString& why);
  // The background pass over the file has ended: encoding and line ends are
  // known for certain.
  void linesComplete();
  void overwriteChanged(bool overwrite);
  void zoomChanged(int steps);
  // A file was dropped on the view; the window opens it.
  void fileDropped(const QString& path);
  // The view's context menu is about to show, with Undo, Cut, Copy, Paste
  // and Select All in it; the window may add its own actions at the end.
  void contextMenuAboutToShow(QMenu* menu, Offset at);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool event(QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void SyncScrollBars();
  void SetTop(int64_t line);
  int64_t MaxTop() const;
  Offset OffsetAt(const QPoint& point) const;
  void Moved(Offset offset, bool keepAnchor, bool keepGoal = false);
  void Edited(Offset cursor);
  void Replace(Offset begin, Offset end, const std::string& bytes);
  void ReplaceNow(Offset begin, Offset end, const std::string& bytes);
  bool InsertNow(QString lines);
  void Poll();
  // The vertical scroll bar counts lines, or bigger steps past its int range.
  int64_t ScrollScale() const;
  // Does `then` once the lines are all known: now, when the wait runs it,
  // or not at all if the text shown changed meanwhile.
  void WhenLinesKnown(std::function<void()> then);
  // The laid-out visible stretch of `line`, made on demand and kept while
  // it is on screen.
  const LineLayout& LayoutOf(int64_t line) const;
  void DropLayouts() const;
  // Text typed (keys, an input method's commit): in overwrite mode it
  // replaces as many graphemes as it holds.
  void Type(const QString& text);
  void PublishSelection();
  void AutoScroll();
  // A drag with the button held: the cursor follows `point`, by characters,
  // or after a double or triple click by whole words or lines.
  void DragTo(const QPoint& point);
  std::pair<Offset, Offset> WordAt(Offset offset) const;
  std::pair<Offset, Offset> LineAt(Offset offset) const;
  QColor CaretColour() const;
  int CharWidth() const;

  TextDocument* document_ = nullptr;
  const TextSource* source_ = nullptr;
  Offset cursor_;
  Offset anchor_;
  int64_t goalColumn_ = -1;
  int64_t top_ = 0;
  int64_t left_ = 0;
  bool syncing_ = false;
  bool modified_ = false;
  bool caretShown_ = true;
  std::vector<Mark> marks_;
  QTimer* poll_ = nullptr;
  QTimer* blink_ = nullptr;
  LinesWait linesWait_;
  TypingHook typingHook_;
  std::function<void()> pending_;  // for when the lines are known, with no wait set
  uint64_t shown_ = 0;             // bumped whenever another text is shown
  uint64_t announced_ = 0;         // the document's last change told to screen readers
  CellFinder cellFinder_;
  bool overwrite_ = false;
  int zoom_ = 0;
  QFont baseFont_;  // the font the window set, before zoom
  bool zooming_ = false;
  QString preedit_;            // an input method's text not yet committed
  int preeditCursor_ = 0;
  QPoint pressedAt_;
  qint64 doubleClickedAt_ = -1;  // when, for a triple click
  QTimer* scroller_ = nullptr;   // drags past the edge
  QPoint dragAt_;
  bool dragging_ = false;
  enum class DragUnit { kCharacter, kWord, kLine };
  DragUnit dragUnit_ = DragUnit::kCharacter;
  std::pair<Offset, Offset> dragUnitRange_;  // the word or line first selected
  bool publishQueued_ = false;
  // The layouts of the lines on screen; keyed on what they depend on.
  mutable std::map<int64_t, std::unique_ptr<LineLayout>> layouts_;
  mutable uint64_t layoutsVersion_ = 0;
  mutable int64_t layoutsLeft_ = -1;
};

}  // namespace ov
