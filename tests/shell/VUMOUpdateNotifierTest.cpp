#include "VUMOUpdateNotifierForm.h"
#include "VUMOUpdateNotifierThread.h"

#include "DbTestSupport.h"
#include "DialogResponder.h"
#include "HttpGet.h"
#include "Tvumoconfiguration.h"
#include "platform/gui/WindowTestSupport.h"
#include "platform/net/LocalHttpServer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

const char* const kProxyVariables[] = {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY",
                                       "all_proxy",   "ALL_PROXY",   "no_proxy",   "NO_PROXY"};

// A program folder whose registry stand-in holds the service address, no
// proxy variables, and program version 5.8.38.
class UpdateCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kProxyVariables) {
      const char* value = std::getenv(name);
      savedProxy.emplace_back(value ? std::optional<std::string>(value) : std::nullopt);
      unsetenv(name);
    }
    const char* registry = std::getenv("VUMO_REGISTRY_DIR");
    savedRegistryDir = registry ? std::optional<std::string>(registry) : std::nullopt;
    setenv("VUMO_REGISTRY_DIR", folder.Dir().c_str(), 1);
    ProgramVersion = qvt::QVVersion(5, 8, 38, 0);
    UpdateServiceTimeoutMs = 300;
    ASSERT_TRUE(server.Listening());
    SetUpdateHost(server.BaseUrl());
  }
  void TearDown() override {
    UpdateServiceTimeoutMs = kHttpGetTimeoutMs;
    ProgramVersion = qvt::QVVersion();
    if (savedRegistryDir)
      setenv("VUMO_REGISTRY_DIR", savedRegistryDir->c_str(), 1);
    else
      unsetenv("VUMO_REGISTRY_DIR");
    for (size_t i = 0; i < savedProxy.size(); ++i) {
      if (savedProxy[i])
        setenv(kProxyVariables[i], savedProxy[i]->c_str(), 1);
      else
        unsetenv(kProxyVariables[i]);
    }
  }

  void SetUpdateHost(const std::string& host) {
    std::ofstream(folder.Dir() + "/registry.ini")
        << "[SOFTWARE\\Brova Tellmar Solutions\\VUDado\\VUMO\\]\nUpdateHost=" << host << "\n";
  }

  // Runs one check to its end, as the main window does, and returns how often
  // the update command was ordered.
  int RunCheck() {
    QWidget mainWindow;
    int ordered = 0;
    TVUMOUpdateNotifierThread thread;
    QObject::connect(&thread, &TVUMOUpdateNotifierThread::UpdatesAvailable, &mainWindow, [&] { ++ordered; });
    thread.Start();
    // The server answers on this thread, so its events must run meanwhile.
    EXPECT_TRUE(QTest::qWaitFor([&] { return thread.isFinished(); }, 10000));
    QCoreApplication::sendPostedEvents();
    return ordered;
  }

  TestProgramFolder folder;
  TLocalHttpServer server;
  std::vector<std::optional<std::string>> savedProxy;
  std::optional<std::string> savedRegistryDir;
};

