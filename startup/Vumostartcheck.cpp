#include "Vumostartcheck.h"

#include <sqlite3.h>

#include <utility>

#include "Vumoinit.h"

TDeferredDatabaseCheck::TDeferredDatabaseCheck(std::string path, TVerdict verdict)
    : TDeferredDatabaseCheck(std::move(path), std::move(verdict), TOptions{}) {}

TDeferredDatabaseCheck::TDeferredDatabaseCheck(std::string path, TVerdict verdict, TOptions options)
    : options_(std::move(options)),
      thread_([this, path = std::move(path), verdict = std::move(verdict)] { Run(path, verdict); }) {}

TDeferredDatabaseCheck::~TDeferredDatabaseCheck() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    cancelled_ = true;
    if (reader_) reader_->Interrupt();
  }
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void TDeferredDatabaseCheck::Hold() {
  const std::lock_guard<std::mutex> lock(mutex_);
  held_ = true;
  if (reader_) reader_->Interrupt();
}

void TDeferredDatabaseCheck::Resume() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    held_ = false;
  }
  wake_.notify_all();
}

int TDeferredDatabaseCheck::GaveWay() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return gaveWay_;
}

void TDeferredDatabaseCheck::Run(const std::string& path, const TVerdict& verdict) {
  TSQL::TCheck check = TSQL::TCheck::Locked;
  for (bool first = true;; first = false) {
    if (!AwaitTurn(first)) return;
    const TOutcome outcome = ReadOnce(path, check);
    if (outcome == TOutcome::Cancelled) return;
    if (outcome == TOutcome::Done) break;
    const std::lock_guard<std::mutex> lock(mutex_);
    ++gaveWay_;
  }
  verdict(check);
}

TDeferredDatabaseCheck::TOutcome TDeferredDatabaseCheck::ReadOnce(const std::string& path,
                                                                  TSQL::TCheck& check) {
  TSQL reader;
  bool opened = false;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (cancelled_) return TOutcome::Cancelled;
    if (held_) return TOutcome::GaveWay;
    if (reader.OpenReadOnly(path)) {
      reader.YieldToWriters(true);
      reader_ = &reader;
      opened = true;
    }
  }
  if (opened && options_.opened) options_.opened(reader);
  // The search for set-aside AUs reads every AU too; it is quick, so its
  // answer is there long before the whole file is read.
  const bool incomplete = opened && FindIncompleteAUs(reader);
  // A file this connection cannot open could not be checked, which is not a
  // finding of damage.
  check = opened ? reader.CheckDatabase() : TSQL::TCheck::Locked;
  const bool interrupted = check == TSQL::TCheck::Interrupted || reader.FaultCode() == SQLITE_INTERRUPT;
  bool cancelled = false;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    reader_ = nullptr;
    cancelled = cancelled_;
  }
  reader.Close();
  if (cancelled) return TOutcome::Cancelled;
  // Broken off for a writer or by Hold: the answers mean nothing.
  if (interrupted) return TOutcome::GaveWay;
  if (opened) HasIncompleteAUs = incomplete;
  return TOutcome::Done;
}

bool TDeferredDatabaseCheck::AwaitTurn(bool first) {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (cancelled_) return false;
    if (!held_) {
      const auto since = TSQL::SinceLastGiveWay();
      if (first || since >= options_.quietBeforeRestart) return true;
      wake_.wait_for(lock, options_.quietBeforeRestart - since);
    } else {
      wake_.wait(lock);
    }
  }
}
