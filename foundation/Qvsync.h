#pragma once
// Locking tools shared between threads: events, a re-entrant critical
// section, the scoped lock and the reader/writer lock family, built on the
// C++ library's mutexes and condition variables.
#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <shared_mutex>

#include "Qvexception.h"
#include "Qvptr.h"
#include "Qvstring.h"

namespace qvt {

// Results of Wait (and of Lock of the handle kinds).
enum QVWaitResult : std::uint32_t {
  QVWaitSignaled = 0,
  QVWaitTimeout = 128,
  QVWaitAbandoned = 129,
  QVWaitFailed = 130,
};

// A time-out that never ends.
constexpr std::uint32_t QVInfinite = 0xFFFFFFFFu;

namespace detail {

// Stands for a system handle's object: shared by reference count, freed
// when the last holder closes it.
class QVKernelObject {
 public:
  QVKernelObject() = default;
  QVKernelObject(const QVKernelObject&) = delete;
  QVKernelObject& operator=(const QVKernelObject&) = delete;

  void AddRef() { count_.fetch_add(1, std::memory_order_relaxed); }
  // A new reference unless the object is already being destroyed.
  bool TryAddRef() {
    std::int32_t n = count_.load(std::memory_order_relaxed);
    while (n > 0)
      if (count_.compare_exchange_weak(n, n + 1, std::memory_order_acq_rel)) return true;
    return false;
  }
  void Release() {
    if (count_.fetch_sub(1, std::memory_order_acq_rel) == 1) Destroy();
  }
  // Waits for the object; a result of QVWaitResult.
  virtual std::uint32_t Wait(std::uint32_t timeout) = 0;

 protected:
  virtual ~QVKernelObject() = default;
  virtual void Destroy() { delete this; }

 private:
  std::atomic<std::int32_t> count_{1};
};

// Waits on cv under lock until ready() or the time-out; false on time-out.
template <class Ready>
bool WaitFor(std::condition_variable& cv, std::unique_lock<std::mutex>& lock, std::uint32_t timeout,
             Ready ready) {
  if (timeout == QVInfinite) {
    cv.wait(lock, ready);
    return true;
  }
  return cv.wait_for(lock, std::chrono::milliseconds(timeout), ready);
}

}  // namespace detail

class QVSyncObject : public QVAtomic {
 public:
  virtual ~QVSyncObject() = default;
  virtual std::uint32_t Lock() = 0;
  virtual std::uint32_t Unlock() = 0;
  // timeout in milliseconds, QVInfinite allowed.
  virtual std::uint32_t Wait(std::uint32_t timeout) = 0;

  // Raises the exception for a system error code (errno); 0 does nothing.
  static void ThrowError(int code);
};

class QVHandle : public QVSyncObject {
 public:
  struct _Deleter {
    void operator()(detail::QVKernelObject* object) const {
      if (object) object->Release();
    }
  };

  std::uint32_t Lock() override { return Wait(QVInfinite); }
  std::uint32_t Unlock() override { return 0; }
  std::uint32_t Wait(std::uint32_t timeout) override;

 protected:
  explicit QVHandle(detail::QVKernelObject* object = nullptr) : handle_(object) {}
  detail::QVKernelObject* Get() const { return handle_.Get(); }

 private:
  QVUniquePtr<detail::QVKernelObject, _Deleter> handle_;
};

// Auto-reset event, not signalled at creation. Events of the same non-empty
// name are one event within this process (there are no system-wide named
// objects here).
class QVEvent : public QVHandle {
 public:
  explicit QVEvent(const QVStringA& name = QVStringA::Empty());
  // Signals the event; one waiter consumes the signal.
  std::uint32_t Unlock() override;
};

// The reader/writer family: nothing in the system takes these locks, so
// they carry their lock word but offer no locking of their own; through the
// slots they act as the event they derive from.
class QVSRWLockBasic : public QVEvent {
 protected:
  // The standard shared mutex stands for the system's slim lock, so it is
  // always there (no "missing entry point" mark).
  explicit QVSRWLockBasic(std::shared_mutex* lockWord) : lockWord_(lockWord) {}
  std::shared_mutex* LockWord() const { return lockWord_; }

 private:
  std::shared_mutex* lockWord_;
};

class QVSRWLockBasicReentrant : public QVSRWLockBasic {
 public:
  ~QVSRWLockBasicReentrant() override;

 protected:
  // Allocates the thread-local slot for re-entry counting (pthread key).
  explicit QVSRWLockBasicReentrant(std::shared_mutex* lockWord);

 private:
  pthread_key_t tlsIndex_;
};

class QVSRWLock : public QVSRWLockBasicReentrant {
 public:
  QVSRWLock() : QVSRWLockBasicReentrant(&lockWord_) {}

 private:
  std::shared_mutex lockWord_;
};

// Mutual exclusion, re-entrant for its owner; spins up to the spin count
// before it blocks. Wait is not possible on it and gives QVWaitFailed.
class QVCriticalSection : public QVSyncObject {
 public:
  explicit QVCriticalSection(std::uint32_t spinCount);
  std::uint32_t Lock() override;
  std::uint32_t Unlock() override;
  std::uint32_t Wait(std::uint32_t) override { return QVWaitFailed; }

 private:
  std::recursive_mutex mutex_;
  std::uint32_t spinCount_;
};

// Holds an object locked for one scope.
class QVLock {
 public:
  explicit QVLock(QVSyncObject& object) : object_(&object) { object_->Lock(); }
  explicit QVLock(QVSyncObject* object) : QVLock(*object) {}
  QVLock(const QVLock&) = delete;
  QVLock& operator=(const QVLock&) = delete;
  ~QVLock() { object_->Unlock(); }

 private:
  QVSyncObject* object_;
};

class QVESyncObject : public QVException {
 public:
  using QVException::QVException;
  ~QVESyncObject() override = default;
};

class QVESyncObjectInvalidHandle : public QVESyncObject {
 public:
  using QVESyncObject::QVESyncObject;
  ~QVESyncObjectInvalidHandle() override = default;
};

class QVESyncObjectAccessDenied : public QVESyncObject {
 public:
  using QVESyncObject::QVESyncObject;
  ~QVESyncObjectAccessDenied() override = default;
};

class QVESyncObjectAlreadyExists : public QVESyncObject {
 public:
  using QVESyncObject::QVESyncObject;
  ~QVESyncObjectAlreadyExists() override = default;
};

}  // namespace qvt
