#include "ui/notepad/disk_guard.h"

#include <QMainWindow>
#include <QSocketNotifier>
#include <QVBoxLayout>

#include <cerrno>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "platform/durable_replace.h"
#include "platform/text.h"
#include "ui/common/dialogs.h"
#include "ui/notepad/disk_bar.h"

namespace ov {

namespace {

// The folder and the last part of `path`, as inotify names them.
std::pair<std::string, std::string> Split(const std::string& path) {
  const std::string folder = FolderOf(path);
  return {folder.empty() ? std::string(".") : folder, path.substr(folder.size())};
}

// A burst of writes (a log appended to line by line) is looked at once per
// this many milliseconds, not once per write.
constexpr int kSettleMs = 150;

constexpr uint32_t kFileEvents = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVE_SELF | IN_DELETE_SELF;
constexpr uint32_t kFolderEvents =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVE_SELF | IN_DELETE_SELF;

// The file's name leads nowhere because a folder on its way is gone (moved,
// renamed or deleted), not because the file itself was deleted.
bool FolderGone(const std::string& path) {
  const std::string folder = FolderOf(path);
  struct stat st;
  return !folder.empty() && (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode));
}

}  // namespace

// ---- The watch ----------------------------------------------------------------------------

DiskWatch::DiskWatch(QObject* parent) : QObject(parent) {
  settle_.setSingleShot(true);
  settle_.setInterval(kSettleMs);
  connect(&settle_, &QTimer::timeout, this, &DiskWatch::Look);
}

DiskWatch::~DiskWatch() { Stop(); }

void DiskWatch::Watch(const std::string& path, const FileIdentity& seen) {
  Stop();
  path_ = path;
  seen_ = seen;
  inotify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  // Without inotify (its limit reached) the check before Save still guards.
  if (inotify_ < 0) return;
  notifier_ = std::make_unique<QSocketNotifier>(inotify_, QSocketNotifier::Read);
  connect(notifier_.get(), &QSocketNotifier::activated, this, &DiskWatch::Drain);
  // The name's own folder, and the folder of the file a link leads to.
  const std::string target = FollowLinks(path);
  const std::pair<std::string, std::string> places[2] = {Split(path), Split(target)};
  for (int i = 0; i < 2; ++i) {
    if (i == 1 && places[1] == places[0]) break;
    folderWatches_[i] = ::inotify_add_watch(inotify_, places[i].first.c_str(), kFolderEvents | IN_ONLYDIR);
    names_[i] = places[i].second;
  }
  Arm();
}

void DiskWatch::Stop() {
  settle_.stop();
  notifier_.reset();
  if (inotify_ >= 0) ::close(inotify_);
  inotify_ = -1;
  fileWatch_ = folderWatches_[0] = folderWatches_[1] = -1;
  names_[0].clear();
  names_[1].clear();
}

void DiskWatch::Arm() {
  if (inotify_ < 0) return;
  // The same inode keeps its watch; a new one under the name gets its own,
  // and the old inode's watch went with it.
  fileWatch_ = ::inotify_add_watch(inotify_, path_.c_str(), kFileEvents);
}

void DiskWatch::Drain() {
  alignas(struct inotify_event) char buffer[4096];
  bool relevant = false;
  for (;;) {
    const ssize_t got = ::read(inotify_, buffer, sizeof buffer);
    if (got <= 0) break;
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const struct inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(struct inotify_event) + event->len);
      if (event->mask & IN_Q_OVERFLOW) relevant = true;
      if (event->wd == fileWatch_) relevant = true;
      for (int i = 0; i < 2; ++i) {
        // A folder's other files are none of ours.
        if (event->wd == folderWatches_[i] && event->len > 0 && names_[i] == event->name) relevant = true;
        // The folder itself renamed or deleted: the name leads nowhere now.
        if (event->wd == folderWatches_[i] && (event->mask & (IN_MOVE_SELF | IN_DELETE_SELF))) relevant = true;
      }
    }
  }
  if (relevant && !settle_.isActive()) settle_.start();
}

