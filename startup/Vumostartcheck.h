#pragma once
// The full reads of the database that the start leaves until the main window
// shows: the search for set-aside AUs (HasIncompleteAUs), then the engine's
// quick check, on a read-only connection and a thread of their own, so the
// start does not grow with the data. The reading gives way to every write of
// the program: a write that finds the file busy breaks it off, and it starts
// again from the beginning once no write has needed the file for a while.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "Sqlclass.h"

class TDeferredDatabaseCheck {
 public:
  using TVerdict = std::function<void(TSQL::TCheck)>;

  struct TOptions {
    // How long no write may have needed the file before a reading that gave
    // way starts again.
    std::chrono::milliseconds quietBeforeRestart{10000};
    // Called with each reading connection once it is open, before it reads.
    std::function<void(TSQL& reader)> opened;
  };

  // Starts the check of the database file at path; verdict runs once, on the
  // worker thread, after HasIncompleteAUs is set: CheckDatabase's answer, or
  // Locked when the file could not be opened for reading (the flag is then
  // left as it was). A reading broken off for a writer gives no verdict; it
  // is read again.
  TDeferredDatabaseCheck(std::string path, TVerdict verdict);
  TDeferredDatabaseCheck(std::string path, TVerdict verdict, TOptions options);
  // Breaks off a check still running, whose verdict is then never given,
  // and waits for the thread.
  ~TDeferredDatabaseCheck();
  TDeferredDatabaseCheck(const TDeferredDatabaseCheck&) = delete;
  TDeferredDatabaseCheck& operator=(const TDeferredDatabaseCheck&) = delete;

  // While held, nothing is read: a reading under way is broken off, and the
  // check starts again after Resume (and the quiet while). For work of the
  // program's own that reads the whole file too.
  void Hold();
  void Resume();
  // How often a reading was broken off so far, for a writer or by Hold.
  int GaveWay() const;

 private:
  enum class TOutcome { Done, GaveWay, Cancelled };
  void Run(const std::string& path, const TVerdict& verdict);
  TOutcome ReadOnce(const std::string& path, TSQL::TCheck& check);
  // Waits until the check is not held and, but for the first reading, no
  // write has needed the file for the quiet while; false when cancelled
  // meanwhile.
  bool AwaitTurn(bool first);

  const TOptions options_;
  mutable std::mutex mutex_;  // guards reader_, cancelled_, held_ and gaveWay_
  std::condition_variable wake_;
  TSQL* reader_ = nullptr;
  bool cancelled_ = false;
  bool held_ = false;
  int gaveWay_ = 0;
  std::thread thread_;
};
