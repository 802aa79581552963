#include "ui/notepad/single_instance.h"

#include <QCryptographicHash>
#include <QFile>
#include <QLocalSocket>
#include <QPointer>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/fd.h"

namespace ov {

namespace {

const char kRequest[] = "raise\n";
const char kAnswer[] = "raised\n";
// The last Notepad of a file waits this long for its lock before it
// removes it: a start between its look and its listen is done by then.
constexpr int kRemovalPatienceMs = 500;

std::string CanonicalPath(const std::string& path) {
  if (char* resolved = ::realpath(path.c_str(), nullptr)) {
    std::string canonical(resolved);
    std::free(resolved);
    return canonical;
  }
  if (!path.empty() && path[0] == '/') return path;
  char cwd[PATH_MAX];
  return ::getcwd(cwd, sizeof cwd) != nullptr ? std::string(cwd) + "/" + path : path;
}

// A folder only this user can enter: theirs, mode 0700. `st` is its status.
bool IsPrivateFolder(const struct stat& st) {
  return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 07777) == 0700;
}

// octaview-UID in the temporary folder, made when missing. Anyone may have
// made that name first in a shared /tmp: it is taken only when it is a
// folder (not a link to one) of this user's with mode 0700.
std::string PrivateTemporaryFolder() {
  const char* tmpdir = std::getenv("TMPDIR");
  const std::string base = tmpdir != nullptr && tmpdir[0] == '/' ? tmpdir : "/tmp";
  const std::string folder = base + "/octaview-" + std::to_string(::getuid());
  if (::mkdir(folder.c_str(), 0700) == 0) {
    // The umask may have taken more away; never more than 0700 to begin with.
    ::chmod(folder.c_str(), 0700);
  }
  struct stat st;
  return ::lstat(folder.c_str(), &st) == 0 && IsPrivateFolder(st) ? folder : std::string();
}

// The kind of thing at `path` by lstat, or 0 when nothing is there.
mode_t KindAt(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

}  // namespace

std::string NotepadRuntimeFolder() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  struct stat st;
  if (runtime != nullptr && runtime[0] == '/' && ::stat(runtime, &st) == 0 && IsPrivateFolder(st)) return runtime;
  return PrivateTemporaryFolder();
}

QString NotepadSocketPath(const std::string& path) {
  const std::string folder = NotepadRuntimeFolder();
  if (folder.empty()) return QString();
  const std::string canonical = CanonicalPath(path);
  const QByteArray hash =
      QCryptographicHash::hash(QByteArray::fromStdString(canonical), QCryptographicHash::Sha256).toHex().left(32);
  return QFile::decodeName(QByteArray::fromStdString(folder)) +
         QStringLiteral("/octaview-notepad-%1-%2").arg(::getuid()).arg(QString::fromLatin1(hash));
}

NotepadInstance::NotepadInstance(const std::string& path, QObject* parent)
    : QObject(parent), socket_(NotepadSocketPath(path)) {
  if (!socket_.isEmpty()) lockPath_ = QFile::encodeName(socket_ + QStringLiteral(".lock")).toStdString();
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  connect(&server_, &QLocalServer::newConnection, this, &NotepadInstance::Answer);
}

NotepadInstance::~NotepadInstance() {
  // The last Notepad of the file leaves nothing behind: its socket goes
  // with the server, its lock file once no start is between its look and
  // its listen (it holds the lock then).
  if (server_.isListening()) {
    const bool held = TakeLock(kRemovalPatienceMs);
    server_.close();
    if (held) RemoveLock();
  } else if (lock_) {
    // It never listened (the file could not be shown): no Notepad is there.
    RemoveLock();
  }
}

bool NotepadInstance::TakeLock(int patienceMs) {
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(patienceMs);
  // A few rounds at most: a link or folder at the name is replaced once, a
  // lock file removed by the last Notepad as this one took it is made anew.
  for (int round = 0; round < 4; ++round) {
    UniqueFd fd(::open(lockPath_.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
    struct stat st;
    if (!fd || ::fstat(fd.Get(), &st) != 0 || !S_ISREG(st.st_mode)) {
      // Not a file of ours (a link, a folder, a FIFO): the folder is the
      // user's alone, so it is no one else's either.
      fd.Reset();
      if (KindAt(lockPath_) == S_IFDIR ? ::rmdir(lockPath_.c_str()) != 0 : ::unlink(lockPath_.c_str()) != 0) return false;
      continue;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    const LockWait wait = LockWithin(fd.Get(), std::max(left, std::chrono::milliseconds(0)));
    if (wait == LockWait::kBusy) return false;
    // Still the file at that name, not one removed meanwhile?
    struct stat now;
    if (::lstat(lockPath_.c_str(), &now) == 0 && now.st_dev == st.st_dev && now.st_ino == st.st_ino) {
      lock_ = std::move(fd);
      return true;
    }
  }
  return false;
}

void NotepadInstance::RemoveLock() {
  ::unlink(lockPath_.c_str());
  lock_.Reset();
}

bool NotepadInstance::HandOver() {
  if (socket_.isEmpty()) return false;
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  // Held from the look until this process listens (or ends): no second
  // start takes the socket for stale, or opens a window of its own, while
  // this one opens the file. Another start that keeps it past the patience
  // is stuck: this one shows the file itself.
  if (!TakeLock(kPatienceMs)) return false;
  // Whatever is left of the patience, and a moment at least, for the answer.
  const auto left = [&] {
    const auto spent = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    return std::max<int>(kPatienceMs - static_cast<int>(spent.count()), 250);
  };

  QLocalSocket client;
  client.connectToServer(socket_);
  if (client.waitForConnected(left())) {
    client.write(kRequest);
    client.waitForBytesWritten(left());
    while (!client.canReadLine() && client.waitForReadyRead(left())) {
    }
    const bool raised = client.canReadLine() && client.readLine() == kAnswer;
    // Raised there, or connected to a Notepad that did not take the file
    // (it failed to show it, or is stopped): this start leaves the socket
    // to that one, and without an answer shows a window of its own.
    lock_.Reset();
    return raised;
  }
  // No Notepad answers there: whatever is at the socket's name is stale. A
  // folder there (empty) goes too; listening says if anything stays.
  const std::string socketName = QFile::encodeName(socket_).toStdString();
  if (KindAt(socketName) == S_IFDIR) ::rmdir(socketName.c_str());
  QLocalServer::removeServer(socket_);
  return false;
}

void NotepadInstance::Listen(std::function<bool()> raise) {
  raise_ = std::move(raise);
  if (lock_ && !server_.listen(socket_)) {
    std::fprintf(stderr, "octaview: %s: %s; a later start on this file opens a window of its own\n",
                 QFile::encodeName(socket_).constData(), server_.errorString().toLocal8Bit().constData());
    RemoveLock();
  }
  lock_.Reset();
}

void NotepadInstance::Answer() {
  while (QLocalSocket* peer = server_.nextPendingConnection()) {
    connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
    const auto serve = [this, peer = QPointer<QLocalSocket>(peer)] {
      if (!peer || !peer->canReadLine()) return;
      const bool raised = peer->readLine() == kRequest && raise_ && raise_();
      // The raise may have run a dialog's event loop, in which the peer
      // could have gone.
      if (!peer) return;
      if (raised) {
        peer->write(kAnswer);
        peer->flush();
      }
      peer->disconnectFromServer();
    };
    connect(peer, &QLocalSocket::readyRead, this, serve);
    serve();
  }
}

}  // namespace ov
