/*
 * Gives screen readers an editable-text view of a TextView through Qt's accessibility interfaces.
 * Positions are counted in characters, while the view and TextSource work in byte offsets. Each
 * query converts between the two with CharsBefore and OffsetOfChar, clamps offsets into [0,
 * count], and returns text through TextOf, which caps it at kMostText characters. Word, sentence,
 * line and paragraph units come from At. Edits go through the view's Select, DeleteSelection and
 * InsertText. AnnounceCursor and AnnounceChange raise the matching Qt events, and
 * InstallTextViewAccessible registers the factory that creates the interface for each view.
 */
#include "ui/notepad/text_view_accessible.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "document/text_document.h"
#include "document/text_source.h"
#include "ui/notepad/text_view.h"

namespace ov {

namespace {

// Qt's text interface counts in int, so wider counts are pinned into range: a negative value gives
// 0, and 3,000,000,000 gives INT_MAX.
int ToInt(int64_t n) { return static_cast<int>(std::clamp<int64_t>(n, 0, INT_MAX)); }

// Code points above U+FFFF become surrogate pairs, so the QString can be longer than `chars`.
QString FromChars(const std::u32string& chars) {
  return QString::fromUcs4(chars.data(), static_cast<qsizetype>(chars.size()));
}

// Characters [a, b) of `source`, at most kMostText of them.
QString TextOf(const TextSource& source, int64_t a, int64_t b) {
  // An empty or reversed range returns an empty string without touching the source.
  if (b <= a) return QString();
  // Capping the count bounds the work and the result whatever range the caller asks for: [0,
  // 5,000,000) yields only the first kMostText characters.
  const auto count = static_cast<std::size_t>(std::min<int64_t>(b - a, kMostText));
  return FromChars(source.Characters(source.OffsetOfChar(a), source.End(), count));
}

// Answers Qt's text queries in character offsets by converting them to the view's byte offsets,
// and carries out edits by selecting a range and then deleting it or inserting text.
class TextViewAccessible : public QAccessibleWidget,
                           public QAccessibleTextInterface,
                           public QAccessibleEditableTextInterface {
 public:
  explicit TextViewAccessible(TextView* view) : QAccessibleWidget(view, QAccessible::EditableText) {}

  // The editable interface is offered only while the view has a document, which matches the
  // editable and readOnly flags that state() reports.
  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
    if (type == QAccessible::EditableTextInterface && View()->Document()) {
      return static_cast<QAccessibleEditableTextInterface*>(this);
    }
    return QAccessibleWidget::interface_cast(type);
  }
  QAccessible::State state() const override {
    QAccessible::State s = QAccessibleWidget::state();
    s.editable = View()->Document() != nullptr;
    s.readOnly = !s.editable;
    s.multiLine = true;
    s.focusable = true;
    return s;
  }

