#include "Vumostartcheck.h"

#include <utility>

#include "Vumoinit.h"

TDeferredDatabaseCheck::TDeferredDatabaseCheck(std::string path, TVerdict verdict,
                                               std::chrono::milliseconds quietBeforeRestart)
    : quiet_(quietBeforeRestart),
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

int TDeferredDatabaseCheck::GaveWay() const {
  const std::lock_guard<std::mutex> lock(mutex_);
  return gaveWay_;
}

void TDeferredDatabaseCheck::Run(const std::string& path, const TVerdict& verdict) {
  TSQL::TCheck check = TSQL::TCheck::Locked;
  for (;;) {
    if (CheckOnce(path, check)) break;
    if (!AwaitQuiet()) return;
  }
  verdict(check);
}

bool TDeferredDatabaseCheck::CheckOnce(const std::string& path, TSQL::TCheck& check) {
  TSQL reader;
  bool opened = false;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (cancelled_) return false;
    if (reader.OpenReadOnly(path)) {
      reader_ = &reader;
      opened = true;
      reader.YieldToWriters(true);
    }
  }
  // The search for set-aside AUs reads every AU too; it is quick, so its
  // answer is there long before the whole file is read.
  const bool incomplete = opened && FindIncompleteAUs(reader);
  // A file this connection cannot open could not be checked, which is not a
  // finding of damage.
  check = opened ? reader.CheckDatabase() : TSQL::TCheck::Locked;
  bool cancelled = false;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    reader_ = nullptr;
    cancelled = cancelled_;
  }
  reader.Close();
  // An interrupted reading fails as damaged; its answer means nothing.
  if (cancelled) return false;
  if (reader.GaveWay()) {
    const std::lock_guard<std::mutex> lock(mutex_);
    ++gaveWay_;
    return false;
  }
  if (opened) HasIncompleteAUs = incomplete;
  return true;
}

bool TDeferredDatabaseCheck::AwaitQuiet() {
  std::unique_lock<std::mutex> lock(mutex_);
  for (;;) {
    if (cancelled_) return false;
    const auto since = TSQL::SinceLastGiveWay();
    if (since >= quiet_) return true;
    wake_.wait_for(lock, quiet_ - since);
  }
}
