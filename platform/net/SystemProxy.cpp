#include "SystemProxy.h"

#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QNetworkProxyQuery>
#include <QUrl>

#include <cstdlib>

namespace {

// Any outside web address: the desktop settings hold one proxy for all of
// them, a proxy script may pick one per address.
const char* const kProbeUrl = "http://example.com/";

// The first of the proxy variables that is set and not empty.
std::string ProxyVariable() {
  for (const char* name : {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY"}) {
    const char* value = std::getenv(name);
    if (value && *value) return value;
  }
  return std::string();
}

}  // namespace

bool GetSystemProxy(bool& enabled, std::string& host, std::string& user, std::string& password, int& port) {
  enabled = false;
  const QList<QNetworkProxy> proxies =
      QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(QUrl(kProbeUrl)));
  for (const QNetworkProxy& proxy : proxies) {
    if (proxy.type() != QNetworkProxy::HttpProxy || proxy.hostName().isEmpty()) continue;
    enabled = true;
    host = proxy.hostName().toStdString();
    user = proxy.user().toStdString();
    password = proxy.password().toStdString();
    port = proxy.port();
    return true;
  }

  std::string text = ProxyVariable();
  if (text.empty()) return false;
  enabled = true;
  if (text.find("://") == std::string::npos) text = "http://" + text;
  const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
  if (!url.isValid() || url.host().isEmpty()) return false;
  host = url.host().toStdString();
  user = url.userName(QUrl::FullyDecoded).toStdString();
  password = url.password(QUrl::FullyDecoded).toStdString();
  port = url.port(url.scheme() == "https" ? 443 : 80);
  return true;
}
