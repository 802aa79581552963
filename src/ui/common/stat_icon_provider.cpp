/*
 * Gives the file dialog its icons and its type texts. Icons are the application style's standard
 * ones, chosen by what QFileInfo reports, and are built once in the constructor. The type column
 * comes from the path's stat mode, so a file that is not regular is named by its kind and a
 * regular one by its suffix. One provider is shared through DialogIconProvider.
 */
#include "ui/common/stat_icon_provider.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QStyle>

#include <sys/stat.h>

#include "platform/file_kind.h"

namespace ov {

namespace {
// Status of the path itself (through links), never its contents.
bool StatOf(const QFileInfo& info, struct stat* st) {
  return ::stat(QFile::encodeName(info.absoluteFilePath()).constData(), st) == 0;
}
}  // namespace

StatIconProvider::StatIconProvider() {
  // Every folder gets the style's one folder icon, not one the folder itself may set.
  setOptions(DontUseCustomDirectoryIcons);
  QStyle* style = QApplication::style();
  folder_ = style->standardIcon(QStyle::SP_DirIcon);
  file_ = style->standardIcon(QStyle::SP_FileIcon);
  drive_ = style->standardIcon(QStyle::SP_DriveHDIcon);
  link_ = style->standardIcon(QStyle::SP_FileLinkIcon);
}

QIcon StatIconProvider::icon(IconType type) const {
  switch (type) {
    case Computer:
    case Drive:
    case Network: return drive_;
    case Desktop:
    case Trashcan:
    case Folder: return folder_;
    case File: break;
  }
  return file_;
}

QIcon StatIconProvider::icon(const QFileInfo& info) const {
  if (info.isRoot()) return drive_;
  // Root is tested before folder because a root is also a folder; a link to a folder is followed
  // by isDir and so shows as a folder.
  if (info.isDir()) return folder_;
  if (info.isSymLink()) return link_;
  return file_;
}

QString StatIconProvider::type(const QFileInfo& info) const {
  struct stat st;
  // When stat fails, as for a link to nothing, the suffix text below is used.
  if (StatOf(info, &st)) {
    const ov::FileKind kind = ov::KindOfMode(st.st_mode);
    if (kind != ov::FileKind::Regular) return QString::fromStdString(ov::KindTitle(kind));
  }
  const QString suffix = info.suffix();
  // "notes.txt" gives "TXT File"; a name without a suffix gives "File".
  return suffix.isEmpty() ? QStringLiteral("File") : suffix.toUpper() + QStringLiteral(" File");
}

StatIconProvider& DialogIconProvider() {
  static StatIconProvider provider;
  return provider;
}

}  // namespace ov
