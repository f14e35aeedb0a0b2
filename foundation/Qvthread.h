#pragma once
// Worker threads: a derived class supplies Run, the owner starts it, asks it
// to stop through a polled flag and reads its exit code.
#include <atomic>
#include <cstdint>

#include "Qvptr.h"
#include "Qvsync.h"

namespace qvt {

// Exit code of a thread that still runs.
constexpr std::uint32_t QVStillActive = 259;
// Exit code reported for an object that never had a thread.
constexpr std::uint32_t QVInvalidHandleExitCode = 0xC0000008u;

// A message queue any thread can post to without a lock.
class QVSynchronizer : public QVAtomic {
 public:
  // Kind of the message posted when a thread body ended by an exception.
  static constexpr std::int32_t MsgThreadException = 1;

  class MsgBase {
   public:
    explicit MsgBase(std::int32_t kind = 0, std::uint32_t word1 = 0, std::uint32_t word2 = 0)
        : kind(kind), word1(word1), word2(word2) {}
    virtual ~MsgBase() = default;

    std::int32_t kind;
    std::uint32_t word1;
    std::uint32_t word2;
    MsgBase* next = nullptr;
  };

  QVSynchronizer() = default;
  QVSynchronizer(const QVSynchronizer&) = delete;
  QVSynchronizer& operator=(const QVSynchronizer&) = delete;
  // Deletes the queued messages, head to tail.
  virtual ~QVSynchronizer();

  // Takes ownership of message and appends it to the queue.
  void Post(MsgBase* message);

 protected:
  // First queued message (null when none); the rest follow through next.
  const MsgBase* Head() const { return head_.load(std::memory_order_acquire); }

 private:
  std::atomic<MsgBase*> head_{nullptr};
  std::atomic<MsgBase*> tail_{nullptr};
  // Low 16 bits: posters at work; high 16 bits: a consumer at work.
  std::atomic<std::uint32_t> gate_{0};
  QVSRWLock lock_;
};

namespace detail {
class QVThreadState;
}

class QVThread : public QVSynchronizer {
 public:
  struct HandleCloser {
    void operator()(detail::QVThreadState* state) const;
  };

  // autoDelete: the thread deletes this object once its body has ended.
  explicit QVThread(bool autoDelete);
  // Without auto-delete: waits until the body has ended. A derived class
  // whose body uses its own members must stop the thread in its destructor.
  ~QVThread() override;

  virtual std::uint32_t Run() = 0;

  // priority 0 keeps the default; any other value becomes the thread's nice
  // value, negated (higher priority, lower nice), which may be refused.
  bool Start(std::int32_t priority = 0);
  bool IsRunning();
  // timeout in ms (0: no waiting); QVStillActive while the thread runs.
  std::uint32_t GetExitCode(std::uint32_t timeout);
  bool Stop(bool wait, std::uint32_t timeout);

  // The stop request that the body polls.
  bool StopRequested() const { return stopRequest_.load(std::memory_order_acquire); }
  // The system's id of the started thread (Linux thread id).
  std::uint32_t GetThreadId() const { return threadId_.load(std::memory_order_acquire); }

 private:
  static void ThreadProc(QVThread* self, detail::QVThreadState* state);

  std::atomic<bool> stopRequest_{false};
  bool autoDelete_;
  QVUniquePtr<detail::QVThreadState, HandleCloser> handle_;
  std::atomic<std::uint32_t> threadId_{0};
};

// The calling thread's system id (Linux thread id).
std::uint32_t CurrentThreadId();

}  // namespace qvt
