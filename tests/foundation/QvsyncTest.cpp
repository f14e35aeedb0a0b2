/*
 * Exercises the synchronization objects with real threads and with zero or short waits. An event
 * is signalled by Unlock and used up by the wait that sees it, whereas a critical section belongs
 * to a thread and counts its locks. Where two threads meet, a second event or a join fixes the
 * order, so no check depends on a sleep. The last part checks how error codes become exception
 * classes.
 */
#include "Qvsync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

using namespace qvt;

TEST(QVEvent, WaitWithoutSignalTimesOut) {
  QVEvent event;
  EXPECT_EQ(event.Wait(0), QVWaitTimeout);
  EXPECT_EQ(event.Wait(5), QVWaitTimeout);
}

TEST(QVEvent, SignalIsConsumedByOneWait) {
  QVEvent event;
  event.Unlock();
  event.Unlock();  // several signals before a wait count as one
  EXPECT_EQ(event.Wait(0), QVWaitSignaled);
  EXPECT_EQ(event.Wait(0), QVWaitTimeout);
}

TEST(QVEvent, WakesAWaitingThread) {
  QVEvent event;
  // Starts at a value that differs from the expected result, so the final check shows that the
  // waiter stored something.
  std::atomic<std::uint32_t> result{999};
  std::thread waiter([&] { result = event.Wait(QVInfinite); });
  // May come before or after the waiter blocks. The signal stays set until a wait takes it, so
  // both orders end the thread.
  event.Unlock();
  waiter.join();
  EXPECT_EQ(result, QVWaitSignaled);
}

TEST(QVEvent, LockWaitsForTheSignal) {
  QVEvent event;
  event.Unlock();
  EXPECT_EQ(event.Lock(), QVWaitSignaled);
  EXPECT_EQ(event.Wait(0), QVWaitTimeout);
}

TEST(QVEvent, HandleUnlockChangesNothing) {
  QVEvent event;
  event.QVHandle::Unlock();
  EXPECT_EQ(event.Wait(0), QVWaitTimeout);
}

TEST(QVEvent, SameNameIsOneEvent) {
  QVEvent first(QVStringA("VUMO-test-event"));
  QVEvent second(QVStringA("VUMO-test-event"));
  QVEvent other(QVStringA("VUMO-other-event"));
  first.Unlock();
  EXPECT_EQ(other.Wait(0), QVWaitTimeout);
  EXPECT_EQ(second.Wait(0), QVWaitSignaled);
}

TEST(QVCriticalSection, WaitFailsWithoutBlocking) {
  QVCriticalSection section(4000);
  EXPECT_EQ(section.Wait(0), QVWaitFailed);
  EXPECT_EQ(section.Wait(QVInfinite), QVWaitFailed);
}

TEST(QVCriticalSection, ReentrantForOwnerExclusiveForOthers) {
  QVCriticalSection section(4000);
  QVEvent tried;
  std::atomic<bool> entered{false};
  section.Lock();
  section.Lock();
  std::thread other([&] {
    // Sent just before the lock attempt, so the main thread goes on only once the rival is
    // running.
    tried.Unlock();
    QVLock lock(section);
    entered = true;
  });
  ASSERT_EQ(tried.Wait(QVInfinite), QVWaitSignaled);
  // Two locks by the owner need two unlocks; this one brings the count from 2 to 1.
  section.Unlock();
  EXPECT_FALSE(entered);  // still held once
  section.Unlock();
  other.join();
  EXPECT_TRUE(entered);
}

TEST(QVLock, ReleasesWhenAnExceptionPasses) {
  QVCriticalSection section(0);
  try {
    QVLock lock(section);
    throw std::runtime_error("x");
  } catch (const std::runtime_error&) {
  }
  std::atomic<bool> entered{false};
  // Needs its own thread: the section lets its owner in again, so locking here would succeed even
  // if the exception had left it held.
  std::thread other([&] {
    QVLock lock(section);
    entered = true;
  });
  other.join();
  EXPECT_TRUE(entered);
}

TEST(QVSyncObject, ThrowErrorMapsTheCode) {
  EXPECT_NO_THROW(QVSyncObject::ThrowError(0));
  auto message = [](int code) { return std::string(std::strerror(code)); };
  try {
    QVSyncObject::ThrowError(EACCES);
    // Reached only if ThrowError returns instead of throwing.
    ADD_FAILURE();
  } catch (const QVESyncObjectAccessDenied& e) {
    EXPECT_EQ(e.what(), message(EACCES));
  }
  try {
    QVSyncObject::ThrowError(EEXIST);
    ADD_FAILURE();
  } catch (const QVESyncObjectAlreadyExists& e) {
    EXPECT_EQ(e.what(), message(EEXIST));
  }
  try {
    QVSyncObject::ThrowError(EBADF);
    ADD_FAILURE();
  } catch (const QVESyncObjectInvalidHandle& e) {
    EXPECT_EQ(e.what(), message(EBADF));
  }
  try {
    // A code without a class of its own must arrive as the plain base class. The specific handlers
    // come first because C++ takes the first handler that matches.
    QVSyncObject::ThrowError(ENOENT);
    ADD_FAILURE();
  } catch (const QVESyncObjectAccessDenied&) {
    ADD_FAILURE();
  } catch (const QVESyncObjectAlreadyExists&) {
    ADD_FAILURE();
  } catch (const QVESyncObjectInvalidHandle&) {
    ADD_FAILURE();
  } catch (const QVESyncObject& e) {
    EXPECT_EQ(e.what(), message(ENOENT));
  }
}

TEST(QVSRWLock, BuildsAndActsAsItsEvent) {
  QVSRWLock lock;
  EXPECT_EQ(lock.Wait(0), QVWaitTimeout);
  lock.Unlock();
  EXPECT_EQ(lock.Wait(0), QVWaitSignaled);
}
