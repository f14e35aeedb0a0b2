#pragma once
// The full reads of the database that the start leaves until the main window
// shows: the search for set-aside AUs (HasIncompleteAUs), then the engine's
// quick check, on a read-only connection and a thread of their own, so the
// start does not grow with the data.
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "Sqlclass.h"

class TDeferredDatabaseCheck {
 public:
  using TVerdict = std::function<void(TSQL::TCheck)>;

  // Starts the check of the database file at path; verdict runs once, on the
  // worker thread, after HasIncompleteAUs is set: CheckDatabase's answer, or
  // Locked when the file could not be opened for reading (the flag is then
  // left as it was).
  TDeferredDatabaseCheck(std::string path, TVerdict verdict);
  // Breaks off a check still running, whose verdict is then never given,
  // and waits for the thread.
  ~TDeferredDatabaseCheck();
  TDeferredDatabaseCheck(const TDeferredDatabaseCheck&) = delete;
  TDeferredDatabaseCheck& operator=(const TDeferredDatabaseCheck&) = delete;

 private:
  void Run(const std::string& path, const TVerdict& verdict);

  std::mutex mutex_;  // guards reader_ and cancelled_
  TSQL* reader_ = nullptr;
  bool cancelled_ = false;
  std::thread thread_;
};