  // --- The text ---
  int characterCount() const override { return ToInt(Count()); }
  // A negative end means "to the end", and the end is clamped to at least the start. With 10
  // characters, text(4, -1) gives [4, 10) and text(4, 2) gives an empty string.
  QString text(int startOffset, int endOffset) const override {
    const TextSource* t = Source();
    if (!t) return QString();
    const int64_t count = Count();
    const int64_t a = std::clamp<int64_t>(startOffset, 0, count);
    const int64_t b = endOffset < 0 ? count : std::clamp<int64_t>(endOffset, a, count);
    return TextOf(*t, a, b);
  }
  QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                       int* endOffset) const override {
    // Where turns -2 into the cursor's character offset before the unit is looked up.
    const Unit unit = At(Where(offset), type);
    return Give(unit, startOffset, endOffset);
  }
  QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                           int* endOffset) const override {
    // The previous unit is the one holding the character just before this unit's start. When the
    // unit starts at 0, an empty unit at 0 is returned.
    const Unit here = At(Where(offset), type);
    if (here.begin <= 0) return Give(Unit{0, 0}, startOffset, endOffset);
    return Give(At(here.begin - 1, type), startOffset, endOffset);
  }
  QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                          int* endOffset) const override {
    // Past the last unit, an empty unit at the end is returned.
    const Unit here = At(Where(offset), type);
    const int64_t count = Count();
    if (here.end >= count) return Give(Unit{count, count}, startOffset, endOffset);
    // Taking the max keeps the step moving forward even if a unit ends where it begins.
    return Give(At(std::max(here.end, here.begin + 1), type), startOffset, endOffset);
  }

  // --- Selection and cursor ---
  int selectionCount() const override { return View()->HasSelection() ? 1 : 0; }
  // Both outputs are zeroed first, so every early return leaves defined values.
  void selection(int index, int* startOffset, int* endOffset) const override {
    *startOffset = *endOffset = 0;
    const TextSource* t = Source();
    if (index != 0 || !t || !View()->HasSelection()) return;
    // The view reports byte offsets, and both are converted to characters.
    const auto [begin, end] = View()->Selection();
    *startOffset = ToInt(t->CharsBefore(begin));
    *endOffset = ToInt(t->CharsBefore(end));
  }
  // Only one selection exists, so adding a selection replaces it.
  void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
  void removeSelection(int index) override {
    // Setting the cursor to where it already is serves as the way to remove selection 0.
    if (index == 0) View()->SetCursorOffset(View()->CursorOffset());
  }
  void setSelection(int index, int startOffset, int endOffset) override {
    const TextSource* t = Source();
    if (index != 0 || !t) return;
    // Character offsets are turned into byte offsets before the view selects.
    View()->Select(t->OffsetOfChar(startOffset), t->OffsetOfChar(endOffset));
  }
  int cursorPosition() const override {
    const TextSource* t = Source();
    return t ? ToInt(t->CharsBefore(View()->CursorOffset())) : 0;
  }
  void setCursorPosition(int position) override {
    if (const TextSource* t = Source()) View()->SetCursorOffset(t->OffsetOfChar(position));
  }

  // --- Where characters stand (screen coordinates) ---
  QRect characterRect(int offset) const override {
    const TextSource* t = Source();
    if (!t) return QRect();
    // The view gives the box in viewport coordinates, and an empty box gives an empty rectangle.
    const QRect box = View()->CharacterRect(t->OffsetOfChar(offset));
    if (box.isEmpty()) return QRect();
    // Qt expects screen coordinates, so only the corner is mapped and the size is kept.
    return QRect(View()->viewport()->mapToGlobal(box.topLeft()), box.size());
  }
  int offsetAtPoint(const QPoint& point) const override {
    const TextSource* t = Source();
    if (!t) return -1;
    const QPoint at = View()->viewport()->mapFromGlobal(point);
    // A point outside the visible viewport maps to no character (-1).
    if (!View()->viewport()->rect().contains(at)) return -1;
    return ToInt(t->CharsBefore(View()->OffsetAtPoint(at)));
  }
  // The end index is ignored. Scrolling is done by moving the cursor to the start and making it
  // visible, so the caret moves as well.
  void scrollToSubstring(int startIndex, int) override {
    if (const TextSource* t = Source()) {
      View()->SetCursorOffset(t->OffsetOfChar(startIndex));
      View()->EnsureCursorVisible();
    }
  }
  // No attributes are reported, and the range is empty at the offset.
  QString attributes(int offset, int* startOffset, int* endOffset) const override {
    *startOffset = *endOffset = offset;
    return QString();
  }

  // --- Editing ---
  void deleteText(int startOffset, int endOffset) override { replaceText(startOffset, endOffset, QString()); }
  void insertText(int offset, const QString& text) override { replaceText(offset, offset, text); }
  // Without a document, nothing is changed. Otherwise the range is selected, then deleted when the
  // text is empty, or else handed to InsertText with the range selected.
  void replaceText(int startOffset, int endOffset, const QString& text) override {
    const TextSource* t = Source();
    if (!t || !View()->Document()) return;
    View()->Select(t->OffsetOfChar(startOffset), t->OffsetOfChar(endOffset));
    if (text.isEmpty()) {
      View()->DeleteSelection();
    } else {
      View()->InsertText(text);
    }
  }

 private:
  // A half-open character range [begin, end).
  struct Unit {
    int64_t begin;
    int64_t end;
  };

  TextView* View() const { return static_cast<TextView*>(widget()); }
  const TextSource* Source() const { return View()->Source(); }
  // The character count is the number of characters before the end; it is 0 with no source.
  int64_t Count() const {
    const TextSource* t = Source();
    return t ? t->CharsBefore(t->End()) : 0;
  }
  // -2 stands for the cursor; the offset within [0, count].
  int64_t Where(int offset) const {
    if (offset == -2) return cursorPosition();
    // Offsets past the end stop at the count: 15 in a 10-character text gives 10.
    return std::clamp<int64_t>(offset, 0, Count());
  }
  // Writes the unit's bounds to the outputs and returns its text, empty when there is no source.
  QString Give(Unit unit, int* startOffset, int* endOffset) const {
    *startOffset = ToInt(unit.begin);
    *endOffset = ToInt(unit.end);
    const TextSource* t = Source();
    return t ? TextOf(*t, unit.begin, unit.end) : QString();
  }

  // The unit of `type` that holds character k; at the end of the text, the
  // last one (a character: none).
  Unit At(int64_t k, QAccessible::TextBoundaryType type) const {
    // An empty text gives the empty unit for every boundary type.
    const TextSource* t = Source();
    const int64_t count = Count();
    if (!t || count == 0) return Unit{0, 0};
    if (type == QAccessible::CharBoundary) return k >= count ? Unit{count, count} : Unit{k, k + 1};
    if (type == QAccessible::NoBoundary) return Unit{0, count};
    // Past the end, k is pulled back to the last character, so the last unit is returned.
    k = std::min(k, count - 1);
    // The line that holds it, its end included.
    const Offset byte = t->OffsetOfChar(k);
    const LineNumber line = t->LineOf(byte);
    const int64_t lineBegin = t->CharsBefore(t->LineStart(line));
    // A line ends where the next line starts, so its line break belongs to it; the last line ends
    // at count.
    const int64_t lineEnd =
        line.Get() + 1 < t->LineCount() ? t->CharsBefore(t->LineStart(line + 1)) : count;
    if (type == QAccessible::LineBoundary || type == QAccessible::ParagraphBoundary) return Unit{lineBegin, lineEnd};
    // Words and sentences within the line, kAround characters either side.
    const int64_t from = std::max(lineBegin, k - kAround);
    const int64_t to = std::min(lineEnd, k + kAround + 1);
    const std::u32string chars = t->Characters(t->OffsetOfChar(from), t->End(), static_cast<std::size_t>(to - from));
    QString text;
    std::vector<qsizetype> unitOf;  // UTF-16 index of each character, then the end
    // Each code point is appended separately so its UTF-16 start is known. For "a😀b", unitOf is 0,
    // 1, 3 and then 4.
    for (char32_t c : chars) {
      unitOf.push_back(text.size());
      text += FromChars(std::u32string(1, c));
    }
    unitOf.push_back(text.size());
    QTextBoundaryFinder finder(type == QAccessible::WordBoundary ? QTextBoundaryFinder::Word
                                                                 : QTextBoundaryFinder::Sentence,
                               text);
    const auto at = static_cast<std::size_t>(k - from);
    // Clamping keeps the index inside unitOf when k falls past the window.
    finder.setPosition(unitOf[std::min(at, unitOf.size() - 1)]);
    // Off a boundary, the finder steps back to the previous one; -1, meaning none, becomes 0.
    qsizetype begin = finder.isAtBoundary() ? finder.position() : finder.toPreviousBoundary();
    if (begin < 0) begin = 0;
    finder.setPosition(begin);
    qsizetype end = finder.toNextBoundary();
    // With no later boundary, the unit runs to the end of the window.
    if (end < 0 || end <= begin) end = text.size();
    // Maps a UTF-16 index back to a character offset, with the first character at or after it
    // counting; this is how surrogate pairs are folded back into one character.
    const auto charOf = [&](qsizetype unit) {
      return from + (std::lower_bound(unitOf.begin(), unitOf.end(), unit) - unitOf.begin());
    };
    // The unit always covers at least one character.
    return Unit{charOf(begin), std::max(charOf(end), charOf(begin) + 1)};
  }
};

