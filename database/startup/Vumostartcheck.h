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

  // How long no write may have needed the file before a check that gave way
  // starts again.
  static constexpr std::chrono::milliseconds kQuietBeforeRestart{10000};

  // Starts the check of the database file at path; verdict runs once, on the
  // worker thread, after HasIncompleteAUs is set: CheckDatabase's answer, or
  // Locked when the file could not be opened for reading (the flag is then
  // left as it was).
  TDeferredDatabaseCheck(std::string path, TVerdict verdict,
                         std::chrono::milliseconds quietBeforeRestart = kQuietBeforeRestart);
  // Breaks off a check still running, whose verdict is then never given,
  // and waits for the thread.
  ~TDeferredDatabaseCheck();
  TDeferredDatabaseCheck(const TDeferredDatabaseCheck&) = delete;
  TDeferredDatabaseCheck& operator=(const TDeferredDatabaseCheck&) = delete;

  // How often the check gave way to a write so far.
  int GaveWay() const;

 private:
  void Run(const std::string& path, const TVerdict& verdict);
  // One reading of the whole file; false when it gave way or was cancelled.
  bool CheckOnce(const std::string& path, TSQL::TCheck& check);
  // Waits until no write has needed the file for the quiet time; false when
  // cancelled meanwhile.
  bool AwaitQuiet();

  const std::chrono::milliseconds quiet_;
  mutable std::mutex mutex_;  // guards reader_, cancelled_ and gaveWay_
  std::condition_variable wake_;
  TSQL* reader_ = nullptr;
  bool cancelled_ = false;
  int gaveWay_ = 0;
  std::thread thread_;
};
