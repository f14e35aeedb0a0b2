/*
 * Runs small thread bodies and checks start, exit code, stop request, restart and self-deletion,
 * then the message queue under several posting threads. The bodies report through one event that
 * they have begun and wait on another, so a test can look at a thread while it is certainly
 * running. Objects that are not self-deleting are stopped and joined in their destructors.
 */
#include "Qvthread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>

using namespace qvt;

namespace {

// A body that returns a code once released, or throws.
class Worker : public QVThread {
 public:
  explicit Worker(std::uint32_t code = 7, bool autoDelete = false) : QVThread(autoDelete), code_(code) {}
  // Waits for the body here, because Run still uses the events and the code, which are gone once
  // this destructor has finished. Run ignores the stop request, so a started Worker needs its
  // release signal before it is destroyed.
  ~Worker() override { Stop(true, QVInfinite); }

  std::uint32_t Run() override {
    ++runs;
    started.Unlock();
    release.Wait(QVInfinite);
    if (throws) throw std::runtime_error("body failed");
    return code_;
  }

  // Follows the links from the head. Call it after the thread has ended, so that the body adds
  // nothing during the walk.
  int QueuedOfKind(std::int32_t kind) const {
    int count = 0;
    for (const MsgBase* m = Head(); m; m = m->next) count += m->kind == kind;
    return count;
  }

  QVEvent started;
  QVEvent release;
  std::atomic<int> runs{0};
  // A plain bool, so set it before Start; the new thread then sees the value.
  bool throws = false;

 private:
  std::uint32_t code_;
};

// Polls the stop request, as a body must.
class Poller : public QVThread {
 public:
  Poller() : QVThread(false) {}
  ~Poller() override { Stop(true, QVInfinite); }
  std::uint32_t Run() override {
    started.Unlock();
    while (!StopRequested()) proceed.Wait(1);
    return 3;
  }
  QVEvent started;
  // Left unsignalled by the test, so each Wait(1) times out and merely paces the loop.
  QVEvent proceed;
};

class SelfDeleting : public QVThread {
 public:
  explicit SelfDeleting(std::atomic<bool>& gone) : QVThread(true), gone_(gone) {}
  // The flag is a reference and must outlive the object, which the new thread may delete at any
  // time after Start.
  ~SelfDeleting() override { gone_ = true; }
  std::uint32_t Run() override { return 0; }

 private:
  std::atomic<bool>& gone_;
};

}  // namespace

TEST(QVThread, NeverStarted) {
  Worker worker;
  EXPECT_FALSE(worker.IsRunning());
  EXPECT_EQ(worker.GetExitCode(0), QVInvalidHandleExitCode);
  EXPECT_TRUE(worker.Stop(true, 0));
}

TEST(QVThread, ExitCodeOfTheBody) {
  Worker worker(7);
  ASSERT_TRUE(worker.Start());
  EXPECT_NE(worker.GetThreadId(), 0u);
  ASSERT_EQ(worker.started.Wait(QVInfinite), QVWaitSignaled);
  EXPECT_TRUE(worker.IsRunning());
  EXPECT_EQ(worker.GetExitCode(0), QVStillActive);
  EXPECT_FALSE(worker.Start());  // no second thread while it runs
  worker.release.Unlock();
  EXPECT_EQ(worker.GetExitCode(QVInfinite), 7u);
  EXPECT_FALSE(worker.IsRunning());
  EXPECT_EQ(worker.runs, 1);
}

TEST(QVThread, ThrowingBodyLeavesZeroAndOneMessage) {
  Worker worker(7);
  worker.throws = true;
  ASSERT_TRUE(worker.Start());
  worker.release.Unlock();
  EXPECT_EQ(worker.GetExitCode(QVInfinite), 0u);
  EXPECT_EQ(worker.QueuedOfKind(QVSynchronizer::MsgThreadException), 1);
}

TEST(QVThread, StopRequestIsSeenAndClearedAfterwards) {
  Poller poller;
  ASSERT_TRUE(poller.Start());
  ASSERT_EQ(poller.started.Wait(QVInfinite), QVWaitSignaled);
  // Only asks, without waiting: it succeeds although the body may still be running.
  EXPECT_TRUE(poller.Stop(false, 0));
  EXPECT_EQ(poller.GetExitCode(QVInfinite), 3u);
  EXPECT_FALSE(poller.StopRequested());
  // Started again: a new thread runs the body afresh.
  ASSERT_TRUE(poller.Start());
  // The first run's signal was used up by the earlier wait, so this one can only come from the
  // second run.
  ASSERT_EQ(poller.started.Wait(QVInfinite), QVWaitSignaled);
  EXPECT_TRUE(poller.Stop(true, QVInfinite));
}

TEST(QVThread, StopWithZeroTimeoutWhileBodyRuns) {
  Worker worker(1);
  ASSERT_TRUE(worker.Start());
  ASSERT_EQ(worker.started.Wait(QVInfinite), QVWaitSignaled);
  // The body is still held at its release event, so a wait of zero runs out and Stop reports
  // false.
  EXPECT_FALSE(worker.Stop(true, 0));
  worker.release.Unlock();
  EXPECT_TRUE(worker.Stop(true, QVInfinite));
}

TEST(QVThread, AutoDeleteRemovesTheObject) {
  std::atomic<bool> gone{false};
  auto* thread = new SelfDeleting(gone);
  ASSERT_TRUE(thread->Start());
  // Polls the flag and not the thread, whose pointer may already dangle. The loop gives up after
  // 5000 pauses of at least 1 ms each.
  for (int i = 0; i < 5000 && !gone; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_TRUE(gone);
}

TEST(QVSynchronizer, PostsFromSeveralThreadsAllArrive) {
  struct Queue : QVSynchronizer {
    int Count() const {
      int n = 0;
      for (const MsgBase* m = Head(); m; m = m->next) ++n;
      return n;
    }
  } queue;
  std::vector<std::thread> posters;
  for (int t = 0; t < 4; ++t)
    posters.emplace_back([&] {
      for (int i = 0; i < 500; ++i) queue.Post(new QVSynchronizer::MsgBase(2));
    });
  // Joined before counting, so the list no longer changes; four threads with 500 posts each make
  // 2000.
  for (auto& p : posters) p.join();
  EXPECT_EQ(queue.Count(), 2000);
}
