// The desktop's automatic access keys for menus.
#pragma once

#include <QStringList>
#include <QWidget>

namespace ov {

// The desktop's automatic access keys for one menu level: every caption
// without an access key of its own gets an "&" before its first letter or
// digit that is not already the access key of another caption of the list.
// Captions that have one, separators and empty captions stay as they are.
QStringList AutoHotkeys(const QStringList& captions);

// Applies AutoHotkeys to the menu bar's titles and, recursively, to every
// menu under it. `root` is a QMenuBar or a QMenu.
void ApplyAutoHotkeys(QWidget* root);

}  // namespace ov
