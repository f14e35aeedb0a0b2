#include "SystemProxy.h"

#include <QHostAddress>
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

// An address without its brackets, or none when text is no address.
QHostAddress AddressOf(QString text) {
  if (text.startsWith('[') && text.endsWith(']')) text = text.mid(1, text.size() - 2);
  QHostAddress address;
  if (!address.setAddress(text)) return QHostAddress();
  return address;
}

// Why a proxy setting cannot be used: its scheme without what follows (no
// user, no password), for the log.
std::string Unusable(const QString& scheme, const QString& host) {
  if (host.isEmpty() && (scheme.isEmpty() || scheme == "http" || scheme == "https"))
    return "Die Proxy-Einstellung nennt keinen Rechner; es wurde nichts gesendet.";
  const std::string setting = "Die Proxy-Einstellung \"" + scheme.toStdString() + "://" + host.toStdString() +
                              "\" kann nicht verwendet werden ";
  if (scheme == "https")
    return setting +
           "(eine verschlüsselte Verbindung zum Proxy ist nicht möglich, und unverschlüsselt gehen Benutzer "
           "und "
           "Kennwort nicht hinaus); es wurde nichts gesendet.";
  return setting + "(nur http:// ist möglich); es wurde nichts gesendet.";
}

}  // namespace

bool NoProxyExempts(const std::string& noProxy, const std::string& hostName) {
  QString host = QString::fromStdString(hostName).toLower();
  if (host.endsWith('.')) host.chop(1);
  const QHostAddress hostAddress = AddressOf(host);
  for (QString entry : QString::fromStdString(noProxy).split(',', Qt::SkipEmptyParts)) {
    entry = entry.trimmed().toLower();
    if (entry == "*") return true;
    if (entry.isEmpty()) continue;
    if (!hostAddress.isNull()) {
      // An address, or a range of them: bits of it compared, all when none are given.
      QString address = entry;
      int bits = -1;
      if (const qsizetype slash = entry.indexOf('/'); slash >= 0) {
        bool ok = false;
        bits = entry.mid(slash + 1).toInt(&ok);
        if (!ok || bits < 0) continue;
        address = entry.left(slash);
      } else if (entry.startsWith('[') && entry.contains("]:")) {
        address = entry.left(entry.indexOf("]:") + 1);  // a port after it is not looked at
      } else if (entry.count(':') == 1) {
        address = entry.section(':', 0, 0);
      }
      const QHostAddress range = AddressOf(address);
      if (range.isNull() || range.protocol() != hostAddress.protocol()) continue;
      const int length = range.protocol() == QAbstractSocket::IPv6Protocol ? 128 : 32;
      if (hostAddress.isInSubnet(range, bits < 0 || bits > length ? length : bits)) return true;
      continue;
    }
    // A name: itself and every name below it; a port after it is not looked at.
    if (entry.startsWith('[')) continue;
    entry = entry.section(':', 0, 0);
    if (entry.startsWith('.')) entry.remove(0, 1);
    if (entry.endsWith('.')) entry.chop(1);
    if (entry.isEmpty()) continue;
    if (host == entry || host.endsWith("." + entry)) return true;
  }
  return false;
}

bool GetSystemProxy(const std::string& forUrl, bool& enabled, std::string& host, std::string& user,
                    std::string& password, int& port, std::string* unusable) {
  enabled = false;
  if (unusable) unusable->clear();
  const QUrl target(QString::fromStdString(forUrl));
  // The system's lookup does not read every form of the variable alike.
  for (const char* name : {"no_proxy", "NO_PROXY"}) {
    const char* value = std::getenv(name);
    if (!value || !*value) continue;
    if (NoProxyExempts(value, target.host().toStdString())) return false;
    break;
  }
  const auto refuse = [&](const QString& scheme, const QString& proxyHost) {
    enabled = true;
    if (unusable) *unusable = Unusable(scheme, proxyHost);
    return false;
  };
  const QList<QNetworkProxy> proxies = QNetworkProxyFactory::systemProxyForQuery(QNetworkProxyQuery(target));
  for (const QNetworkProxy& proxy : proxies) {
    if (proxy.type() == QNetworkProxy::Socks5Proxy) return refuse("socks5", proxy.hostName());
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
  if (text.find("://") == std::string::npos) text = "http://" + text;
  const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || url.host().isEmpty()) return refuse(scheme, QString());
  // The HTTP layer reaches a proxy in the clear only: a setting that names
  // https:// asks for what protects the credentials, and is never downgraded.
  if (scheme != "http") return refuse(scheme, url.host());
  enabled = true;
  host = url.host().toStdString();
  user = url.userName(QUrl::FullyDecoded).toStdString();
  password = url.password(QUrl::FullyDecoded).toStdString();
  port = url.port(80);
  return true;
}
