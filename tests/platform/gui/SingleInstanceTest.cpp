/*
 * Exercises the claim that lets one instance run and the local socket over which a later start
 * reaches it. Instances are created side by side in one process, and they meet because they share
 * a name and a runtime folder. The fixture points XDG_RUNTIME_DIR at a new folder before each test
 * and restores it afterwards. Where a client has to wait for an answer, it runs on a second thread
 * while the test thread runs the event loop that serves the listener. The last tests cover which
 * runtime folders are refused and how the fallback folder is created.
 */
#include "SingleInstance.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocalSocket>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>

namespace {

namespace fs = std::filesystem;

// A private runtime folder per test, so no running program interferes.
class SingleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "vumo-runtime-XXXXXX").string();
    // mkdtemp writes the final name over the X characters in place, so it needs the string's own
    // buffer, and dir is set from it afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    // Copied into a string, because the later setenv may invalidate the pointer getenv returned.
    // The flag tells an unset variable from an empty one.
    if (const char* old = std::getenv("XDG_RUNTIME_DIR")) saved = old, hadSaved = true;
    setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
  }
  void TearDown() override {
    if (hadSaved)
      setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
    else
      unsetenv("XDG_RUNTIME_DIR");
    fs::remove_all(dir);
  }

  // Runs the event loop until done is ready (bounded, so a fault cannot hang the suite).
  template <class T>
  T Await(std::future<T>& done) {
    // The future must come from another thread, since a blocking call on this one would keep the
    // listener from being served. After 10 seconds the loop stops and get() waits for the worker,
    // so the worker needs time limits of its own.
    QElapsedTimer clock;
    clock.start();
    while (done.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready &&
           clock.elapsed() < 10000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done.get();
  }

  std::string dir;
  std::string saved;
  bool hadSaved = false;
};

TEST_F(SingleInstanceTest, OnlyOneClaimWins) {
  TSingleInstance first("VUMOMain");
  TSingleInstance second("VUMOMain");
  // The lock path is known before the claim here, built from the runtime folder and the name.
  EXPECT_EQ(first.LockPath(), dir + "/VUMOMain.lock");
  EXPECT_EQ(first.Claim(), TInstanceClaim::Claimed);
  EXPECT_EQ(second.Claim(), TInstanceClaim::Running);
}

// Leaving the inner block destroys the first instance, which must free the name for the next one.
TEST_F(SingleInstanceTest, TheClaimEndsWithItsOwner) {
  {
    TSingleInstance first("VUMOMain");
    ASSERT_EQ(first.Claim(), TInstanceClaim::Claimed);
  }
  TSingleInstance next("VUMOMain");
  EXPECT_EQ(next.Claim(), TInstanceClaim::Claimed);
}

TEST_F(SingleInstanceTest, AStartDuringTheOthersStartUpFindsNoListener) {
  TSingleInstance first("VUMOMain");
  ASSERT_EQ(first.Claim(), TInstanceClaim::Claimed);
  TSingleInstance second("VUMOMain");
  ASSERT_EQ(second.Claim(), TInstanceClaim::Running);
  // The first instance holds the lock but has not called Listen, so the second is refused and has
  // nobody to hand over to.
  EXPECT_FALSE(second.HandOver(500));
}

TEST_F(SingleInstanceTest, TheSecondStartHandsOverItsRequest) {
  TSingleInstance first("VUMOMain");
  ASSERT_EQ(first.Claim(), TInstanceClaim::Claimed);
  int requests = 0;
  ASSERT_TRUE(first.Listen([&] { ++requests; }));
  // Users outside the owner and group must have no permission at all on the socket.
  EXPECT_EQ(fs::status(first.SocketPath()).permissions() & fs::perms::others_all, fs::perms::none);

  TSingleInstance second("VUMOMain");
  // Handing over does not need a preceding Claim() on the second instance.
  std::future<bool> handedOver = std::async(std::launch::async, [&] { return second.HandOver(5000); });
  EXPECT_TRUE(Await(handedOver));
  // Gives a request still waiting in the event queue a chance to be delivered before it is
  // counted.
  QCoreApplication::processEvents();
  EXPECT_EQ(requests, 1);
}

TEST_F(SingleInstanceTest, AnyOtherRequestIsDropped) {
  TSingleInstance first("VUMOMain");
  ASSERT_EQ(first.Claim(), TInstanceClaim::Claimed);
  int requests = 0;
  ASSERT_TRUE(first.Listen([&] { ++requests; }));
  const QString path = QString::fromStdString(first.SocketPath());
  std::future<bool> answered = std::async(std::launch::async, [path] {
    QLocalSocket socket;
    socket.connectToServer(path);
    // Failing to connect counts as answered, so the test fails instead of passing without having
    // sent anything.
    if (!socket.waitForConnected(5000)) return true;
    socket.write("quit\n");
    socket.waitForBytesWritten(5000);
    // The instance hangs up without an answer.
    return socket.waitForReadyRead(2000) && !socket.readAll().isEmpty();
  });
  EXPECT_FALSE(Await(answered));
  EXPECT_EQ(requests, 0);
}

