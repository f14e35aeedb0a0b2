/*
 * Checks that the unique and shared pointers destroy their object exactly once, by counting
 * destructor or deleter calls. The helper types count into variables that outlive the pointers, so
 * the tests can read the totals after the scopes have closed.
 */
#include "Qvptr.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// Counts its destructions in the caller's variable, which must outlive the object.
struct Tracked {
  explicit Tracked(int& deaths) : deaths(deaths) {}
  virtual ~Tracked() { ++deaths; }
  int& deaths;
};

// Counts separately, to show that the derived destructor ran as well as the base one.
struct Derived : Tracked {
  Derived(int& deaths, int& derivedDeaths) : Tracked(deaths), derivedDeaths(derivedDeaths) {}
  ~Derived() override { ++derivedDeaths; }
  int& derivedDeaths;
};

struct CountingDeleter {
  // Shared by all deleter objects of this type, so a test resets it before counting.
  static inline int calls = 0;
  void operator()(int* p) const {
    ++calls;
    delete p;
  }
};

}  // namespace

TEST(QVUniquePtr, DeletesItsObjectOnce) {
  int deaths = 0;
  {
    qvt::QVUniquePtr<Tracked> p(new Tracked(deaths));
    EXPECT_EQ(&p->deaths, &deaths);
    // The move empties p, so at the end of the scope only moved has something to delete.
    qvt::QVUniquePtr<Tracked> moved(std::move(p));
    EXPECT_EQ(p.Get(), nullptr);
    EXPECT_NE(moved.Get(), nullptr);
  }
  EXPECT_EQ(deaths, 1);
}

TEST(QVUniquePtr, DeletesWhenAnExceptionPasses) {
  int deaths = 0;
  try {
    qvt::QVUniquePtr<Tracked> p(new Tracked(deaths));
    throw 1;
  } catch (int) {
  }
  EXPECT_EQ(deaths, 1);
}

TEST(QVUniquePtr, NullCallsNoDeleter) {
  CountingDeleter::calls = 0;
  { qvt::QVUniquePtr<int, CountingDeleter> p(nullptr); }
  EXPECT_EQ(CountingDeleter::calls, 0);
  {
    qvt::QVUniquePtr<int, CountingDeleter> p(new int(3));
    EXPECT_EQ(*p, 3);
  }
  EXPECT_EQ(CountingDeleter::calls, 1);
}

TEST(QVSharedPtr, LastReleaseDestroysOnceInAnyOrder) {
  // The holders are equal: whichever goes last destroys the object, be it the first one made or a
  // copy.
  const std::vector<std::vector<int>> orders = {{0, 1, 2, 3}, {3, 2, 1, 0}, {2, 0, 3, 1}};
  for (const auto& order : orders) {
    int deaths = 0;
    std::vector<qvt::QVSharedPtr<Tracked>> holders(4);
    holders[0] = qvt::QVSharedPtr<Tracked>(new Tracked(deaths));
    for (int i = 1; i < 4; ++i) holders[i] = holders[0];
    for (size_t k = 0; k < order.size(); ++k) {
      // Checked before each release, so a destruction that comes too early is seen at its step.
      EXPECT_EQ(deaths, 0);
      holders[order[k]].Reset();
    }
    EXPECT_EQ(deaths, 1);
  }
}

TEST(QVSharedPtr, SelfAssignmentKeepsTheObject) {
  int deaths = 0;
  qvt::QVSharedPtr<Tracked> p(new Tracked(deaths));
  auto& same = p;
  // Both sides are the same pointer and the only holder. Releasing the old object before taking
  // the new one would destroy it here.
  p = same;
  EXPECT_EQ(deaths, 0);
  EXPECT_EQ(&p->deaths, &deaths);
  p.Reset();
  EXPECT_EQ(deaths, 1);
}

TEST(QVSharedPtr, DeletesThroughTheTypeItWasMadeWith) {
  int deaths = 0, derivedDeaths = 0;
  {
    qvt::QVSharedPtr<Tracked> p(new Derived(deaths, derivedDeaths));
    qvt::QVSharedPtr<Tracked> copy = p;
  }
  EXPECT_EQ(deaths, 1);
  EXPECT_EQ(derivedDeaths, 1);
}

TEST(QVSharedPtr, CopiesReleasedInOtherThreads) {
  int deaths = 0;
  {
    qvt::QVSharedPtr<Tracked> p(new Tracked(deaths));
    std::vector<std::thread> threads;
    // Each thread owns a copy and keeps making and dropping more, so the shared count changes from
    // four threads at once. A lost update would show as an early or a missing destruction.
    for (int t = 0; t < 4; ++t)
      threads.emplace_back([copy = p] {
        for (int i = 0; i < 1000; ++i) {
          qvt::QVSharedPtr<Tracked> inner(copy);
          qvt::QVSharedPtr<Tracked> other;
          other = inner;
        }
      });
    for (auto& t : threads) t.join();
    // The threads' copies are gone, but p still holds the object.
    EXPECT_EQ(deaths, 0);
  }
  EXPECT_EQ(deaths, 1);
}

TEST(QVSharedPtr, EmptyPointer) {
  qvt::QVSharedPtr<int> empty;
  EXPECT_EQ(empty.Get(), nullptr);
  qvt::QVSharedPtr<int> fromNull(nullptr);
  EXPECT_EQ(fromNull.Get(), nullptr);
  empty = fromNull;
  EXPECT_EQ(empty.Get(), nullptr);
}
