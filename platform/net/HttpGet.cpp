#include "HttpGet.h"

#include "SystemProxy.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <utility>

namespace {

// The update answers are a number and one page; more is no answer of the service.
constexpr qint64 kMaxBodyBytes = 4 * 1024 * 1024;

// One request, a child of the caller's context object, so that it dies with it.
class TGetRequest : public QObject {
 public:
  TGetRequest(QObject* context, std::function<void(const THttpResponse&)> done)
      : QObject(context), done_(std::move(done)) {}

  void Start(const std::string& url, int timeoutMs) {
    const QUrl address(QString::fromStdString(url), QUrl::StrictMode);
    const QString scheme = address.scheme().toLower();
    if (!address.isValid() || address.host().isEmpty() || (scheme != "http" && scheme != "https")) {
      // Answer through the event loop all the same, as every caller expects.
      QTimer::singleShot(0, this, [this] { Finish(THttpResponse()); });
      return;
    }

    bool enabled = false;
    std::string host, user, password, unusable;
    int port = 0;
    const bool proxy = GetSystemProxy(url, enabled, host, user, password, port, &unusable);
    if (!unusable.empty()) {
      // Never around the proxy the settings name: nothing is sent.
      QTimer::singleShot(0, this, [this, unusable] {
        THttpResponse response;
        response.proxyRefusal = unusable;
        Finish(std::move(response));
      });
      return;
    }
    auto* manager = new QNetworkAccessManager(this);
    if (proxy && enabled)
      manager->setProxy(QNetworkProxy(QNetworkProxy::HttpProxy, QString::fromStdString(host),
                                      static_cast<quint16>(port), QString::fromStdString(user),
                                      QString::fromStdString(password)));
    else
      manager->setProxy(QNetworkProxy(QNetworkProxy::NoProxy));

    QNetworkRequest request(address);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    reply_ = manager->get(request);
    // Without a bound the reply takes in all the socket gives, whatever the
    // check below says; one byte above the cap tells an answer too large.
    reply_->setReadBufferSize(kMaxBodyBytes + 1);
    QObject::connect(reply_, &QNetworkReply::readyRead, this, [this] {
      if (reply_->bytesAvailable() > kMaxBodyBytes) {
        tooLarge_ = true;
        reply_->abort();
      }
    });
    QObject::connect(reply_, &QNetworkReply::finished, this, [this] { ReplyFinished(); });
    QTimer::singleShot(timeoutMs, this, [this] {
      if (reply_ && reply_->isRunning()) reply_->abort();
    });
  }

 private:
  void ReplyFinished() {
    THttpResponse response;
    response.status = reply_->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const bool success = reply_->error() == QNetworkReply::NoError && !tooLarge_ && response.status >= 200 &&
                         response.status < 300;
    if (success) {
      const QByteArray body = reply_->readAll();
      response.body.assign(body.constData(), static_cast<size_t>(body.size()));
      response.ok = true;
    }
    Finish(std::move(response));
  }

  // done runs queued on the context, never from inside the reply's signal,
  // so it may destroy the context (and this request with it).
  void Finish(THttpResponse response) {
    if (finished_) return;
    finished_ = true;
    if (QObject* context = parent())
      QMetaObject::invokeMethod(
          context, [done = std::move(done_), response = std::move(response)] { done(response); },
          Qt::QueuedConnection);
    deleteLater();
  }

  std::function<void(const THttpResponse&)> done_;
  QPointer<QNetworkReply> reply_;
  bool tooLarge_ = false;
  bool finished_ = false;
};

}  // namespace

void HttpGetAsync(const std::string& url, QObject* context, std::function<void(const THttpResponse&)> done,
                  int timeoutMs) {
  if (!context || !done) return;
  auto* request = new TGetRequest(context, std::move(done));
  request->Start(url, timeoutMs);
}

THttpResponse HttpGet(const std::string& url, int timeoutMs) {
  THttpResponse result;
  QEventLoop loop;
  bool ended = false;
  HttpGetAsync(
      url, &loop,
      [&](const THttpResponse& response) {
        result = response;
        ended = true;
        loop.quit();
      },
      timeoutMs);
  // A thread asked to end stops waiting; the request dies with the loop.
  QTimer interruption;
  QObject::connect(&interruption, &QTimer::timeout, &loop, [&] {
    if (QThread::currentThread()->isInterruptionRequested()) loop.quit();
  });
  interruption.start(50);
  if (!ended) loop.exec();
  return result;
}
