/*
 * Runs the database work that follows the start on one worker thread: Run lays in the statistics,
 * makes the indexes one by one and then writes the backup. The constructor starts the thread, and
 * the destructor cancels, keeps interrupting and joins it. Progress may be asked meanwhile. The
 * results are plain members written by the thread, so they may be read only once finished_ is
 * true.
 */
#include "Vumostartjobs.h"

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <utility>

#include "Sqlclass.h"

TStartJobs::TStartJobs(TPlan plan) : plan_(std::move(plan)) {
  backup_.written = plan_.copyWritten;
  if (plan_.backup) {
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(plan_.databasePath, ec);
    databaseBytes_ = ec ? 0 : bytes;
  }
  // Started last, as Run reads plan_ and backup_ without a lock.
  thread_ = std::thread([this] { Run(); });
}

TStartJobs::~TStartJobs() {
  cancelled_ = true;
  backup_.Cancel();
  // An interrupt that comes between two statements does nothing: it is
  // given until the thread has seen the end.
  while (!finished_) {
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      if (writer_) writer_->Interrupt();
    }
    wake_.notify_all();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (thread_.joinable()) thread_.join();
}

int TStartJobs::Progress() const {
  const std::size_t indexes = plan_.indexes.size() + (plan_.statistics ? 1 : 0);
  const int indexShare = indexes == 0 ? 0 : plan_.backup ? 500 : 1000;
  // With a backup, three indexes and the statistics, two steps done give 500 * 2 / 4 = 250; the
  // copy then fills the upper 500. Without indexes the copy has the whole 1000.
  int value = indexes == 0 ? 0 : static_cast<int>(indexShare * indexesDone_.load() / indexes);
  if (plan_.backup && databaseBytes_ > 0)
    value += static_cast<int>((1000 - indexShare) * std::min<std::uint64_t>(backup_.copied, databaseBytes_) /
                              databaseBytes_);
  return value;
}

void TStartJobs::Run() {
  if (!plan_.indexes.empty() || plan_.statistics) {
    TSQL writer;
    bool opened = false;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      opened = !cancelled_ && writer.Open(plan_.databasePath);
      if (opened) {
        writer.YieldToWriters(true);
        writer_ = &writer;
      }
    }
    if (opened && plan_.opened) plan_.opened(writer);
    indexesMade_ = opened;
    // First, as it is quick and every connection plans with it at once.
    if (plan_.statistics && !cancelled_) {
      statisticsLaidIn_ = opened && Attempt(writer, [&writer] { return LayInLookupStatistics(writer); });
      ++indexesDone_;
    }
    for (const TLookupIndex& index : plan_.indexes) {
      if (cancelled_) break;
      const std::string statement = CreateIndexStatement(index);
      // A search table is made in one transaction with its triggers.
      if (opened)
        indexesMade_ = Attempt(writer, [&] { return writer.Exec(statement, true) >= 0; }) && indexesMade_;
      ++indexesDone_;
    }
    {
      // The pointer goes under the lock before the connection closes, so the destructor cannot
      // interrupt one that is gone.
      const std::lock_guard<std::mutex> lock(mutex_);
      writer_ = nullptr;
    }
    writer.Close();
  }
  if (plan_.backup && !cancelled_) {
    backingUp_ = true;
    for (int attempt = 1;; ++attempt) {
      // Each try counts from zero, so Progress can fall back.
      backup_.copied = 0;
      backupResult_ = WriteAutomaticBackup(plan_.databasePath, plan_.backupFolder, backupPath_, backup_);
      if (backupResult_ != kBackupWrittenInto || attempt >= plan_.attempts || !AwaitQuiet(false)) break;
    }
  }
  // Set last: it ends the destructor's loop and releases the results.
  finished_ = true;
}

bool TStartJobs::Attempt(TSQL& writer, const std::function<bool()>& work) {
  for (int attempt = 1;; ++attempt) {
    // Cleared so that FaultCode speaks of this try alone.
    writer.ClearFault();
    if (work()) return true;
    // Any other failure is not waited out: the work is done at a later start.
    if (writer.FaultCode() != SQLITE_INTERRUPT || cancelled_) return false;
    ++gaveWay_;
    if (attempt >= plan_.attempts || !AwaitQuiet(true)) return false;
  }
}

bool TStartJobs::AwaitQuiet(bool sinceGiveWay) {
  std::unique_lock<std::mutex> lock(mutex_);
  const auto began = std::chrono::steady_clock::now();
  for (;;) {
    if (cancelled_) return false;
    const auto since =
        sinceGiveWay
            ? TSQL::SinceLastGiveWay()
            : std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - began);
    if (since >= plan_.quietBeforeRetry) return true;
    // With 10000 ms asked and 4000 passed, it waits 6000 and then measures again, as another write
    // may have come. The wait frees mutex_ for the destructor.
    wake_.wait_for(lock, plan_.quietBeforeRetry - since);
  }
}
