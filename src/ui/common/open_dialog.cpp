// The Qt open-file dialog and the filter strings it takes.
#include "ui/common/open_dialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QStringList>
#include <QTimer>
#include <QTreeView>

#include <algorithm>

#include "ui/common/screen_centre.h"
#include "ui/common/stat_icon_provider.h"

namespace ov {

namespace {
QString Q(const std::string& s) { return QString::fromStdString(s); }
}  // namespace

// ---- Filters ---------------------------------------------------------------------

std::vector<std::pair<std::string, std::string>> SplitFilter(const std::string& filter) {
  std::vector<std::string> parts;
  std::string::size_type start = 0;
  while (!filter.empty() && start <= filter.size()) {
    auto bar = filter.find('|', start);
    if (bar == std::string::npos) bar = filter.size();
    parts.push_back(filter.substr(start, bar - start));
    start = bar + 1;
  }
  std::vector<std::pair<std::string, std::string>> pairs;
  for (std::size_t i = 0; i + 1 < parts.size(); i += 2) pairs.emplace_back(parts[i], parts[i + 1]);
  return pairs;
}

QString QtNameFilter(const std::string& description, const std::string& patterns) {
  QStringList qtPatterns;
  for (QString p : Q(patterns).split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
    p = p.trimmed();
    if (p.isEmpty()) continue;
    // On Windows "*.*" also matches names without a dot.
    qtPatterns << (p == QLatin1String("*.*") ? QStringLiteral("*") : p);
  }
  if (qtPatterns.isEmpty()) qtPatterns << QStringLiteral("*");
  return Q(description) + QStringLiteral(" (") + qtPatterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

// ---- The dialog --------------------------------------------------------------------

void FitFileDialogColumns(QFileDialog& dialog) {
  auto* model = dialog.findChild<QFileSystemModel*>();
  auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
  if (model == nullptr || view == nullptr) return;
  // The name column takes what the others leave of the list's width: all
  // of it, so no space stays empty while a name is cut, and past the edge
  // nothing (it elides a long name but keeps its heading). Qt keeps the
  // widths of the last dialog (QtProject.conf) and gives them to the next
  // one, in this start or a later one: they are set here each time.
  const auto fitName = [view] {
    QHeaderView* header = view->header();
    int others = 0;
    for (int column = 1; column < header->count(); ++column) {
      if (!header->isSectionHidden(column)) others += header->sectionSize(column);
    }
    header->resizeSection(0, std::max(header->sectionSizeHint(0), view->viewport()->width() - others));
  };
  // Every row counts, not only the first thousand that Qt measures by
  // default: a size further down a large folder (/usr/bin) would be cut.
  view->header()->setResizeContentsPrecision(-1);
  QObject::connect(model, &QFileSystemModel::directoryLoaded, view, [&dialog, model, view, fitName](const QString& loaded) {
    // Only the folder shown: a path typed into the name field loads every
    // folder on its way, and measuring the one shown again for each would
    // stall the typing.
    if (model->index(loaded) != view->rootIndex()) return;
    QHeaderView* header = view->header();
    // QTreeView's own measure is protected there, public in its base.
    const QAbstractItemView* items = view;
    // Each other column as wide as its widest text or heading: no wider,
    // as a kept width may be.
    int others = 0;
    for (int column = 1; column < header->count(); ++column) {
      if (header->isSectionHidden(column)) continue;
      const int needed = std::max(items->sizeHintForColumn(column), header->sectionSizeHint(column));
      header->resizeSection(column, needed);
      others += needed;
    }
    // The names are not measured row by row: that walks the whole folder
    // each time a directory loads, and typing a path loads one a keystroke.
    const int names = header->sectionSizeHint(0);
    const int overflow = others + names - view->viewport()->width();
    const QRect screen = dialog.screen()->availableGeometry();
    QRect frame = dialog.geometry();
    if (overflow > 0 && frame.width() < screen.width()) {
      // Wider about its centre, as it was shown, and still on the screen.
      const int grow = std::min(overflow, screen.width() - frame.width());
      frame.adjust(-grow / 2, 0, grow - grow / 2, 0);
      if (frame.left() < screen.left()) frame.moveLeft(screen.left());
      if (frame.right() > screen.right()) frame.moveRight(screen.right());
      dialog.setGeometry(frame);
    }
    fitName();
    // Measured again once the wider dialog is laid out.
    QTimer::singleShot(0, view, fitName);
  });
}

namespace {

// Refuses, inside the dialog, a name whose folder does not exist, and adds
// the default extension only to a typed name that does not exist as typed.
class OpenFileDialog : public QFileDialog {
 public:
  OpenFileDialog(QWidget* parent, bool pathMustExist) : QFileDialog(parent), pathMustExist_(pathMustExist) {}

  void SetDefaultExtension(const QString& suffix) {
    suffix_ = suffix;
    setDefaultSuffix(suffix);
  }

 protected:
  void accept() override {
    // QFileDialog adds the suffix to every name without a dot, so an
    // existing file such as "data" would become "data.txt", not found.
    if (!suffix_.isEmpty()) {
      setDefaultSuffix(QString());
      bool existsAsTyped = false;
      for (const QString& file : selectedFiles())
        if (QFileInfo(file).isFile()) existsAsTyped = true;
      setDefaultSuffix(existsAsTyped ? QString() : suffix_);
    }
    if (pathMustExist_) {
      for (const QString& file : selectedFiles()) {
        const QFileInfo info(file);
        if (!info.isDir() && !QFileInfo(info.absolutePath()).isDir()) {
          QMessageBox::warning(this, windowTitle().isEmpty() ? QStringLiteral("Open") : windowTitle(),
                               QStringLiteral("%1\nPath does not exist.\nCheck the path and try again.")
                                   .arg(QDir::toNativeSeparators(file)));
          return;
        }
      }
    }
    QFileDialog::accept();
  }

 private:
  bool pathMustExist_;
  QString suffix_;
};

// The deepest folder of `path` that exists ("/" at worst).
QString NearestExistingFolder(const QString& path) {
  QString folder = QFileInfo(path).absolutePath();
  while (!QFileInfo(folder).isDir()) {
    const QString up = QFileInfo(folder).absolutePath();
    if (up == folder) break;
    folder = up;
  }
  return folder;
}

// Proposes `name`. Qt's selectFile() shows a name relative to the folder the
// dialog is in; when the name's own folder is gone it cannot go there, and
// would show the name cut against whatever folder it is in (the leading "/"
// lost, then taken under the program's folder). So the dialog goes to the
// nearest folder that exists and shows the whole path.
void Propose(QFileDialog& dialog, const QString& name) {
  const QFileInfo info(name);
  if (!info.isAbsolute() || QFileInfo(info.absolutePath()).isDir()) {
    dialog.selectFile(name);
    return;
  }
  dialog.setDirectory(NearestExistingFolder(name));
  if (auto* field = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) field->setText(name);
}

// The selected pair's position: selectedNameFilter() gives the description
// alone while HideNameFilterDetails is on, the whole filter otherwise.
int SelectedPair(const QStringList& nameFilters, const QStringList& descriptions, const QString& selected) {
  qsizetype index = nameFilters.indexOf(selected);
  if (index < 0) index = descriptions.indexOf(selected.simplified());
  return static_cast<int>(index);
}

}  // namespace

bool QtDialogs::ExecuteOpenDialog(OpenDialogState& state) {
  OpenFileDialog dialog(owner_, (state.Options & ofPathMustExist) != 0);
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  FitFileDialogColumns(dialog);
  dialog.setIconProvider(&DialogIconProvider());
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode((state.Options & ofFileMustExist) ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  if (!state.Title.empty()) dialog.setWindowTitle(Q(state.Title));

  QStringList nameFilters;
  QStringList descriptions;
  for (const auto& [description, patterns] : SplitFilter(state.Filter)) {
    nameFilters << QtNameFilter(description, patterns);
    descriptions << Q(description).simplified();
  }
  if (!nameFilters.isEmpty()) {
    dialog.setOption(QFileDialog::HideNameFilterDetails, true);
    dialog.setNameFilters(nameFilters);
    const int index = state.FilterIndex >= 1 && state.FilterIndex <= nameFilters.size() ? state.FilterIndex : 1;
    dialog.selectNameFilter(nameFilters.at(index - 1));
  }

  if (!state.InitialDir.empty()) dialog.setDirectory(Q(state.InitialDir));
  if (!state.DefaultExt.empty()) {
    QString suffix = Q(state.DefaultExt);
    if (suffix.startsWith(QLatin1Char('.'))) suffix.remove(0, 1);
    dialog.SetDefaultExtension(suffix);
  }
  // A name that is not UTF-8 would be proposed as a different name.
  if (!state.FileName.empty() && Q(state.FileName).toStdString() == state.FileName) Propose(dialog, Q(state.FileName));
  CentreOnScreenWhenShown(&dialog);

  if (dialog.exec() != QDialog::Accepted) return false;
  const QStringList chosen = dialog.selectedFiles();
  if (chosen.isEmpty()) return false;
  state.FileName = QDir::cleanPath(QFileInfo(chosen.first()).absoluteFilePath()).toStdString();
  if (!nameFilters.isEmpty()) {
    const int selected = SelectedPair(nameFilters, descriptions, dialog.selectedNameFilter());
    if (selected >= 0) state.FilterIndex = selected + 1;
  }
  return true;
}

// ---- The component -----------------------------------------------------------------

void TOpenDialog::SetInitialDir(const std::string& v) {
  if (v.size() > 1 && v.back() == '/')
    state_.InitialDir = v.substr(0, v.size() - 1);
  else
    state_.InitialDir = v;
}

}  // namespace ov
