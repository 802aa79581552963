/*
 * Shows, in a table dock, what the bytes at the cursor read as, along with the selection's byte
 * numbers. Each value is written into the row whose vertical header text equals its name. Byte
 * numbers arrive counted from 1, and fromZero_ subtracts one for display. A zero first number
 * means there is nothing to show, and kNoValue fills those cells.
 */
#include "ui/notepad/values_panel.h"

#include <QTableWidgetItem>

#include "listing/byte_values.h"
#include "ui_values_panel.h"

ValuesPanel::ValuesPanel(QWidget* parent) : QDockWidget(parent), ui_(std::make_unique<Ui::ValuesPanel>()) {
  ui_->setupUi(this);
  QTableWidget* table = ui_->tblValues;
  // Set and Value use column 0's item of every row without checking it, so each row gets one here.
  for (int row = 0; row < table->rowCount(); ++row) table->setItem(row, 0, new QTableWidgetItem);
  // Both groups start showing kNoValue.
  ShowBytes(0, {});
  ShowSelection(0, 0);
}

ValuesPanel::~ValuesPanel() = default;

// A name that matches no row's header is ignored. The accessible text joins the name and value, as
// in "int8: 5".
void ValuesPanel::Set(const QString& name, const QString& text) {
  QTableWidget* table = ui_->tblValues;
  for (int row = 0; row < table->rowCount(); ++row) {
    if (table->verticalHeaderItem(row)->text() != name) continue;
    QTableWidgetItem* item = table->item(row, 0);
    item->setText(text);
    item->setData(Qt::AccessibleTextRole, name + QStringLiteral(": ") + text);
    return;
  }
}

QString ValuesPanel::Value(const QString& name) const {
  const QTableWidget* table = ui_->tblValues;
  for (int row = 0; row < table->rowCount(); ++row) {
    if (table->verticalHeaderItem(row)->text() == name) return table->item(row, 0)->text();
  }
  return {};
}

void ValuesPanel::ShowBytes(int64_t byteNumber, const std::vector<uint8_t>& bytes) {
  const QString none = QString::fromUtf8(ov::kNoValue);
  // Example: byteNumber 17 shown from zero gives 16, displayed as "16 (hex 10)".
  const int64_t shown = byteNumber - (fromZero_ ? 1 : 0);
  Set(QStringLiteral("Byte number"),
      byteNumber > 0 ? QStringLiteral("%1 (hex %2)").arg(shown).arg(QString::number(shown, 16).toUpper()) : none);
  // At most 8 bytes are passed on, and none when there is no byte.
  const int available = byteNumber > 0 ? static_cast<int>(std::min<std::size_t>(bytes.size(), 8)) : 0;
  for (const ov::ByteValue& value : ov::ByteValuesAt(bytes.data(), available)) {
    Set(QString::fromStdString(value.name), QString::fromStdString(value.text));
  }
}

void ValuesPanel::ShowSelection(int64_t first, int64_t last) {
  const QString none = QString::fromUtf8(ov::kNoValue);
  const int64_t from = fromZero_ ? 1 : 0;
  Set(QStringLiteral("Selection first byte"), first > 0 ? QString::number(first - from) : none);
  Set(QStringLiteral("Selection last byte"), first > 0 ? QString::number(last - from) : none);
  // The length counts both ends and does not depend on fromZero_: first 5 and last 8 give 4.
  Set(QStringLiteral("Selection length"), first > 0 ? QString::number(last - first + 1) : none);
}
