// The first start's "Locate Editor..." dialog, shown as the window shows it,
// under whatever fonts fontconfig offers (minimal_fonts.sh gives it only the
// package's own): its text must be in a proportional font, and the Size,
// Type and Date Modified columns and their headings must not be cut, nor
// pushed out of sight past the list's edge; names are cut only when the
// list has no room left for them. Qt keeps the columns' widths from one
// dialog to the next (QtProject.conf): file_dialogs_twice.sh runs this twice.
//   octaview-fonts-dialog FOLDER [PICTURE.png]
#include <QApplication>
#include <QFileDialog>
#include <QFontInfo>
#include <QHeaderView>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <cstdio>

#include "ui/common/app_values.h"
#include "ui/common/dialogs.h"
#include "ui/common/open_dialog.h"

int main(int argc, char* argv[]) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FOLDER [PICTURE.png]\n", argv[0]);
    return 2;
  }
  int failures = 0;
  bool inspected = false;
  int listedFor = 0;
  const auto fail = [&failures](const QString& text) {
    std::printf("FAIL: %s\n", qPrintable(text));
    ++failures;
  };

  // Looked at once the folder's files are listed, then closed.
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    auto* view = dialog ? dialog->findChild<QTreeView*>(QStringLiteral("treeView")) : nullptr;
    if (view == nullptr || view->model()->rowCount(view->rootIndex()) < 3) return;
    // The folder is read: once the dialog has had its moment to fit it, look.
    if (++listedFor < 10) return;
    poll.stop();
    inspected = true;
    const QFontInfo font(view->font());
    std::printf("the dialog's font: %s, %d px%s\n", qPrintable(font.family()), font.pixelSize(),
                font.fixedPitch() ? ", fixed pitch" : "");
    if (font.fixedPitch()) fail(QStringLiteral("the dialog shows in a fixed-pitch font, %1").arg(font.family()));
    QHeaderView* header = view->header();
    for (int column = 1; column < header->count(); ++column) {
      if (header->isSectionHidden(column)) continue;
      const QString title = view->model()->headerData(column, Qt::Horizontal).toString();
      const int width = header->sectionSize(column);
      const int needed =
          std::max(static_cast<QAbstractItemView*>(view)->sizeHintForColumn(column), header->sectionSizeHint(column));
      std::printf("column %s: %d px wide, its widest text needs %d px\n", qPrintable(title), width, needed);
      if (needed > width) fail(QStringLiteral("the %1 column is cut: %2 px for %3 px of text").arg(title).arg(width).arg(needed));
    }
    // Names are cut only when the list has no room left for them: never
    // while another column is wider than its text needs, or space stays
    // empty past the last one. (A few pixels of rounding aside.)
    int room = std::max(view->viewport()->width() - header->length(), 0);
    for (int column = 1; column < header->count(); ++column) {
      if (header->isSectionHidden(column)) continue;
      const int needed =
          std::max(static_cast<QAbstractItemView*>(view)->sizeHintForColumn(column), header->sectionSizeHint(column));
      room += std::max(header->sectionSize(column) - needed, 0);
    }
    const int nameWidth = header->sectionSize(0);
    const int nameNeeded = static_cast<QAbstractItemView*>(view)->sizeHintForColumn(0);
    std::printf("column Name: %d px wide, its widest text needs %d px; %d px to spare in the other columns\n", nameWidth,
                nameNeeded, room);
    if (nameNeeded > nameWidth && room > 16)
      fail(QStringLiteral("names are cut (%1 px for %2 px) while %3 px are to spare").arg(nameWidth).arg(nameNeeded).arg(room));
    if (header->length() > view->viewport()->width())
      fail(QStringLiteral("the columns run %1 px past the list's right edge")
               .arg(header->length() - view->viewport()->width()));
    if (argc > 2 && !dialog->grab().save(QString::fromLocal8Bit(argv[2]), "PNG"))
      fail(QStringLiteral("cannot write %1").arg(QString::fromLocal8Bit(argv[2])));
    dialog->reject();
  });
  poll.start(50);
  QTimer::singleShot(20000, &app, [&] { QApplication::exit(1); });
  QTimer::singleShot(0, [&] {
    ov::QtDialogs dialogs;
    ov::TOpenDialog dlgOpen(dialogs);
    dlgOpen.SetTitle("Locate Editor for displaying results...");
    dlgOpen.SetInitialDir(argv[1]);
    dlgOpen.SetFileName("NotePad.EXE");
    dlgOpen.Execute();
    QApplication::exit(0);
  });
  if (app.exec() != 0 || !inspected) {
    std::printf("FAIL: the dialog did not list %s in time\n", argv[1]);
    return 1;
  }
  return failures == 0 ? 0 : 1;
}
