#include "HttpGet.h"

#include "platform/net/LocalHttpServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace {

// The requests of these tests go straight to 127.0.0.1 unless a case sets a
// proxy; the old proxy variables come back afterwards.
class NoProxyEnvironment {
 public:
  NoProxyEnvironment() {
    for (const char* name : kNames) {
      const char* value = std::getenv(name);
      saved.emplace_back(value ? std::optional<std::string>(value) : std::nullopt);
      unsetenv(name);
    }
  }
  ~NoProxyEnvironment() {
    for (size_t i = 0; i < saved.size(); ++i) {
      if (saved[i])
        setenv(kNames[i], saved[i]->c_str(), 1);
      else
        unsetenv(kNames[i]);
    }
  }
  static constexpr const char* kNames[] = {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY",
                                           "all_proxy",   "ALL_PROXY",   "no_proxy",   "NO_PROXY"};

 private:
  std::vector<std::optional<std::string>> saved;
};

class HttpGetTest : public ::testing::Test {
 protected:
  NoProxyEnvironment environment;
  TLocalHttpServer server;
};

TEST_F(HttpGetTest, AnswersAndFailures) {
  struct Case {
    const char* name;
    int status;
    std::string body;
    bool ok;
  };
  const Case cases[] = {
      {"number", 200, "3", true},
      {"zero", 200, "0", true},
      {"garbage passes as text", 200, "<html>abc</html>", true},
      {"server error", 500, "3", false},
      {"not found", 404, "3", false},
  };
  ASSERT_TRUE(server.Listening());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.Answer(c.status, c.body);
    const THttpResponse response = HttpGet(server.BaseUrl() + "checkUpdate?major=5&minor=8&release=38");
    EXPECT_EQ(response.ok, c.ok);
    EXPECT_EQ(response.status, c.status);
    EXPECT_EQ(response.body, c.ok ? c.body : std::string());
  }
  ASSERT_EQ(server.Requests().size(), std::size(cases));
  EXPECT_EQ(server.RequestLine(0), "GET /checkUpdate?major=5&minor=8&release=38 HTTP/1.1");
}

TEST_F(HttpGetTest, NoAnswerWithinTheTimeOutFails) {
  server.SetSilent(true);
  const THttpResponse response = HttpGet(server.BaseUrl() + "checkUpdate", 200);
  EXPECT_FALSE(response.ok);
  EXPECT_EQ(response.status, 0);
  EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(HttpGetTest, RefusedConnectionAndBadAddressesFail) {
  std::string closed;
  {
    TLocalHttpServer gone;
    closed = gone.BaseUrl();
  }
  for (const std::string& url : {closed, std::string("ftp://127.0.0.1/x"), std::string("file:///etc/passwd"),
                                 std::string("not a url"), std::string()}) {
    SCOPED_TRACE(url);
    const THttpResponse response = HttpGet(url, 2000);
    EXPECT_FALSE(response.ok);
    EXPECT_TRUE(response.body.empty());
  }
  EXPECT_TRUE(server.Requests().empty());
}

TEST_F(HttpGetTest, UsesTheSystemProxyWithItsCredentials) {
  server.Answer(200, "3");
  server.RequireProxyAuthorization(true);
  const std::string proxy = "http://vumo:geheim@127.0.0.1:" + std::to_string(server.Port());
  setenv("http_proxy", proxy.c_str(), 1);
  const THttpResponse response = HttpGet("http://updates.invalid/checkUpdate?major=5", 5000);
  EXPECT_TRUE(response.ok);
  EXPECT_EQ(response.body, "3");
  ASSERT_GE(server.Requests().size(), 2u);
  EXPECT_EQ(server.RequestLine(0), "GET http://updates.invalid/checkUpdate?major=5 HTTP/1.1")
      << "the proxy gets the whole address";
  // "vumo:geheim" in Base64
  EXPECT_NE(server.Requests().back().find("Proxy-Authorization: Basic dnVtbzpnZWhlaW0="), std::string::npos);
}

// The proxy's credentials go out only over the scheme its setting names. The
// HTTP layer reaches no proxy over TLS: one named https:// is not used, and
// the request does not go round it either; one named http://, or without a
// scheme, is used with its credentials. Proxy and service are sockets on
// the loopback address that keep every byte they receive.
TEST_F(HttpGetTest, ProxyCredentialsGoOnlyOverTheSchemeTheSettingNames) {
  struct Case {
    std::string scheme;
    bool used;
  };
  const Case cases[] = {{"https://", false}, {"HTTPS://", false}, {"http://", true}, {"", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scheme);
    TLocalHttpServer proxy;
    TLocalHttpServer service;
    proxy.RequireProxyAuthorization(true);
    const std::string at = "werkstatt:geheim@127.0.0.1:" + std::to_string(proxy.Port());
    setenv("https_proxy", (c.scheme + at).c_str(), 1);
    const std::string url = "https://127.0.0.1:" + std::to_string(service.Port()) + "/checkUpdate?major=5";
    const THttpResponse response = HttpGet(url, 2000);
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 200) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_FALSE(response.ok);
    EXPECT_TRUE(service.Received().isEmpty()) << "nothing goes round the proxy";
    if (c.used) {
      EXPECT_EQ(response.proxyRefusal, "");
      ASSERT_FALSE(proxy.Requests().empty());
      EXPECT_EQ(proxy.RequestLine(0).rfind("CONNECT 127.0.0.1:" + std::to_string(service.Port()), 0), 0u)
          << proxy.RequestLine(0);
      // "werkstatt:geheim" in Base64, as the http:// setting asks.
      EXPECT_NE(proxy.Received().indexOf("Proxy-Authorization: Basic d2Vya3N0YXR0OmdlaGVpbQ=="), -1);
    } else {
      EXPECT_TRUE(proxy.Received().isEmpty()) << proxy.Received().toStdString();
      EXPECT_NE(response.proxyRefusal.find("\"https://127.0.0.1\" kann nicht verwendet werden"),
                std::string::npos)
          << response.proxyRefusal;
      EXPECT_EQ(response.proxyRefusal.find("geheim"), std::string::npos);
      EXPECT_EQ(response.proxyRefusal.find("werkstatt"), std::string::npos);
    }
  }
}

