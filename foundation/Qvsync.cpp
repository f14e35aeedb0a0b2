/*
 * Implements the event behind the handle classes, the mapping from errno values to exceptions, and
 * the critical section. An event's state lives in a reference-counted EventObject; named ones are
 * also listed in a process-wide map that holds plain pointers without owning them. Opening and
 * destroying a named event both take the map's mutex, so a lookup cannot meet a deleted object.
 * Unlock on an event signals it, and Wait consumes that signal.
 */
#include "Qvsync.h"

#include <cerrno>
#include <map>
#include <string>

#include "Qvsyserror.h"

namespace qvt {

namespace {

class EventObject : public detail::QVKernelObject {
 public:
  explicit EventObject(std::string name) : name_(std::move(name)) {}

  std::uint32_t Wait(std::uint32_t timeout) override {
    std::unique_lock<std::mutex> lock(mutex_);
    // The flag is tested before sleeping, so a signal set earlier is not lost. Several Set calls
    // without a waiter still leave a single signal.
    if (!detail::WaitFor(cv_, lock, timeout, [this] { return signalled_; })) return QVWaitTimeout;
    signalled_ = false;  // auto-reset: the waiter consumes the signal
    return QVWaitSignaled;
  }

  void Set() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      signalled_ = true;
    }
    cv_.notify_one();
  }

  // The named event of this process, a new reference to it.
  static EventObject* Open(const std::string& name);

 protected:
  void Destroy() override;

 private:
  std::string name_;
  std::mutex mutex_;
  std::condition_variable cv_;
  bool signalled_ = false;
};

std::mutex& NamesMutex() {
  static std::mutex mutex;
  return mutex;
}

std::map<std::string, EventObject*>& Names() {
  static std::map<std::string, EventObject*> names;
  return names;
}

EventObject* EventObject::Open(const std::string& name) {
  // Unnamed events are not listed, so each call gives a separate one.
  if (name.empty()) return new EventObject(name);
  std::lock_guard<std::mutex> lock(NamesMutex());
  auto& names = Names();
  if (auto found = names.find(name); found != names.end()) {
    // Once the count is 0 the object cannot be revived, but it is still readable: Destroy needs
    // the mutex held here before it can delete.
    if (found->second->TryAddRef()) return found->second;
    names.erase(found);  // its last holder is closing it right now
  }
  auto* event = new EventObject(name);
  names.emplace(name, event);
  return event;
}

void EventObject::Destroy() {
  if (!name_.empty()) {
    std::lock_guard<std::mutex> lock(NamesMutex());
    auto& names = Names();
    // The name may already belong to a newer event put there by Open, so the entry goes only if it
    // is this object.
    if (auto found = names.find(name_); found != names.end() && found->second == this) names.erase(found);
  }
  delete this;
}

}  // namespace

// The types thrown all derive from QVESyncObject, so one handler for that catches them.
void QVSyncObject::ThrowError(int code) {
  if (code == 0) return;
  const QVStringA text = GetErrorText(code);
  switch (code) {
    case EBADF:
      throw QVESyncObjectInvalidHandle(text);
    case EACCES:
    case EPERM:
      throw QVESyncObjectAccessDenied(text);
    case EEXIST:
      throw QVESyncObjectAlreadyExists(text);
    default:
      throw QVESyncObject(text);
  }
}

std::uint32_t QVHandle::Wait(std::uint32_t timeout) {
  detail::QVKernelObject* object = Get();
  return object ? object->Wait(timeout) : QVWaitFailed;
}

QVEvent::QVEvent(const QVStringA& name) : QVHandle(EventObject::Open(name.StdStr())) {}

std::uint32_t QVEvent::Unlock() {
  // The cast holds because the constructor stores nothing but an EventObject.
  if (auto* event = static_cast<EventObject*>(Get())) event->Set();
  return 0;
}

QVSRWLockBasicReentrant::QVSRWLockBasicReentrant(std::shared_mutex* lockWord) : QVSRWLockBasic(lockWord) {
  // If this throws, the destructor does not run, so no uncreated key is deleted.
  if (const int error = pthread_key_create(&tlsIndex_, nullptr)) ThrowError(error);
}

QVSRWLockBasicReentrant::~QVSRWLockBasicReentrant() { pthread_key_delete(tlsIndex_); }

QVCriticalSection::QVCriticalSection(std::uint32_t spinCount) : spinCount_(spinCount) {}

std::uint32_t QVCriticalSection::Lock() {
  // A spin count of 0 goes straight to the blocking lock. The owner succeeds at once and must call
  // Unlock once per Lock.
  for (std::uint32_t i = 0; i < spinCount_; ++i)
    if (mutex_.try_lock()) return 0;
  mutex_.lock();
  return 0;
}

std::uint32_t QVCriticalSection::Unlock() {
  mutex_.unlock();
  return 0;
}

}  // namespace qvt
