#include "SingleInstance.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "FileSystem.h"

namespace {

// The one request a second start may send: show the window again.
const QByteArray kShowAgainRequest = QByteArrayLiteral("1326\n");

// A folder itself (no link), ours, and closed to everyone else: nobody but
// us can place or replace the lock and the socket in it.
bool IsOwnPrivateDir(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid() &&
         (info.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

// The peer of a local connection runs as this user.
bool PeerIsSameUser(const QLocalSocket& socket) {
  struct ucred peer {};
  socklen_t length = sizeof(peer);
  const int fd = static_cast<int>(socket.socketDescriptor());
  return fd >= 0 && ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0 && peer.uid == ::getuid();
}

}  // namespace

TSingleInstance::TSingleInstance(std::string name, QObject* parent)
    : QObject(parent), name_(std::move(name)), dir_(RuntimeDir()) {}

TSingleInstance::~TSingleInstance() {
  if (server_) server_->close();
  if (lockFd_ >= 0) {
    ::flock(lockFd_, LOCK_UN);
    ::close(lockFd_);
  }
}

std::string TSingleInstance::FallbackRuntimeDir() {
  std::error_code ec;
  std::string temp = std::filesystem::temp_directory_path(ec).string();
  if (ec || temp.empty()) temp = "/tmp";
  while (temp.size() > 1 && temp.back() == '/') temp.pop_back();
  return temp + "/vumo-" + std::to_string(::getuid());
}

std::string TSingleInstance::RuntimeDir() {
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  if (runtime && *runtime && IsOwnPrivateDir(runtime)) return runtime;
  // Made by us with mode 0700, or refused: a folder someone else made there
  // first, a link, or one opened to others is never used.
  const std::string fallback = FallbackRuntimeDir();
  if (::mkdir(fallback.c_str(), 0700) != 0 && errno != EEXIST) return {};
  return IsOwnPrivateDir(fallback) ? fallback : std::string();
}

std::string TSingleInstance::LockPath() const {
  return dir_.empty() ? std::string() : dir_ + "/" + name_ + ".lock";
}

std::string TSingleInstance::SocketPath() const { return dir_.empty() ? std::string() : dir_ + "/" + name_; }

TInstanceClaim TSingleInstance::Claim() {
  if (lockFd_ >= 0) return TInstanceClaim::Claimed;
  if (dir_.empty()) return TInstanceClaim::Failed;
  const int fd = OpenFile(LockPath(), O_RDWR | O_CREAT, 0600);
  if (fd < 0) return TInstanceClaim::Failed;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::getuid()) {
    ::close(fd);
    return TInstanceClaim::Failed;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int error = errno;
    ::close(fd);
    return error == EWOULDBLOCK ? TInstanceClaim::Running : TInstanceClaim::Failed;
  }
  lockFd_ = fd;
  return TInstanceClaim::Claimed;
}

bool TSingleInstance::Listen(std::function<void()> onRequest) {
  if (lockFd_ < 0 || server_) return false;
  onRequest_ = std::move(onRequest);
  const QString path = QString::fromStdString(SocketPath());
  // A socket file left by a crashed run; the lock says nobody uses it.
  QLocalServer::removeServer(path);
  server_ = new QLocalServer(this);
  server_->setSocketOptions(QLocalServer::UserAccessOption);
  server_->setMaxPendingConnections(4);
  if (!server_->listen(path)) {
    delete server_;
    server_ = nullptr;
    return false;
  }
  connect(server_, &QLocalServer::newConnection, this, &TSingleInstance::AcceptConnection);
  return true;
}

void TSingleInstance::AcceptConnection() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (!PeerIsSameUser(*socket)) {
      socket->abort();
      continue;
    }
    // A peer that says nothing is not kept waiting for.
    QTimer::singleShot(5000, socket, [socket] { socket->abort(); });
    auto received = std::make_shared<QByteArray>();
    connect(socket, &QLocalSocket::readyRead, this, [this, socket, received] {
      received->append(socket->readAll());
      if (!kShowAgainRequest.startsWith(*received)) {
        socket->abort();
        return;
      }
      if (*received != kShowAgainRequest) return;
      socket->write(kShowAgainRequest);
      socket->flush();
      socket->disconnectFromServer();
      if (onRequest_) onRequest_();
    });
  }
}

bool TSingleInstance::HandOver(int timeoutMs) const {
  return !dir_.empty() && HandOverTo(SocketPath(), timeoutMs);
}

bool TSingleInstance::HandOverTo(const std::string& socketPath, int timeoutMs) {
  if (socketPath.empty()) return false;
  QLocalSocket socket;
  socket.connectToServer(QString::fromStdString(socketPath));
  if (!socket.waitForConnected(timeoutMs)) return false;
  socket.write(kShowAgainRequest);
  if (!socket.waitForBytesWritten(timeoutMs)) return false;
  // The instance answers with the same line once it has taken the request.
  if (!socket.waitForReadyRead(timeoutMs)) return false;
  const QByteArray answer = socket.readAll();
  socket.disconnectFromServer();
  return answer == kShowAgainRequest;
}