TEST_F(HttpGetTest, AsyncDoneDoesNotRunAfterItsContextIsGone) {
  server.Answer(200, "3");
  bool ran = false;
  {
    QObject context;
    HttpGetAsync(server.BaseUrl(), &context, [&](const THttpResponse&) { ran = true; });
  }
  QCoreApplication::processEvents();
  EXPECT_FALSE(ran);

  QObject context;
  THttpResponse got;
  bool done = false;
  HttpGetAsync(server.BaseUrl(), &context, [&](const THttpResponse& r) {
    got = r;
    done = true;
  });
  EXPECT_FALSE(done) << "done runs through the event loop, never at once";
  while (!done) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  EXPECT_TRUE(got.ok);
  EXPECT_EQ(got.body, "3");
}

// A server with a self-signed certificate: the client must refuse it and send no request.
TEST_F(HttpGetTest, RefusesAnUntrustedCertificate) {
  ASSERT_TRUE(QSslSocket::supportsSsl()) << "no TLS backend";
  QFile pem(VUMO_SOURCE_DIR "/tests/platform/net/SelfSignedLocalhost.pem");
  ASSERT_TRUE(pem.open(QIODevice::ReadOnly));
  const QByteArray data = pem.readAll();
  QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
  configuration.setLocalCertificate(QSslCertificate(data, QSsl::Pem));
  configuration.setPrivateKey(QSslKey(data, QSsl::Rsa, QSsl::Pem));
  ASSERT_FALSE(configuration.localCertificate().isNull());
  ASSERT_FALSE(configuration.privateKey().isNull());

  QSslServer tls;
  tls.setSslConfiguration(configuration);
  int handshakes = 0;
  bool requestArrived = false;
  QObject::connect(&tls, &QSslServer::startedEncryptionHandshake, [&](QSslSocket*) { ++handshakes; });
  QObject::connect(&tls, &QTcpServer::pendingConnectionAvailable, [&] {
    while (QTcpSocket* socket = tls.nextPendingConnection())
      QObject::connect(socket, &QTcpSocket::readyRead, [&] { requestArrived = true; });
  });
  ASSERT_TRUE(tls.listen(QHostAddress::LocalHost, 0));

  const THttpResponse response =
      HttpGet("https://127.0.0.1:" + std::to_string(tls.serverPort()) + "/checkUpdate", 5000);
  EXPECT_FALSE(response.ok);
  EXPECT_EQ(response.status, 0);
  EXPECT_GE(handshakes, 1) << "the client did reach the server";
  QCoreApplication::processEvents();
  EXPECT_FALSE(requestArrived);
}

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  QCoreApplication app(argc, argv);
  return RUN_ALL_TESTS();
}
