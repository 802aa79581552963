// Save never loses what the Notepad did not show. The guard records the file
// as it was read (from the descriptor that read it), watches it while the
// window is open, and is asked before every Save whether the file on disk is
// still the one the window holds.
#pragma once

#include <QObject>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <sys/types.h>

#include "platform/file_identity.h"

class QMainWindow;
class QSocketNotifier;

namespace ov {

class Dialogs;
class DiskBar;

// Reports, once things settle, that the file under a name differs from what
// was last seen of it. inotify on the file and on its folder: a file watch
// alone goes with the inode, and a replace (mv new f) or a delete and
// re-create leaves it on the old one, so the folder's events re-arm it.
// Names are bytes: any name the file system takes can be watched.
class DiskWatch : public QObject {
  Q_OBJECT

 public:
  explicit DiskWatch(QObject* parent = nullptr);
  ~DiskWatch() override;

  // Watches `path` from now on; `seen` is the state already known.
  void Watch(const std::string& path, const FileIdentity& seen);
  void Stop();

 signals:
  // The file under the name is no longer `seen` (nor what was last
  // reported): `now` is what it is.
  void Moved(const ov::FileIdentity& now);

 private:
  void Drain();
  void Look();
  void Arm();

  int inotify_ = -1;
  std::unique_ptr<QSocketNotifier> notifier_;
  int fileWatch_ = -1;
  int folderWatches_[2] = {-1, -1};
  std::string path_;
  std::string names_[2];  // the name in each watched folder
  FileIdentity seen_;
  QTimer settle_;
};

// The window's side of it: what the guard asks of the window that holds the
// text. Reload reads the file again, keeping the cursor's byte; false when
// that failed (and was said).
struct GuardedText {
  std::function<bool()> isModified;
  std::function<bool()> reload;
  // The file's name as the window shows it.
  std::function<QString()> name;
  // True when unedited text is read from the file itself and that file was
  // written to in place: writing over it would mix the other program's
  // bytes with the edits, so Save offers no Overwrite.
  std::function<bool()> readsChangedFile;
  // Asks for another name and saves there.
  std::function<void()> saveAs;
  // The reload of an unmodified text when the file changes; it may wait
  // (a file written to without pause is not read again each time). Unset:
  // `reload`.
  std::function<bool()> reloadSoon;
};

// The guard of one window's file: the record taken at open, the check
// before Save, the watch and the bar that says what changed.
class DiskGuard : public QObject {
  Q_OBJECT

 public:
  // The bar is put above `window`'s central widget, hidden.
  DiskGuard(QMainWindow& window, Dialogs& dialogs, GuardedText text);
  ~DiskGuard() override;

  // `path` was read (or written) as `record`: the window now holds that.
  void Holds(const std::string& path, const FileIdentity& record);
  // Before writing to the file held: true when the file on disk is what
  // was read, or gone (a Save writes it again), or the user said to
  // overwrite it. Reload reloads; Cancel and closing the question write
  // nothing.
  bool MaySave();
  // After a write to `path`: what is on disk now is what the window holds.
  void Saved(const std::string& path);
  // Looks at the file now, as a change reported by the watch would.
  void LookNow();

  DiskBar& Bar() const { return *bar_; }

 private:
  void Moved(const FileIdentity& now);

  Dialogs& dialogs_;
  GuardedText text_;
  DiskBar* bar_;
  DiskWatch watch_;
  std::string path_;
  FileIdentity held_;
};

}  // namespace ov