// Other class names return nullptr, so other factories or Qt's defaults handle them.
QAccessibleInterface* AccessibleFor(const QString& className, QObject* object) {
  if (className == QLatin1String("ov::TextView") && object && object->isWidgetType()) {
    return new TextViewAccessible(static_cast<TextView*>(object));
  }
  return nullptr;
}

}  // namespace

void InstallTextViewAccessible() {
  // The static's initializer runs only on the first call, so repeated calls install the factory
  // once.
  static const bool installed = [] {
    QAccessible::installFactory(AccessibleFor);
    return true;
  }();
  (void)installed;
}

void AnnounceCursor(TextView* view) {
  const TextSource* t = view->Source();
  if (!t) return;
  // The cursor is reported as a character offset, like every other position here.
  QAccessibleTextCursorEvent moved(view, ToInt(t->CharsBefore(view->CursorOffset())));
  QAccessible::updateAccessibility(&moved);
}

void AnnounceChange(TextView* view, uint64_t& announced) {
  const TextDocument* document = view->Document();
  if (!document) return;
  const TextDocument::Change& change = document->LastChange();
  // A change that was already announced, or one without a snapshot from before it, raises nothing.
  if (change.serial == announced || !change.before) return;
  announced = change.serial;
  const TextSnapshot& before = *change.before;
  // The offset is counted in the before-snapshot. The removed text is read from there too, since
  // the document no longer holds it.
  const int64_t at = before.CharsBefore(change.at);
  if (change.removed > 0) {
    const int64_t end = before.CharsBefore(change.at + change.removed);
    QAccessibleTextRemoveEvent removed(view, ToInt(at), TextOf(before, at, end));
    QAccessible::updateAccessibility(&removed);
  }
  if (change.inserted > 0) {
    // The inserted text is read from the current document, starting at the same character offset
    // `at`.
    const int64_t end = document->CharsBefore(change.at + change.inserted);
    QAccessibleTextInsertEvent inserted(view, ToInt(at), TextOf(*document, at, end));
    QAccessible::updateAccessibility(&inserted);
  }
}

}  // namespace ov
