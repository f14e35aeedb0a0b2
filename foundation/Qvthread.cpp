#include "Qvthread.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <system_error>
#include <thread>

namespace qvt {

namespace detail {

// Stands for the thread handle: it knows whether the thread has ended and
// its exit code, and outlives an auto-deleted object.
class QVThreadState : public QVKernelObject {
 public:
  std::uint32_t Wait(std::uint32_t timeout) override {
    std::unique_lock<std::mutex> lock(mutex_);
    return WaitFor(cv_, lock, timeout, [this] { return ended_; }) ? QVWaitSignaled : QVWaitTimeout;
  }

  std::uint32_t ExitCode() {
    std::lock_guard<std::mutex> lock(mutex_);
    return ended_ ? exitCode_ : QVStillActive;
  }

  void Finish(std::uint32_t exitCode) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      exitCode_ = exitCode;
      ended_ = true;
    }
    cv_.notify_all();
  }

  void SetThreadId(std::uint32_t id) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      threadId_ = id;
    }
    cv_.notify_all();
  }

  std::uint32_t WaitForThreadId() {
    std::unique_lock<std::mutex> lock(mutex_);
    cv_.wait(lock, [this] { return threadId_ != 0; });
    return threadId_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  bool ended_ = false;
  std::uint32_t exitCode_ = 0;
  std::uint32_t threadId_ = 0;
};

}  // namespace detail

std::uint32_t CurrentThreadId() { return static_cast<std::uint32_t>(gettid()); }

QVSynchronizer::~QVSynchronizer() {
  MsgBase* message = head_.load(std::memory_order_acquire);
  while (message) {
    MsgBase* next = message->next;
    delete message;
    message = next;
  }
}

void QVSynchronizer::Post(MsgBase* message) {
  message->next = nullptr;
  for (std::uint32_t gate = gate_.load(); !gate_.compare_exchange_weak(gate, gate + 1);)
    std::this_thread::yield();
  while ((gate_.load(std::memory_order_acquire) >> 16) != 0) std::this_thread::yield();
  // Only the poster that found no tail makes its message the head, so no
  // message is lost when several post into an empty queue at once.
  MsgBase* old = tail_.exchange(message, std::memory_order_acq_rel);
  if (old)
    old->next = message;
  else
    head_.store(message, std::memory_order_release);
  for (std::uint32_t gate = gate_.load(); !gate_.compare_exchange_weak(gate, gate - 1);)
    std::this_thread::yield();
}

void QVThread::HandleCloser::operator()(detail::QVThreadState* state) const {
  if (state) state->Release();
}

QVThread::QVThread(bool autoDelete) : autoDelete_(autoDelete) {}

QVThread::~QVThread() {
  if (!autoDelete_) Stop(true, QVInfinite);
}

bool QVThread::Start(std::int32_t priority) {
  if (IsRunning()) return false;
  // A request that came while the last body was ending would stop the new one.
  stopRequest_.store(false, std::memory_order_release);
  auto* state = new detail::QVThreadState;
  state->AddRef();  // the thread's own reference
  state->AddRef();  // ours for this call: an auto-deleted object may be gone before we return
  handle_ = QVUniquePtr<detail::QVThreadState, HandleCloser>(state);
  try {
    std::thread(&QVThread::ThreadProc, this, state).detach();
  } catch (const std::system_error&) {
    state->Release();
    state->Release();
    handle_ = QVUniquePtr<detail::QVThreadState, HandleCloser>();
    return false;
  }
  const std::uint32_t id = state->WaitForThreadId();
  if (priority != 0) setpriority(PRIO_PROCESS, static_cast<id_t>(id), std::clamp(-priority, -20, 19));
  state->Release();
  return true;
}

bool QVThread::IsRunning() { return GetExitCode(0) == QVStillActive; }

std::uint32_t QVThread::GetExitCode(std::uint32_t timeout) {
  detail::QVThreadState* state = handle_.Get();
  if (!state) return QVInvalidHandleExitCode;
  if (timeout != 0) state->Wait(timeout);
  return state->ExitCode();
}

bool QVThread::Stop(bool wait, std::uint32_t timeout) {
  if (!IsRunning()) return true;
  stopRequest_.store(true, std::memory_order_release);
  if (!wait) return true;
  return GetExitCode(timeout) != QVStillActive;
}

void QVThread::ThreadProc(QVThread* self, detail::QVThreadState* state) {
  const std::uint32_t id = CurrentThreadId();
  self->threadId_.store(id, std::memory_order_release);
  // Start returns only after this test, so a stop request made after Start
  // always reaches a running body.
  const bool runBody = !self->StopRequested();
  state->SetThreadId(id);
  std::uint32_t exitCode = 0;
  if (runBody) {
    try {
      exitCode = self->Run();
    } catch (...) {
      try {
        self->Post(new MsgBase(MsgThreadException));
      } catch (...) {
      }
    }
  }
  self->stopRequest_.store(false, std::memory_order_release);
  if (self->autoDelete_) delete self;
  state->Finish(exitCode);
  state->Release();
}

}  // namespace qvt
