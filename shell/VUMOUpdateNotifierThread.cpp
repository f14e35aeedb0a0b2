/*
 * Finds the update service through the registry, builds its request addresses and runs the check
 * in the background. Execute asks for "checkUpdate" and signals only a positive number. Without a
 * usable service the address stays empty from GetUpdateServiceBase onwards, and no request is
 * sent.
 */
#include "VUMOUpdateNotifierThread.h"

#include "HttpGet.h"
#include "Qvlogger.h"
#include "Registry.h"
#include "Strings.h"
#include "Tvumoconfiguration.h"

#include <QUrl>

// Atomic because the check reads it on its own thread.
std::atomic<int> UpdateServiceTimeoutMs{kHttpGetTimeoutMs};

void LogProxyRefusal(const THttpResponse& response) {
  if (response.proxyRefusal.empty()) return;
  if (qvt::QVLogger* logger = qvt::QVLogger::Instance())
    logger->Log(qvt::QVLogLevel::Error, qvt::QVStringA("Aktualisierungsprüfung: " + response.proxyRefusal));
}

std::string GetUpdateServiceBase() {
  TRegistry registry(HKEY_LOCAL_MACHINE);
  if (!registry.OpenKeyReadOnly(kVumoRegistryKey)) return "";
  std::string text = Trim(registry.ReadString("UpdateHost"));
  if (text.empty()) return "";
  // Has to come before the parsing: in "host:8443" QUrl could take the host for a scheme.
  if (text.find("://") == std::string::npos) text = "https://" + text;

  // Only a bare service address: no user, path, query or fragment.
  const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() || (scheme != "https" && scheme != "http") || url.host().isEmpty() ||
      !url.userInfo().isEmpty() || (!url.path().isEmpty() && url.path() != "/") || url.hasQuery() ||
      url.hasFragment())
    return "";
  // Drops a closing slash, since UpdateServiceUrl puts its own before the resource.
  return url.adjusted(QUrl::StripTrailingSlash | QUrl::RemovePath).toString().toStdString();
}

std::string UpdateServiceUrl(const std::string& resource) {
  const std::string base = GetUpdateServiceBase();
  if (base.empty()) return "";
  return base + "/" + resource + "?major=" + std::to_string(StrToInt(GetProgramVersion(1))) +
         "&minor=" + std::to_string(StrToInt(GetProgramVersion(2))) +
         "&release=" + std::to_string(StrToInt(GetProgramVersion(3)));
}

TVUMOUpdateNotifierThread::TVUMOUpdateNotifierThread(bool createSuspended, QObject* owner) : QThread(owner) {
  if (!createSuspended) start();
}

// The wait must stay: destroying a QThread that is still running aborts the program.
TVUMOUpdateNotifierThread::~TVUMOUpdateNotifierThread() {
  requestInterruption();
  wait();
}

void TVUMOUpdateNotifierThread::Execute() {
  // Every failure is the answer "0": no message, no window.
  int answer = 0;
  try {
    const std::string url = UpdateServiceUrl("checkUpdate");
    if (!url.empty()) {
      const THttpResponse response = HttpGet(url, UpdateServiceTimeoutMs);
      LogProxyRefusal(response);
      // "3" gives 3; a failed request or text that is no number gives 0.
      if (!response.ok || !TryStrToInt(Trim(response.body), answer)) answer = 0;
    }
  } catch (...) {
    answer = 0;
  }
  // After Terminate, even a positive answer is no longer signalled.
  if (answer > 0 && !isInterruptionRequested()) emit UpdatesAvailable();
}
