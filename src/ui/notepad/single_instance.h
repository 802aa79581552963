// One Notepad per file and user. A second `octaview --notepad FILE`, as a
// second Process makes, asks the Notepad already showing FILE to raise and
// reload it, and ends. They meet on a local socket in the user's runtime
// folder, named after the user and a hash of the file's canonical path.
#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

#include <functional>
#include <string>

#include "platform/fd.h"

namespace ov {

// The socket of the Notepad that shows `path`, for this user. The key is
// the canonical path (links and "..", resolved), else the absolute one.
QString NotepadSocketPath(const std::string& path);

class NotepadInstance : public QObject {
  Q_OBJECT

 public:
  explicit NotepadInstance(const std::string& path, QObject* parent = nullptr);
  ~NotepadInstance() override;

  // When a Notepad of this user shows the file, asks it to raise and reload
  // it; true once it has answered that it did. Otherwise false, and this
  // process is to be that Notepad: it holds the file's lock until Listen, so
  // that a start meanwhile waits for it rather than opening a second
  // window, and a socket left by a Notepad that died is removed.
  bool HandOver();
  // From now on a later start reaches this process: requests run `raise`,
  // which is true when the file was raised. Releases the lock.
  void Listen(std::function<bool()> raise);

  bool Listening() const { return server_.isListening(); }

 private:
  void Answer();

  QString socket_;
  UniqueFd lock_;
  QLocalServer server_;
  std::function<bool()> raise_;
};

}  // namespace ov
