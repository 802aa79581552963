/*
 * Wires the Replace box's buttons to its signals, which the window answers. Find Next, Replace and
 * Replace All stay disabled while Find what is empty. Set and the getters carry the fields between
 * the box and the window.
 */
#include "ui/notepad/replace_dialog.h"

#include <QPushButton>

#include "ui_replace_dialog.h"

namespace ov {

ReplaceDialog::ReplaceDialog(QWidget* parent) : QDialog(parent), ui_(std::make_unique<Ui::ReplaceDialog>()) {
  ui_->setupUi(this);
  connect(ui_->cmdFindNext, &QPushButton::clicked, this, &ReplaceDialog::findNext);
  connect(ui_->cmdReplace, &QPushButton::clicked, this, &ReplaceDialog::replace);
  connect(ui_->cmdReplaceAll, &QPushButton::clicked, this, &ReplaceDialog::replaceAll);
  connect(ui_->cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
  // Nothing to find: nothing to do.
  const auto enable = [this] {
    const bool any = !ui_->txtFindWhat->text().isEmpty();
    ui_->cmdFindNext->setEnabled(any);
    ui_->cmdReplace->setEnabled(any);
    ui_->cmdReplaceAll->setEnabled(any);
  };
  connect(ui_->txtFindWhat, &QLineEdit::textChanged, this, enable);
  // Run once for the field as setupUi left it, since textChanged fires only on later changes.
  enable();
}

ReplaceDialog::~ReplaceDialog() = default;

QString ReplaceDialog::FindWhat() const { return ui_->txtFindWhat->text(); }

QString ReplaceDialog::ReplaceWith() const { return ui_->txtReplaceWith->text(); }

bool ReplaceDialog::MatchCase() const { return ui_->chkMatchCase->isChecked(); }

void ReplaceDialog::Set(const QString& findWhat, bool matchCase) {
  ui_->txtFindWhat->setText(findWhat);
  // Selected, so what the user types replaces the proposed text.
  ui_->txtFindWhat->selectAll();
  ui_->chkMatchCase->setChecked(matchCase);
}

QString ReplaceDialog::ReplacedText(long long count) const {
  // Both messages are dynamic properties with one %1: the text looked for when nothing was
  // replaced, else the count.
  if (count == 0) return property("noneText").toString().arg(FindWhat());
  return property("replacedText").toString().arg(count);
}

}  // namespace ov
