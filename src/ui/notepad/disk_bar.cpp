/*
 * Shows a bar whose buttons pass their clicks on as the ReloadChosen and KeepChosen signals. Each
 * Show call fills the label from a message stored as a property of the frame under the given name,
 * puts the file's name in through QString::arg, hides Reload unless the file only changed, and
 * makes the bar visible.
 */
#include "ui/notepad/disk_bar.h"

#include "ui_disk_bar.h"

namespace ov {

DiskBar::DiskBar(QWidget* parent) : QFrame(parent), ui_(std::make_unique<Ui::DiskBar>()) {
  ui_->setupUi(this);
  connect(ui_->cmdReload, &QPushButton::clicked, this, &DiskBar::ReloadChosen);
  connect(ui_->cmdKeep, &QPushButton::clicked, this, &DiskBar::KeepChosen);
}

DiskBar::~DiskBar() = default;

void DiskBar::ShowChanged(const QString& name) { ShowText("changedText", name, true); }

void DiskBar::ShowMoved(const QString& name) { ShowText("movedText", name, false); }

void DiskBar::ShowDeleted(const QString& name) { ShowText("deletedText", name, false); }

QString DiskBar::Text() const { return ui_->lblDiskChange->text(); }

void DiskBar::ShowText(const char* textProperty, const QString& name, bool canReload) {
  const QString text = property(textProperty).toString().arg(name);
  ui_->lblDiskChange->setText(text);
  // A screen reader hears the bar by what it says.
  setAccessibleName(text);
  ui_->cmdReload->setVisible(canReload);
  show();
}

}  // namespace ov
