#include "Vumostartcheck.h"

#include <utility>

#include "Vumoinit.h"

TDeferredDatabaseCheck::TDeferredDatabaseCheck(std::string path, TVerdict verdict)
    : thread_([this, path = std::move(path), verdict = std::move(verdict)] { Run(path, verdict); }) {}

TDeferredDatabaseCheck::~TDeferredDatabaseCheck() {
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    cancelled_ = true;
    if (reader_) reader_->Interrupt();
  }
  if (thread_.joinable()) thread_.join();
}

void TDeferredDatabaseCheck::Run(const std::string& path, const TVerdict& verdict) {
  TSQL reader;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    if (cancelled_) return;
    if (reader.OpenReadOnly(path)) reader_ = &reader;
  }
  // The search for set-aside AUs reads every AU too; it is quick, so its
  // answer is there long before the whole file is read.
  if (reader_) HasIncompleteAUs = FindIncompleteAUs(reader);
  // A file this connection cannot open could not be checked, which is not a
  // finding of damage.
  const TSQL::TCheck check = reader_ ? reader.CheckDatabase() : TSQL::TCheck::Locked;
  bool cancelled = false;
  {
    const std::lock_guard<std::mutex> lock(mutex_);
    reader_ = nullptr;
    cancelled = cancelled_;
  }
  reader.Close();
  // An interrupted check fails as damaged; its verdict means nothing.
  if (!cancelled) verdict(check);
}
