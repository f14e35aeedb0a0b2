#pragma once
// The start's own work on the database once its check has found the file
// sound: the planner's statistics and the lookup indexes the file lacks,
// then the due automatic backup.
// It runs on a thread and connections of its own, beside the window and the
// user's saves: an index being made gives way to every write of the program
// and is made again once no write has needed the file for a while; a backup
// copy that a save went into is made again after that while. Ending it early
// breaks off what runs and waits for the thread.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Tvumoindexes.h"
#include "Vumobackup.h"

class TSQL;

class TStartJobs {
 public:
  struct TPlan {
    std::string databasePath;
    std::vector<TLookupIndex> indexes;  // those to make
    bool statistics = false;            // LookupStatistics to lay in
    bool backup = false;
    std::string backupFolder;  // FindBackupFolder's, read on the main thread
    // How long no write may have needed the file before an index that gave
    // way is made again; the pause, too, before a copy a save went into is
    // made again.
    std::chrono::milliseconds quietBeforeRetry{10000};
    // How often each index and the backup are tried at most.
    int attempts = 3;
    // Given the connection that makes the indexes, before it works; called
    // once each backup copy is written, before it is judged. For tests.
    std::function<void(TSQL& connection)> opened;
    std::function<void()> copyWritten;
  };

  explicit TStartJobs(TPlan plan);
  ~TStartJobs();
  TStartJobs(const TStartJobs&) = delete;
  TStartJobs& operator=(const TStartJobs&) = delete;

  bool Finished() const { return finished_; }
  // Of 1000: the statistics and indexes first, then the copy.
  int Progress() const;
  // The indexes are done; the backup's turn has come.
  bool BackingUp() const { return backingUp_; }
  // How often an index being made gave way to a write.
  int GaveWay() const { return gaveWay_; }

  // Once Finished: WriteAutomaticBackup's result and target of the last try,
  // and whether every index was made (those not made are tried at the next
  // start), and the statistics laid in.
  int32_t BackupResult() const { return backupResult_; }
  const std::string& BackupPath() const { return backupPath_; }
  bool IndexesMade() const { return indexesMade_; }
  bool StatisticsLaidIn() const { return statisticsLaidIn_; }

 private:
  void Run();
  // One piece of that work (an index, the statistics), given way and tried
  // again as the plan says; false when it failed.
  bool Attempt(TSQL& writer, const std::function<bool()>& work);
  // Until no write has needed the file for the quiet while (sinceGiveWay),
  // or for that while at all; false when ended meanwhile.
  bool AwaitQuiet(bool sinceGiveWay);

  const TPlan plan_;
  std::uint64_t databaseBytes_ = 0;
  std::atomic<std::size_t> indexesDone_{0};
  std::atomic<bool> backingUp_{false};
  std::atomic<bool> finished_{false};
  std::atomic<bool> cancelled_{false};
  std::atomic<int> gaveWay_{0};
  bool indexesMade_ = true;
  bool statisticsLaidIn_ = false;
  int32_t backupResult_ = kBackupNoFolder;
  std::string backupPath_;
  TAutoBackupControl backup_;
  std::mutex mutex_;  // guards writer_
  std::condition_variable wake_;
  TSQL* writer_ = nullptr;
  std::thread thread_;
};
