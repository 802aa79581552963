/*
 * Two modal prompts for the Notepad: Find's question (text or bytes, with match case) and a prompt
 * for one whole number within bounds. Each builds a QDialog on the stack with the shared OK/Cancel
 * row, then loops. It runs the dialog, checks the answer, and on a refusal shows an information
 * box and selects the field again. This repeats until the answer is valid or the user cancels. The
 * caller's references are written only on a valid answer, so Cancel leaves them as they were.
 */
#include "ui/notepad/notepad_prompts.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <limits>

#include "listing/byte_search.h"
#include "platform/strtoint.h"

namespace ov {

namespace {

// OK and Cancel, each with its accessible name; OK is the default.
QDialogButtonBox* Buttons(QDialog& box, const QString& okText) {
  // The buttons are parented to the box, which deletes them. Wiring accepted and rejected makes
  // exec() return Accepted only through OK.
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &box);
  buttons->button(QDialogButtonBox::Ok)->setText(okText);
  // The accessible name drops the mnemonic marker, so "&Find Next" is read out as "Find Next".
  buttons->button(QDialogButtonBox::Ok)->setAccessibleName(QString(okText).remove(QLatin1Char('&')));
  buttons->button(QDialogButtonBox::Cancel)->setAccessibleName(QStringLiteral("Cancel"));
  QObject::connect(buttons, &QDialogButtonBox::accepted, &box, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &box, &QDialog::reject);
  return buttons;
}

// Why `typed` is no number from 1 to `highest`, in words that say what is
// wanted; empty when it is one.
QString NumberRefusal(const CountText& typed, int64_t lowest, int64_t highest) {
  // A `highest` of INT64_MAX means there is no upper bound. The wording then changes: with lowest
  // 1 it reads "of 1 or more" instead of "from 1 to N".
  const bool bounded = highest != std::numeric_limits<int64_t>::max();
  const QString range = bounded ? QStringLiteral("from %1 to %2").arg(lowest).arg(highest)
                                : QStringLiteral("of %1 or more").arg(lowest);
  switch (typed.reading) {
    case CountText::Reading::NotANumber:
      return QStringLiteral("Give a whole number %1: decimal (300), hex ($12C, 0x12C or x12C), "
                            "with k, M or G for units of 1024, 1024\u00b2 or 1024\u00b3 (4k).")
          .arg(range);
    case CountText::Reading::Negative:
      return QStringLiteral("The numbers start at %1: give one %2.").arg(lowest).arg(range);
    case CountText::Reading::TooLarge:
      // Without a bound, the only limit is the type's own, named in decimal and upper-case hex:
      // "9223372036854775807 ($7FFFFFFFFFFFFFFF)".
      return bounded ? QStringLiteral("That number is too large: give one %1.").arg(range)
                     : QStringLiteral("That number is too large: the largest is %1 ($%2).")
                           .arg(highest)
                           .arg(QString::number(highest, 16).toUpper());
    case CountText::Reading::Count:
      // A count inside [lowest, highest] breaks out of the switch and gets the empty string,
      // meaning accepted.
      if (typed.count < lowest) return QStringLiteral("The numbers start at %1: give one %2.").arg(lowest).arg(range);
      if (typed.count > highest) {
        return QStringLiteral("%1 is more than %2: give a number %3.").arg(typed.count).arg(highest).arg(range);
      }
      break;
  }
  return QString();
}

}  // namespace

bool AskFind(QWidget* owner, QString& text, bool& matchCase, bool& bytes) {
  QDialog box(owner);
  box.setWindowTitle(QStringLiteral("Find"));
  auto* layout = new QVBoxLayout(&box);
  auto* label = new QLabel(QStringLiteral("Fi&nd what:"), &box);
  auto* field = new QLineEdit(text, &box);
  field->setAccessibleName(QStringLiteral("Find what"));
  field->selectAll();
  label->setBuddy(field);
  auto* asText = new QRadioButton(QStringLiteral("&Text in the listing"), &box);
  asText->setAccessibleName(QStringLiteral("Text in the listing"));
  auto* asBytes = new QRadioButton(QStringLiteral("&Bytes: hex (0D 0A, $0D0A) or characters"), &box);
  asBytes->setAccessibleName(QStringLiteral("Bytes, as hex or characters"));
  (bytes ? asBytes : asText)->setChecked(true);
  auto* caseBox = new QCheckBox(QStringLiteral("Match &case"), &box);
  caseBox->setAccessibleName(QStringLiteral("Match case"));
  caseBox->setChecked(matchCase);
  // This sets the starting state for byte mode; the toggled connection below keeps the box in step
  // afterwards.
  caseBox->setEnabled(!bytes);
  // Bytes are bytes: case has no say.
  QObject::connect(asText, &QRadioButton::toggled, caseBox, &QWidget::setEnabled);
  layout->addWidget(label);
  layout->addWidget(field);
  layout->addWidget(asText);
  layout->addWidget(asBytes);
  layout->addWidget(caseBox);
  layout->addWidget(Buttons(box, QStringLiteral("&Find Next")));
  for (;;) {
    // An empty field is treated like Cancel: false, with the caller's values untouched.
    if (box.exec() != QDialog::Accepted || field->text().isEmpty()) return false;
    std::string why;
    // Text mode takes any non-empty text. Byte mode needs the pattern to parse, otherwise its
    // reason is shown and the dialog opens again with the input kept.
    if (asText->isChecked() || ParseBytePattern(field->text().toStdString(), why)) break;
    QMessageBox::information(&box, QStringLiteral("Find"), QString::fromStdString(why));
    field->selectAll();
  }
  text = field->text();
  matchCase = caseBox->isChecked();
  bytes = asBytes->isChecked();
  return true;
}

bool AskNumber(QWidget* owner, const QString& title, const QString& label, int64_t highest, int64_t& value,
               int64_t lowest) {
  QDialog box(owner);
  box.setWindowTitle(title);
  auto* layout = new QVBoxLayout(&box);
  auto* caption = new QLabel(label, &box);
  auto* field = new QLineEdit(QString::number(value), &box);
  // The accessible name comes from the label without '&' and ':', so "&Line:" becomes "Line".
  field->setAccessibleName(QString(label).remove(QLatin1Char('&')).remove(QLatin1Char(':')));
  field->selectAll();
  caption->setBuddy(field);
  layout->addWidget(caption);
  layout->addWidget(field);
  layout->addWidget(Buttons(box, QStringLiteral("Go &To")));
  for (;;) {
    if (box.exec() != QDialog::Accepted) return false;
    // Surrounding spaces are trimmed before reading, so " 4k " reads like "4k".
    const CountText typed = ReadCount(field->text().trimmed().toStdString());
    const QString why = NumberRefusal(typed, lowest, highest);
    // `value` is set only here; a cancelled prompt keeps the number it was opened with.
    if (why.isEmpty()) {
      value = typed.count;
      return true;
    }
    QMessageBox::information(&box, title, why);
    field->selectAll();
  }
}

}  // namespace ov