void DiskWatch::Look() {
  Arm();
  const FileIdentity now = IdentityOfPath(path_);
  if (now == seen_) return;
  seen_ = now;
  emit Moved(now);
}

// ---- The guard ----------------------------------------------------------------------------

DiskGuard::DiskGuard(QMainWindow& window, Dialogs& dialogs, GuardedText text)
    : QObject(&window), dialogs_(dialogs), text_(std::move(text)), bar_(new DiskBar(&window)) {
  // The bar goes above whatever shows the text, in a column of its own.
  auto* column = new QWidget(&window);
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar_);
  if (QWidget* central = window.takeCentralWidget()) layout->addWidget(central);
  window.setCentralWidget(column);
  bar_->hide();

  connect(&watch_, &DiskWatch::Moved, this, &DiskGuard::Moved);
  connect(bar_, &DiskBar::ReloadChosen, this, [this] {
    if (text_.reload()) bar_->hide();
  });
  connect(bar_, &DiskBar::KeepChosen, bar_, &QWidget::hide);
}

DiskGuard::~DiskGuard() = default;

void DiskGuard::Holds(const std::string& path, const FileIdentity& record) {
  path_ = path;
  held_ = record;
  bar_->hide();
  watch_.Watch(path, record);
}

void DiskGuard::Saved(const std::string& path) { Holds(path, IdentityOfPath(path)); }

bool DiskGuard::MaySave() {
  const FileChange change = CompareIdentities(held_, IdentityOfPath(path_));
  if (change == FileChange::kDeleted && FolderGone(path_)) {
    // Nowhere to write it again: said, with Save As offered.
    const int answer = dialogs_.AskChoice(Shown(path_) +
                                              " cannot be saved where it was: its folder is no longer there "
                                              "(moved, renamed or deleted).\r\nSave this text under another name, "
                                              "or cancel?",
                                          {"Save &As...", "Cancel"});
    if (answer == 0 && text_.saveAs) text_.saveAs();
    return false;
  }
  // Nothing on disk to lose: the Save writes the file again.
  if (change == FileChange::kNone || change == FileChange::kDeleted) return true;
  if (change == FileChange::kWritten && text_.readsChangedFile && text_.readsChangedFile()) {
    const int answer = dialogs_.AskChoice(
        Shown(path_) +
            " has been written to on disk by another program since the Notepad read it.\r\n"
            "The text not edited here is read from that file, so writing over it would mix the other "
            "program's bytes with these changes. Reload it from disk (the changes made here are lost), "
            "save this text under another name (its unedited parts as the file holds them now), or cancel?",
        {"&Reload", "Save &As...", "Cancel"});
    if (answer == 0) text_.reload();
    if (answer == 1 && text_.saveAs) text_.saveAs();
    return false;
  }
  const std::string what = change == FileChange::kReplaced ? "has been replaced by another file" : "has changed";
  const int answer = dialogs_.AskChoice(Shown(path_) + " " + what +
                                            " on disk since the Notepad last read or saved it.\r\n"
                                            "Overwrite it with this text, reload it from disk (the changes made "
                                            "here are lost), or cancel?",
                                        {"&Overwrite", "&Reload", "Cancel"});
  if (answer == 0) return true;
  if (answer == 1) text_.reload();
  return false;
}

void DiskGuard::LookNow() { Moved(IdentityOfPath(path_)); }

void DiskGuard::Moved(const FileIdentity& now) {
  switch (CompareIdentities(held_, now)) {
    case FileChange::kNone:
      bar_->hide();
      return;
    case FileChange::kDeleted:
      if (FolderGone(path_)) {
        bar_->ShowMoved(text_.name());
      } else {
        bar_->ShowDeleted(text_.name());
      }
      return;
    case FileChange::kWritten:
    case FileChange::kAttributes:
    case FileChange::kReplaced:
      // Nothing of the user's to lose: the window shows what is on disk.
      if (!text_.isModified()) {
        if (text_.reloadSoon ? text_.reloadSoon() : text_.reload()) return;
      }
      bar_->ShowChanged(text_.name());
      return;
  }
}

}  // namespace ov
