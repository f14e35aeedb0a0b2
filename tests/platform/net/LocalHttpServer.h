#pragma once
// A real HTTP server on 127.0.0.1 for the tests of the update check. It runs
// on the thread that creates it (its events are served by whatever event loop
// that thread runs), records each request head and answers every request with
// the status and body set, or not at all while silent. As a proxy it can ask
// for credentials first (407) and answer once they come. It keeps every byte
// it received.
#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QTcpServer>
#include <QTcpSocket>

#include <map>
#include <string>
#include <vector>

class TLocalHttpServer : public QObject {
 public:
  TLocalHttpServer() {
    server_.listen(QHostAddress::LocalHost, 0);
    QObject::connect(&server_, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = server_.nextPendingConnection()) {
        socket->setParent(this);
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { Read(socket); });
      }
    });
  }

  bool Listening() const { return server_.isListening(); }
  int Port() const { return server_.serverPort(); }
  // "http://127.0.0.1:PORT/"
  std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(Port()) + "/"; }

  void Answer(int status, std::string body) {
    status_ = status;
    body_ = std::move(body);
  }
  void SetSilent(bool silent) { silent_ = silent; }
  // Answers 200 with a chunked body that never ends: a new chunk of 64 KB
  // each time the last one has gone out, until the client goes away.
  void SetEndless(bool endless) { endless_ = endless; }
  // Bytes of body written in endless answers.
  qint64 EndlessBytesSent() const { return endlessSent_; }
  void RequireProxyAuthorization(bool on) { requireProxyAuth_ = on; }

  // Every byte any client sent, in the order it came, whether HTTP or not
  // (a TLS greeting, say).
  const QByteArray& Received() const { return received_; }
  // The head of each request, request line first, as received.
  const std::vector<std::string>& Requests() const { return requests_; }
  // The request line ("GET /path HTTP/1.1") of request i.
  std::string RequestLine(size_t i) const {
    const std::string& head = requests_.at(i);
    return head.substr(0, head.find("\r\n"));
  }

 private:
  void Read(QTcpSocket* socket) {
    QByteArray& buffer = buffers_[socket];
    const QByteArray bytes = socket->readAll();
    received_ += bytes;
    buffer += bytes;
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0) return;
    const std::string head = buffer.left(end).toStdString();
    buffer.remove(0, end + 4);
    requests_.push_back(head);
    if (silent_) return;
    if (requireProxyAuth_ && head.find("\r\nProxy-Authorization:") == std::string::npos) {
      Write(socket, 407, "Proxy Authentication Required", "", "Proxy-Authenticate: Basic realm=\"test\"\r\n");
      return;
    }
    if (endless_) {
      WriteEndless(socket);
      return;
    }
    Write(socket, status_, status_ < 300 ? "OK" : "Error", body_, "");
  }

  void WriteEndless(QTcpSocket* socket) {
    const QByteArray head =
        "HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nTransfer-Encoding: chunked\r\n\r\n";
    socket->write(head);
    const QByteArray chunk = QByteArray::number(64 * 1024, 16) + "\r\n" + QByteArray(64 * 1024, 'x') + "\r\n";
    QObject::connect(socket, &QTcpSocket::bytesWritten, this, [this, socket, chunk] {
      if (socket->state() != QAbstractSocket::ConnectedState || socket->bytesToWrite() > 0) return;
      socket->write(chunk);
      endlessSent_ += 64 * 1024;
    });
    socket->write(chunk);
    endlessSent_ += 64 * 1024;
  }

  static void Write(QTcpSocket* socket, int status, const char* reason, const std::string& body,
                    const std::string& extraHeaders) {
    const std::string response = "HTTP/1.1 " + std::to_string(status) + " " + reason + "\r\n" +
                                 "Content-Type: text/html; charset=utf-8\r\n" + extraHeaders +
                                 "Content-Length: " + std::to_string(body.size()) + "\r\n" +
                                 "Connection: close\r\n\r\n" + body;
    socket->write(response.data(), static_cast<qint64>(response.size()));
    socket->disconnectFromHost();
  }

  QTcpServer server_;
  std::map<QTcpSocket*, QByteArray> buffers_;
  std::vector<std::string> requests_;
  QByteArray received_;
  int status_ = 200;
  std::string body_ = "0";
  bool silent_ = false;
  bool endless_ = false;
  qint64 endlessSent_ = 0;
  bool requireProxyAuth_ = false;
};