TEST_F(UpdateCheck, OnlyANumberAboveZeroOrdersTheUpdateWindow) {
  struct Case {
    const char* name;
    int status;
    const char* body;
    bool silent;
    int ordered;
  };
  const Case cases[] = {
      {"no updates", 200, "0", false, 0},          {"three updates", 200, "3", false, 1},
      {"with line break", 200, "3\r\n", false, 1}, {"negative", 200, "-1", false, 0},
      {"garbage", 200, "abc", false, 0},           {"number with text", 200, "3 Updates", false, 0},
      {"server error", 500, "3", false, 0},        {"no answer within the time-out", 200, "3", true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.Answer(c.status, c.body);
    server.SetSilent(c.silent);
    const size_t before = server.Requests().size();
    EXPECT_EQ(RunCheck(), c.ordered);
    ASSERT_EQ(server.Requests().size(), before + 1) << "one request per check";
    EXPECT_EQ(server.RequestLine(before), "GET /checkUpdate?major=5&minor=8&release=38 HTTP/1.1");
  }
}

TEST_F(UpdateCheck, WithoutAServiceHostNothingIsSent) {
  for (const char* host :
       {"", "ftp://127.0.0.1/", "https://user@updates.example.com", "updates.example.com/path"}) {
    SCOPED_TRACE(host);
    SetUpdateHost(host);
    EXPECT_EQ(GetUpdateServiceBase(), "");
    EXPECT_EQ(UpdateServiceUrl("checkUpdate"), "");
    EXPECT_EQ(RunCheck(), 0);
  }
  EXPECT_TRUE(server.Requests().empty());
}

TEST_F(UpdateCheck, ServiceAddressDefaultsToHttps) {
  struct Case {
    const char* setting;
    const char* base;
  };
  const Case cases[] = {
      {"updates.example.com", "https://updates.example.com"},
      {"  updates.example.com:8443 ", "https://updates.example.com:8443"},
      {"https://updates.example.com/", "https://updates.example.com"},
      {"http://127.0.0.1:8080/", "http://127.0.0.1:8080"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    SetUpdateHost(c.setting);
    EXPECT_EQ(GetUpdateServiceBase(), c.base);
  }
  SetUpdateHost("updates.example.com");
  EXPECT_EQ(UpdateServiceUrl("listUpdates"),
            "https://updates.example.com/listUpdates?major=5&minor=8&release=38");
}

// The thread never waits for the window: the main window may end and free it
// while the update window is still open.
TEST_F(UpdateCheck, ClosingTheMainWindowWhileTheUpdateWindowIsOpenDoesNotWait) {
  TDialogResponder responder;
  server.Answer(200, "3");
  QWidget mainWindow;
  auto* thread = new TVUMOUpdateNotifierThread;
  bool windowWasOpen = false;
  QObject::connect(thread, &TVUMOUpdateNotifierThread::UpdatesAvailable, &mainWindow, [&] {
    responder.AnswerForm([&](QDialog&) {
      windowWasOpen = frmVUMOUpdateNotifier != nullptr;
      delete thread;  // what the main window's close does
      thread = nullptr;
    });
    ShowModalForm(frmVUMOUpdateNotifier, [&] { return new TfrmVUMOUpdateNotifier(&mainWindow); });
  });
  thread->Start();
  EXPECT_TRUE(QTest::qWaitFor([&] { return thread == nullptr; }, 10000));
  EXPECT_TRUE(windowWasOpen);
  EXPECT_EQ(frmVUMOUpdateNotifier, nullptr);
  delete thread;
}

TEST_F(UpdateCheck, EndingTheThreadDropsARequestUnderWay) {
  server.SetSilent(true);
  UpdateServiceTimeoutMs = 60000;
  QWidget mainWindow;
  int ordered = 0;
  auto thread = std::make_unique<TVUMOUpdateNotifierThread>();
  QObject::connect(thread.get(), &TVUMOUpdateNotifierThread::UpdatesAvailable, &mainWindow,
                   [&] { ++ordered; });
  thread->Start();
  ASSERT_TRUE(QTest::qWaitFor([&] { return server.Requests().size() == 1; }, 10000));
  QElapsedTimer clock;
  clock.start();
  thread.reset();  // the main window's close
  EXPECT_LT(clock.elapsed(), 30000) << "closing did not wait for the request's time-out";
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(ordered, 0);
}

class UpdateWindow : public UpdateCheck {
 protected:
  // Shows the window; act runs once its page has loaded.
  int Show(std::function<void(TfrmVUMOUpdateNotifier&)> act) {
    responder.AnswerForm([act](QDialog& dialog) {
      auto& form = static_cast<TfrmVUMOUpdateNotifier&>(dialog);
      EXPECT_TRUE(QTest::qWaitFor([&] { return form.PageLoaded(); }, 10000));
      act(form);
    });
    return ShowModalForm(frmVUMOUpdateNotifier, [] { return new TfrmVUMOUpdateNotifier(nullptr); });
  }
  TDialogResponder responder;
};

TEST_F(UpdateWindow, ShowsTheServicePageOfAvailableUpdates) {
  server.Answer(200,
                "<html><body><h1>Aktualisierungen</h1><p>VUMO 5.9 ist verfügbar.</p>"
                "<script>document.write('Skript lief')</script></body></html>");
  const int result = Show([](TfrmVUMOUpdateNotifier& form) {
    EXPECT_EQ(form.windowTitle(), "Aktualisierungen für Ihre VUMO Version");
    const std::string text = form.webBrowser->toPlainText().toStdString();
    EXPECT_NE(text.find("VUMO 5.9 ist verfügbar."), std::string::npos);
    EXPECT_EQ(text.find("Skript lief"), std::string::npos);
    form.btnClose->click();
  });
  EXPECT_EQ(result, mrOk);
  ASSERT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(server.RequestLine(0), "GET /listUpdates?major=5&minor=8&release=38 HTTP/1.1");
}

TEST_F(UpdateWindow, UnreachableServiceShowsItsNoticeAndEscapeCloses) {
  for (bool hostSet : {true, false}) {
    SCOPED_TRACE(hostSet);
    server.Answer(500, "Fehler");
    SetUpdateHost(hostSet ? server.BaseUrl() : "");
    const int result = Show([](TfrmVUMOUpdateNotifier& form) {
      EXPECT_EQ(form.webBrowser->toPlainText().toStdString(), kUpdatePageUnavailable);
      ASSERT_TRUE(ActivateAt(form, form.btnClose));
      QTest::keyClick(form.btnClose, Qt::Key_Escape);
      EXPECT_FALSE(form.isVisible()) << "Escape closed the window";
    });
    EXPECT_EQ(result, mrCancel);
  }
}

// Peak resident memory of this process since the last ResetPeakMemory, in KB.
long PeakMemoryKB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}
void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

// A hostile service: the window keeps serving its events (a timer of 20 ms
// is never late by a second), no file the page names is opened, and the
// process grows by less than 64 MB (the answer is cut at 4 MB, the page at
// 64 KB).
TEST_F(UpdateWindow, AHostilePageNeitherHoldsTheWindowNorReadsFiles) {
  QTemporaryDir dir;
  const std::string watched = dir.path().toStdString() + "/geheim.txt";
  std::ofstream(watched) << "geheim";
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, watched.c_str(), IN_OPEN | IN_ACCESS), 0);
  const std::string file = "file://" + watched;

  std::string nested;
  for (int i = 0; i < 40; ++i) nested += "<table><tr><td>Tabelle";
  for (int i = 0; i < 40; ++i) nested += "</td></tr></table>";
  std::string wide = "<table>";
  while (wide.size() < 600 * 1024) wide += "<tr><td>a</td><td>b</td><td>c</td></tr>";
  struct Case {
    const char* name;
    std::string body;
    bool endless;
  };
  const Case cases[] = {
      {"nested tables", nested, false},
      {"a wide table of 600 KB", wide, false},
      {"images and styles from files",
       "<html><head><link rel=\"stylesheet\" href=\"" + file +
           "\"></head><body style=\"background-image: url(" + file +
           ")\"><p>Aktualisierung</p><img src=\"file:///dev/zero\"><img src=\"" + file + "\"><img src=\"" +
           server.BaseUrl() + "bild.png\"><a href=\"" + file + "\">Link</a></body></html>",
       false},
      {"a paragraph of 4 MB", "<p>" + std::string(4 * 1024 * 1024 - 16, 'a') + "</p>", false},
      {"an endless chunked body", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.Answer(200, c.body);
    server.SetEndless(c.endless);
    const size_t requestsBefore = server.Requests().size();
    ResetPeakMemory();
    const long before = PeakMemoryKB();
    QElapsedTimer sinceTick;
    sinceTick.start();
    qint64 longestGap = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout,
                     [&] { longestGap = std::max(longestGap, sinceTick.restart()); });
    ticker.start(20);
    UpdateServiceTimeoutMs = 20000;
    Show([&](TfrmVUMOUpdateNotifier& form) {
      sinceTick.restart();
      QTest::qWait(500);  // painted, and clicked where a link could be
      QTest::mouseClick(form.webBrowser->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
      QTest::qWait(100);
      form.btnClose->click();
    });
    ticker.stop();
    EXPECT_LT(longestGap, 1000) << "the window held its events";
    const long grown = PeakMemoryKB() - before;
    EXPECT_LT(grown, 64 * 1024) << "grew by " << grown << " KB";
    std::printf("[ page     ] %s: longest gap %lld ms, peak growth %ld KB\n", c.name,
                static_cast<long long>(longestGap), grown);
    if (c.endless) EXPECT_LT(server.EndlessBytesSent(), 64 * 1024 * 1024);
    // Only the page itself was asked for, nothing it names.
    EXPECT_EQ(server.Requests().size(), requestsBefore + 1);
    char events[4096];
    EXPECT_LT(read(watch, events, sizeof events), 1) << "a file the page names was opened";
  }
  server.SetEndless(false);
  close(watch);
}

}  // namespace
