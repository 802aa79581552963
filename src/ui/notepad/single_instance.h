// One Notepad per file and user. A second `octaview --notepad FILE`, as a
// second Process makes, asks the Notepad already showing FILE to raise and
// reload it, and ends. They meet on a local socket in a folder that is the
// user's alone (see NotepadRuntimeFolder), named after the user and a hash
// of the file's canonical path, beside a lock file of the same name. A start
// waits about 2 s at most, for the lock or for the answer; past that, or
// without such a folder, it opens a window of its own. The last Notepad of
// a file removes both.
#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

#include <functional>
#include <string>

#include "platform/fd.h"

namespace ov {

// Where the sockets live: $XDG_RUNTIME_DIR when it is a folder of this
// user's with mode 0700, else octaview-UID in $TMPDIR (or /tmp), made with
// mode 0700 when missing and taken only when it is this user's folder with
// that mode (no link). Empty when neither is: one window per file is off.
std::string NotepadRuntimeFolder();

// The socket of the Notepad that shows `path`, for this user; empty without
// a runtime folder. The key is the canonical path (links and "..",
// resolved), else the absolute one.
QString NotepadSocketPath(const std::string& path);

class NotepadInstance : public QObject {
  Q_OBJECT

 public:
  explicit NotepadInstance(const std::string& path, QObject* parent = nullptr);
  ~NotepadInstance() override;

  // How long a start waits for the lock, and then for the answer.
  static constexpr int kPatienceMs = 2000;

  // When a Notepad of this user shows the file, asks it to raise and reload
  // it; true once it has answered that it did. Otherwise false, and this
  // process shows the file itself. When it got the file's lock it is to be
  // that Notepad: it holds the lock until Listen, so that a start meanwhile
  // waits for it rather than opening a second window, and a socket left by
  // a Notepad that died is removed. When another start held the lock for
  // all of kPatienceMs (its window waits on a message box, or it is
  // stopped), or the Notepad there did not answer in time, this one stays
  // a window of its own and never listens.
  bool HandOver();
  // From now on a later start reaches this process: requests run `raise`,
  // which is true when the file was raised. Releases the lock. A socket
  // that cannot be made is said on standard error.
  void Listen(std::function<bool()> raise);

  bool Listening() const { return server_.isListening(); }

 private:
  void Answer();
  // Takes the file's lock within `patienceMs`, replacing a link or a folder
  // at its name; false when it cannot be had in that time.
  bool TakeLock(int patienceMs);
  // Removes the lock file while holding it; then no one holds it.
  void RemoveLock();

  QString socket_;
  std::string lockPath_;
  UniqueFd lock_;
  QLocalServer server_;
  std::function<bool()> raise_;
};

}  // namespace ov
