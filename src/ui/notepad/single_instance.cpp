#include "ui/notepad/single_instance.h"

#include <QCryptographicHash>
#include <QFile>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/fd.h"

namespace ov {

namespace {

const char kRequest[] = "raise\n";
const char kAnswer[] = "raised\n";
// The first Notepad may be reading a large file again before it answers.
constexpr int kConnectMs = 2000;
constexpr int kAnswerMs = 20000;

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

}  // namespace

QString NotepadSocketPath(const std::string& path) {
  const std::string canonical = CanonicalPath(path);
  const QByteArray hash =
      QCryptographicHash::hash(QByteArray::fromStdString(canonical), QCryptographicHash::Sha256).toHex().left(32);
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  return folder + QStringLiteral("/octaview-notepad-%1-%2").arg(::getuid()).arg(QString::fromLatin1(hash));
}

NotepadInstance::NotepadInstance(const std::string& path, QObject* parent)
    : QObject(parent), socket_(NotepadSocketPath(path)) {
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  connect(&server_, &QLocalServer::newConnection, this, &NotepadInstance::Answer);
}

NotepadInstance::~NotepadInstance() = default;

bool NotepadInstance::HandOver() {
  // Held from the look until this process listens (or ends): no second
  // start takes the socket for stale, or opens a window of its own, while
  // this one opens the file.
  const QByteArray lockName = QFile::encodeName(socket_ + QStringLiteral(".lock"));
  lock_.Reset(::open(lockName.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600));
  if (lock_) {
    while (::flock(lock_.Get(), LOCK_EX) != 0 && errno == EINTR) {
    }
  }

  QLocalSocket client;
  client.connectToServer(socket_);
  if (client.waitForConnected(kConnectMs)) {
    client.write(kRequest);
    client.waitForBytesWritten(kConnectMs);
    while (!client.canReadLine() && client.waitForReadyRead(kAnswerMs)) {
    }
    if (client.canReadLine() && client.readLine() == kAnswer) {
      lock_.Reset();
      return true;
    }
    // Connected, but the Notepad there did not take the file: this start
    // shows a window of its own, and leaves the socket to that one.
    lock_.Reset();
    return false;
  }
  // No Notepad answers there: whatever socket is left is stale.
  QLocalServer::removeServer(socket_);
  return false;
}

void NotepadInstance::Listen(std::function<bool()> raise) {
  raise_ = std::move(raise);
  if (lock_) server_.listen(socket_);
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
