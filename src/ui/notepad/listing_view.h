// The Notepad's text view: lays out and paints only the lines on screen, so
// a file of any size shows at once. One column per character in a
// fixed-pitch font, no wrapping; a cursor and a selection kept as byte
// offsets in the document; marks (ranges with a colour) the window sets, such
// as the cell highlight.
#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QString>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

class QTimer;

namespace ov {

class TextDocument;

class ListingView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  struct Mark {
    int64_t begin = 0;  // byte offsets, [begin, end)
    int64_t end = 0;
    QColor background;
    QColor foreground;
  };

  explicit ListingView(QWidget* parent = nullptr);
  ~ListingView() override;

  // The document shown (not owned); call again after it was opened anew.
  void SetDocument(TextDocument* document);
  TextDocument* Document() const { return document_; }

  int64_t CursorOffset() const { return cursor_; }
  int64_t AnchorOffset() const { return anchor_; }
  // Moves the cursor to `offset` (put on a character's start); the selection
  // goes unless `keepAnchor`.
  void SetCursorOffset(int64_t offset, bool keepAnchor = false);
  void Select(int64_t anchor, int64_t cursor);
  bool HasSelection() const { return anchor_ != cursor_; }
  std::pair<int64_t, int64_t> Selection() const;
  int64_t CursorLine() const;
  int64_t CursorColumn() const;

  // Scrolls so that the cursor's line stands mid-screen / is on screen.
  void CenterCursor();
  void EnsureCursorVisible();
  int64_t TopLine() const { return top_; }
  int64_t LeftColumn() const { return left_; }
  int VisibleLines() const;
  int VisibleColumns() const;

  // How the view waits for the document's lines to be all known before a
  // jump to the end or an edit (the window shows progress and lets the user
  // stop: then false, and nothing is done). Blocks by default.
  void SetLinesWait(std::function<bool()> wait) { linesWait_ = std::move(wait); }

  // Room left of the text for a side widget (such as the byte numbers).
  void SetLeftMargin(int width) { setViewportMargins(width, 0, 0, 0); }
  int LineHeight() const;

  void SetMarks(std::vector<Mark> marks);
  const std::vector<Mark>& Marks() const { return marks_; }

  // Editing as the keys do it; text in the document's encoding.
  bool InsertText(const QString& text);
  void DeleteSelection();
  void Cut();
  void Copy();
  void Paste();
  void SelectAll();
  void Undo();
  void Redo();

 signals:
  void cursorMoved();
  void modificationChanged(bool modified);
  // An edit that was not made, and why (a character the encoding cannot
  // hold, a selection too large for the clipboard).
  void refused(const QString& why);
  // The background pass over the file has ended: encoding and line ends are
  // known for certain.
  void linesComplete();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  bool event(QEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void SyncScrollBars();
  void SetTop(int64_t line);
  int64_t MaxTop() const;
  int64_t OffsetAt(const QPoint& point) const;
  void Moved(int64_t offset, bool keepAnchor, bool keepGoal = false);
  void Edited(int64_t cursor);
  void Replace(int64_t begin, int64_t end, const std::string& bytes);
  void Poll();
  // The vertical scroll bar counts lines, or bigger steps past its int range.
  int64_t ScrollScale() const;
  bool LinesReady();

  TextDocument* document_ = nullptr;
  int64_t cursor_ = 0;
  int64_t anchor_ = 0;
  int64_t goalColumn_ = -1;
  int64_t top_ = 0;
  int64_t left_ = 0;
  bool syncing_ = false;
  bool modified_ = false;
  bool caretShown_ = true;
  std::vector<Mark> marks_;
  QTimer* poll_ = nullptr;
  QTimer* blink_ = nullptr;
  std::function<bool()> linesWait_;
};

}  // namespace ov
