// The Notepad's values panel: what the listed bytes from the cursor's byte on
// read as (listing/byte_values), and the selection's first and last byte
// numbers and length. Each value cell's accessible text carries its name and
// value, so a screen reader reads "uint32 big-endian: 640".
#pragma once

#include <QDockWidget>

#include <cstdint>
#include <memory>
#include <vector>

namespace Ui {
class ValuesPanel;
}

class ValuesPanel : public QDockWidget {
  Q_OBJECT

 public:
  explicit ValuesPanel(QWidget* parent = nullptr);
  ~ValuesPanel() override;

  // The byte `byteNumber` (the file's number) and the listed bytes from it
  // on (at most 8 are read); byteNumber 0: the cursor is on no cell.
  void ShowBytes(int64_t byteNumber, const std::vector<uint8_t>& bytes);
  // The selected cells' first and last byte numbers; first 0: no selection.
  void ShowSelection(int64_t first, int64_t last);
  // Shows byte numbers (given from 1 all the same) as offsets from 0; the
  // next ShowBytes and ShowSelection show them so.
  void SetFromZero(bool fromZero) { fromZero_ = fromZero; }
  // The value shown for `name` (a row's name, as "int8"); for tests.
  QString Value(const QString& name) const;

 private:
  void Set(const QString& name, const QString& text);

  std::unique_ptr<Ui::ValuesPanel> ui_;
  bool fromZero_ = false;
};
