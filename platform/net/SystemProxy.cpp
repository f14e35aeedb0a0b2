#include "SystemProxy.h"

#include <QNetworkProxy>
#include <QNetworkProxyFactory>
#include <QNetworkProxyQuery>
#include <QUrl>

#include <cstdlib>

namespace {

// The first of the proxy variables that is set and not empty.
std::string ProxyVariable() {
  for (const char* name : {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY"}) {
    const char* value = std::getenv(name);
    if (value && *value) return value;
  }
  return std::string();
}

// Whether no_proxy (or NO_PROXY) exempts host: "*", or an entry that is the
// host or a domain it lies in (".example.com" and "example.com" alike); a
// port after an entry is not looked at.
bool ExemptFromProxy(const QString& host) {
  for (const char* name : {"no_proxy", "NO_PROXY"}) {
    const char* value = std::getenv(name);
    if (!value || !*value) continue;
    const QString wanted = host.toLower();
    for (QString entry : QString::fromUtf8(value).split(',', Qt::SkipEmptyParts)) {
      entry = entry.trimmed().toLower();
      if (entry == "*") return true;
      if (!entry.startsWith('[')) entry = entry.section(':', 0, 0);
      if (entry.startsWith('.')) entry.remove(0, 1);
      if (entry.isEmpty()) continue;
      if (wanted == entry || wanted.endsWith("." + entry)) return true;
    }
    return false;
  }
  return false;
}

}  // namespace

bool GetSystemProxy(const std::string& forUrl, bool& enabled, std::string& host, std::string& user,
                    std::string& password, int& port) {
  enabled = false;
  const QUrl target(QString::fromStdString(forUrl));
  // The system's lookup does not read every form of the variable alike.
  if (ExemptFromProxy(target.host())) return false;
  const QList<QNetworkProxy> proxies = QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(target));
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
