#pragma once
// The update check at start: one GET to the maker's update service in the
// background. A positive number as answer means updates exist; the thread
// then tells the main thread and ends without waiting for it, so no window
// of the main thread can hold the thread (or the main window's close) up.
#include <QThread>

#include <atomic>
#include <string>

// The service's address from the registry value UpdateHost (key
// "SOFTWARE\Brova Tellmar Solutions\VUDado\VUMO\"): a host name, with a port
// if needed, spoken to over https; http only when the value says "http://"
// itself. Empty when the value is missing or no usable address, and then no
// request is ever sent.
std::string GetUpdateServiceBase();

// The service's address of resource ("checkUpdate", "listUpdates") for the
// program version's first three parts:
// base + "/checkUpdate?major=5&minor=8&release=38"; empty without a service.
std::string UpdateServiceUrl(const std::string& resource);

struct THttpResponse;
// Writes to the log why the proxy settings could not be used for a request,
// when that is why it failed.
void LogProxyRefusal(const THttpResponse& response);

// The time-out of each request to the service (10 s).
extern std::atomic<int> UpdateServiceTimeoutMs;

class TVUMOUpdateNotifierThread : public QThread {
  Q_OBJECT

 public:
  // Created suspended unless createSuspended is false; Start runs Execute once.
  explicit TVUMOUpdateNotifierThread(bool createSuspended = true, QObject* owner = nullptr);
  // Asks the thread to end and waits for Execute to return; a request
  // under way is dropped at once.
  ~TVUMOUpdateNotifierThread() override;

  void Start() { start(); }
  void Terminate() { requestInterruption(); }

 Q_SIGNALS:
  // Sent from the thread when the service answers a number above 0; a
  // receiver on the main thread gets it queued (the update command there).
  void UpdatesAvailable();

 protected:
  void run() override { Execute(); }
  void Execute();
};
