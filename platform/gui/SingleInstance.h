#pragma once
// One running instance per user. The claim is a lock (flock) on a file in the
// user's runtime folder, which two simultaneous starts cannot both win; the
// running instance listens on a local socket of the same name, through which
// a second start hands over its one request and ends.
#include <QObject>

#include <functional>
#include <string>

class QLocalServer;

// Outcome of TSingleInstance::Claim.
enum class TInstanceClaim {
  Claimed,  // this process is the one instance
  Running,  // another process holds the claim
  Failed,   // the lock could not be made (no usable runtime folder): the
            // program must not run unguarded
};

class TSingleInstance : public QObject {
 public:
  // name names the lock file and the socket ("VUMOMain").
  explicit TSingleInstance(std::string name, QObject* parent = nullptr);
  // Closes the socket and releases the claim.
  ~TSingleInstance() override;
  TSingleInstance(const TSingleInstance&) = delete;
  TSingleInstance& operator=(const TSingleInstance&) = delete;

  TInstanceClaim Claim();
  // Only with the claim held: listens for the hand-over. onRequest runs on
  // the main thread for each accepted request (the exact request, from a
  // process of this user); anything else is dropped.
  bool Listen(std::function<void()> onRequest);
  // The second start: sends the request to the running instance. False when
  // nobody listens yet (that instance is still starting) or it did not take it.
  bool HandOver(int timeoutMs = 2000) const;
  // The same to the instance listening at socketPath.
  static bool HandOverTo(const std::string& socketPath, int timeoutMs = 2000);

  // $XDG_RUNTIME_DIR when it is a private folder of ours (lstat: a folder,
  // no link, our owner, no group or other rights), else FallbackRuntimeDir,
  // created with mode 0700 and checked the same way; empty when neither is.
  static std::string RuntimeDir();
  // "vumo-<uid>" in the system's temporary folder ($TMPDIR, else /tmp).
  static std::string FallbackRuntimeDir();
  std::string LockPath() const;
  std::string SocketPath() const;

 private:
  void AcceptConnection();

  std::string name_;
  std::string dir_;
  int lockFd_ = -1;
  QLocalServer* server_ = nullptr;
  std::function<void()> onRequest_;
};