// A runtime folder that is not ours alone is never used: not $XDG_RUNTIME_DIR
// (the private fallback folder is taken instead), and not the fallback folder
// (the claim fails, so the program cannot run unguarded). Nothing is written
// into a refused folder.
TEST_F(SingleInstanceTest, FoldersNotOursAloneAreRefused) {
  // Giving a folder to another user takes root.
  struct Case {
    const char* name;
    // Creates the folder in its unacceptable state. A plain function pointer is enough, as the
    // lambdas capture nothing.
    void (*spoil)(const std::string& folder);
    bool needsRoot = false;
  };
  const Case cases[] = {
      {"owned by another user",
       [](const std::string& f) {
         fs::create_directory(f);
         fs::permissions(f, fs::perms::owner_all, fs::perm_options::replace);
         ASSERT_EQ(::chown(f.c_str(), 4242, 4242), 0);
       },
       true},
      {"mode 0777",
       [](const std::string& f) {
         fs::create_directory(f);
         fs::permissions(f, fs::perms::all, fs::perm_options::replace);
       }},
      {"group may enter",
       [](const std::string& f) {
         fs::create_directory(f);
         fs::permissions(f, fs::perms::owner_all | fs::perms::group_exec, fs::perm_options::replace);
       }},
      {"a link to a private folder",
       [](const std::string& f) {
         fs::create_directory(f + "-target");
         // The target is itself private, so the link is the one thing left to object to.
         fs::permissions(f + "-target", fs::perms::owner_all, fs::perm_options::replace);
         fs::create_directory_symlink(f + "-target", f);
       }},
  };
  const std::string temp = dir + "/tmp";
  fs::create_directory(temp);
  const char* oldTemp = std::getenv("TMPDIR");
  const std::string savedTemp = oldTemp ? oldTemp : "";
  // Moves the fallback folder under the test's own folder, as FallbackRuntimeDir() follows TMPDIR.
  setenv("TMPDIR", temp.c_str(), 1);
  for (const Case& c : cases) {
    if (c.needsRoot && ::geteuid() != 0) continue;
    const std::string fallback = TSingleInstance::FallbackRuntimeDir();
    ASSERT_EQ(fallback, temp + "/vumo-" + std::to_string(::getuid()));

    // As $XDG_RUNTIME_DIR: passed over for the fallback folder.
    const std::string runtime = dir + "/runtime";
    c.spoil(runtime);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    {
      TSingleInstance instance("VUMOMain");
      EXPECT_EQ(instance.Claim(), TInstanceClaim::Claimed) << c.name;
      EXPECT_EQ(instance.LockPath(), fallback + "/VUMOMain.lock") << c.name;
    }
    EXPECT_FALSE(fs::exists(runtime + "/VUMOMain.lock")) << c.name;

    // As the fallback folder: the claim fails.
    fs::remove_all(fallback);
    c.spoil(fallback);
    {
      TSingleInstance instance("VUMOMain");
      EXPECT_EQ(instance.Claim(), TInstanceClaim::Failed) << c.name;
      EXPECT_EQ(instance.LockPath(), "") << c.name;
      EXPECT_FALSE(instance.HandOver(200)) << c.name;
    }
    EXPECT_FALSE(fs::exists(fallback + "/VUMOMain.lock")) << c.name;

    fs::remove_all(runtime);
    fs::remove_all(runtime + "-target");
    // Removes a link itself and not its target, and throws if a folder still has entries.
    fs::remove(fallback);
    fs::remove_all(fallback);
    fs::remove_all(fallback + "-target");
  }
  if (oldTemp)
    setenv("TMPDIR", savedTemp.c_str(), 1);
  else
    unsetenv("TMPDIR");
}

TEST_F(SingleInstanceTest, TheFallbackFolderIsMadePrivate) {
  const std::string temp = dir + "/tmp";
  fs::create_directory(temp);
  setenv("TMPDIR", temp.c_str(), 1);
  // With the variable unset, the fallback is the first choice and not a replacement for a refused
  // folder. TearDown sets the variable again.
  unsetenv("XDG_RUNTIME_DIR");
  TSingleInstance instance("VUMOMain");
  EXPECT_EQ(instance.Claim(), TInstanceClaim::Claimed);
  const std::string fallback = TSingleInstance::FallbackRuntimeDir();
  EXPECT_EQ(instance.LockPath(), fallback + "/VUMOMain.lock");
  // Exactly mode 0700, whatever the umask of the process.
  EXPECT_EQ(fs::status(fallback).permissions(), fs::perms::owner_all);
  unsetenv("TMPDIR");
}

}  // namespace
