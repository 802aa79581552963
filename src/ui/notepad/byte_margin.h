// The byte numbers beside a listing open in the Notepad: each segment's RAW
// row gets the file's number of the segment's first byte (a listing made with
// --skip counts from its header's "from byte K"), in decimal or hex. The
// numbers are the view's: the listing's text is not touched.
//
// Stands to the left of a QPlainTextEdit in a container that takes the
// editor's place, and follows its scrolling.
#pragma once

#include <QWidget>

class QPlainTextEdit;

class ByteMargin : public QWidget {
  Q_OBJECT

 public:
  // Puts `editor` in a container with the margin to its left; the container
  // is returned for the window to show where the editor was.
  static QWidget* Around(QPlainTextEdit* editor, ByteMargin*& margin);

  void SetHex(bool hex);
  bool Hex() const { return hex_; }
  // The number shown beside block `block`, or empty when it is no RAW row
  // of a whole segment; what paintEvent draws, for tests.
  QString NumberBeside(int block) const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  explicit ByteMargin(QPlainTextEdit* editor, QWidget* parent);
  void Refit();

  QPlainTextEdit* editor_;
  bool hex_ = false;
  int firstRaw_ = -1;
  int64_t firstByte_ = 1;
};
