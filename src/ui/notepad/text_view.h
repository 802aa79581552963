// The Notepad's text view: lays out and paints only the lines on screen, so
// a text of any size shows at once. One column per character in a
// fixed-pitch font, no wrapping; a cursor and a selection kept as byte
// offsets in the text; marks (ranges with a colour) the window sets, such as
// the cell highlight. It reads any TextSource; a TextDocument it also edits.
#pragma once

#include <QAbstractScrollArea>
#include <QColor>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "document/positions.h"

class QTimer;

namespace ov {

class TextDocument;
class TextSource;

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
};

}  // namespace ov
