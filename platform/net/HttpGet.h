#pragma once
// One HTTP GET, as the update check sends it: certificate checking on, the
// desktop's proxy (GetSystemProxy), nothing read from or written to a cache,
// and a time-out for the whole request. Only http and https addresses are
// sent. The header carries no Qt.
#include <functional>
#include <string>

class QObject;

constexpr int kHttpGetTimeoutMs = 10000;

struct THttpResponse {
  bool ok = false;  // a 2xx status arrived, with the whole body, within the time-out
  int status = 0;   // the HTTP status; 0 when none arrived
  std::string body;
  // Why the proxy settings could not be used (a scheme such as socks5://,
  // a proxy without host), in German, for the log; nothing was sent then.
  std::string proxyRefusal;
};

// Sends the GET and waits for its end in a local event loop of the calling
// thread; for worker threads, which run no other events. Every failure (bad
// address, no network, certificate error, HTTP error status, time-out, a body
// above a few megabytes) gives ok false, and so does a request of a thread
// that is asked to end (QThread::requestInterruption) meanwhile.
THttpResponse HttpGet(const std::string& url, int timeoutMs = kHttpGetTimeoutMs);

// Starts the GET and returns at once; done runs later on the thread of
// context, through its event loop. Destroying context first cancels the
// request, and done never runs.
void HttpGetAsync(const std::string& url, QObject* context, std::function<void(const THttpResponse&)> done,
                  int timeoutMs = kHttpGetTimeoutMs);
