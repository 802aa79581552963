// The byte numbers beside a listing open in the Notepad: each segment's RAW
// row gets the file's number of the segment's first byte (a listing made with
// --skip counts from its header's "from byte K"), in decimal or hex. The
// numbers are the view's: the listing's text is not touched.
//
// Stands in the view's left viewport margin and repaints with the viewport.
#pragma once

#include <QWidget>

#include <cstdint>

#include "ui/notepad/place_cache.h"

namespace ov {
class TextView;
}

class ByteMargin : public QWidget {
  Q_OBJECT

 public:
  explicit ByteMargin(ov::TextView* view);

  void SetHex(bool hex);
  bool Hex() const { return hex_; }
  // Offsets from 0 (the first byte is 0) instead of numbers from 1.
  void SetFromZero(bool fromZero);
  // The number shown beside line `line` (from 0), or empty when it is no RAW
  // row of a segment; what paintEvent draws, for tests.
  QString NumberBeside(int64_t line) const;
  // Fits the width to the document's lines and the number form.
  void Refit();
  QSize sizeHint() const override;
  const ov::PlaceCache& Places() const { return places_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  ov::TextView* view_;
  bool hex_ = false;
  bool fromZero_ = false;
  // Asked for every line painted: found once per version of the text.
  mutable ov::PlaceCache places_;
};
