#include "UpdatePage.h"
#include "VUMOUpdateNotifierForm.h"
#include "VUMOUpdateNotifierThread.h"

#include "DbTestSupport.h"
#include "DialogResponder.h"
#include "HttpGet.h"
#include "Qvlogger.h"
#include "Tvumoconfiguration.h"
#include "platform/gui/WindowTestSupport.h"
#include "platform/net/LocalHttpServer.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextFrame>
#include <QTextList>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <time.h>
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

// The proxy's credentials go out only over the scheme its setting names, and
// no proxy is reached over TLS here: with one named https:// the check sends
// nothing, neither to it nor round it, tells nothing and opens no window;
// the log says why, without user or password.
TEST_F(UpdateCheck, AnHttpsProxyIsNotUsedAndTheCheckFailsSilently) {
  qvt::QVLogger* logger = qvt::QVLogger::Instance();
  ASSERT_NE(logger, nullptr);
  ASSERT_TRUE(logger->Start(qvt::QVStringA("proxy.QVLog")));
  TDialogResponder responder;
  TLocalHttpServer proxy;
  const std::string setting = "https://werkstatt:geheim@127.0.0.1:" + std::to_string(proxy.Port());
  setenv("https_proxy", setting.c_str(), 1);
  server.Answer(200, "3");
  EXPECT_EQ(RunCheck(), 0);
  QElapsedTimer settle;
  settle.start();
  while (settle.elapsed() < 200) QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  EXPECT_TRUE(proxy.Received().isEmpty()) << proxy.Received().toStdString();
  EXPECT_TRUE(server.Received().isEmpty()) << "nothing went round the proxy";
  EXPECT_TRUE(responder.Boxes().empty());
  const std::string log = folder.Dir() + "/proxy.QVLog";
  const std::string told = "Die Proxy-Einstellung \"https://127.0.0.1\" kann nicht verwendet werden";
  std::string text;
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        std::ifstream in(log, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), {});
        return text.find(told) != std::string::npos;
      },
      5000))
      << text;
  EXPECT_EQ(text.find("geheim"), std::string::npos);
  EXPECT_EQ(text.find("werkstatt"), std::string::npos);
  logger->Stop(true, 5000);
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
      // The page's bytes come from a server thread: on a loaded machine a
      // body of megabytes takes seconds, so wait as long as the service may.
      EXPECT_TRUE(QTest::qWaitFor([&] { return form.PageLoaded(); }, 30000));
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

// No page to show: an error status, a page without text, no service.
TEST_F(UpdateWindow, UnreachableServiceShowsItsNoticeAndEscapeCloses) {
  const struct {
    int status;
    const char* body;
    bool hostSet;
  } cases[] = {{500, "Fehler", true},
               {200, "<img src=\"/etc/passwd\"><table><tr><td></td></tr></table>", true},
               {200, "<p>Seite</p>", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    server.Answer(c.status, c.body);
    SetUpdateHost(c.hostSet ? server.BaseUrl() : "");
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

// CPU time of the calling thread, in milliseconds.
double ThreadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
}

// Every resource the page's document or browser is asked for.
class TResourceLog {
 public:
  TResourceLog() {
    TUpdatePageDocument::SetResourceProbe(
        [this](int, const QUrl& name) { asked.push_back(name.toString()); });
  }
  ~TResourceLog() { TUpdatePageDocument::SetResourceProbe({}); }
  std::vector<QString> asked;
};

// The page keeps what it needs to be read and drops the rest before layout.
TEST(UpdatePage, KeepsTextEmphasisListsAndLinksOnly) {
  TResourceLog resources;
  TUpdatePageDocument page;
  ASSERT_TRUE(BuildUpdatePage(
      page,
      "<html><head><title>Titel</title><style>p { color: red; background: url(/etc/passwd) }</style>"
      "<script>document.write('Skript')</script></head>"
      "<body style=\"font-size: 400pt\" onload=\"x()\"><h1 class=\"gross\">Aktualisierungen</h1>"
      "<p align=\"right\">VUMO&nbsp;5.9 ist <b>verf&uuml;gbar</b>,<br>mit <em>neuen</em> Berichten.</p>"
      "<ul><li>Erstens<li>Zweitens<ol><li>Unterpunkt</li></ol></li></ul>"
      "<table border=\"9\"><tr><td colspan=\"100000\">Zelle</td><td>daneben</td></tr></table>"
      "<img src=\"/etc/passwd\" alt=\"Bild\"><a href=\"https://updates.example.com/5.9\" "
      "style=\"color: red\" onclick=\"x()\">Herunterladen</a> &amp; &#252;&#xFC; &unbekannt;</body></html>"));
  const QString text = page.toPlainText();
  EXPECT_EQ(text.toStdString(),
            "Aktualisierungen\n"
            "VUMO 5.9 ist verfügbar,\nmit neuen Berichten.\n"
            "Erstens\nZweitens\nUnterpunkt\n"
            "Zelle daneben\n"
            "Herunterladen & üü &unbekannt;");
  // Headings, emphasis, lists and the link as built.
  EXPECT_EQ(page.begin().blockFormat().headingLevel(), 1);
  const QTextBlock second = page.begin().next();
  bool bold = false, italic = false;
  for (auto it = second.begin(); !it.atEnd(); ++it) {
    const QTextCharFormat format = it.fragment().charFormat();
    if (it.fragment().text() == "verfügbar") bold = format.fontWeight() == QFont::Bold;
    if (it.fragment().text() == "neuen") italic = format.fontItalic();
  }
  EXPECT_TRUE(bold);
  EXPECT_TRUE(italic);
  const QTextBlock first = second.next(), sub = first.next().next();
  ASSERT_NE(first.textList(), nullptr);
  EXPECT_EQ(first.textList()->format().style(), QTextListFormat::ListDisc);
  EXPECT_EQ(first.textList(), first.next().textList());
  ASSERT_NE(sub.textList(), nullptr);
  EXPECT_EQ(sub.textList()->format().style(), QTextListFormat::ListDecimal);
  EXPECT_GT(sub.textList()->format().indent(), first.textList()->format().indent());
  QStringList links;
  for (QTextBlock block = page.begin(); block.isValid(); block = block.next())
    for (auto it = block.begin(); !it.atEnd(); ++it)
      if (it.fragment().charFormat().isAnchor()) links << it.fragment().charFormat().anchorHref();
  EXPECT_EQ(links, QStringList{"https://updates.example.com/5.9"});
  // Nothing of a table, an image or a style reached the document.
  for (QTextBlock block = page.begin(); block.isValid(); block = block.next()) {
    EXPECT_FALSE(block.blockFormat().alignment().testFlag(Qt::AlignRight));
    for (auto it = block.begin(); !it.atEnd(); ++it) EXPECT_FALSE(it.fragment().charFormat().isImageFormat());
  }
  EXPECT_TRUE(page.rootFrame()->childFrames().isEmpty());
  page.documentLayout()->documentSize();
  EXPECT_TRUE(resources.asked.empty());

  // Asked for a resource all the same, it answers nothing: no file, no path.
  for (const char* name : {"/etc/passwd", "file:///dev/zero", "etc/passwd", "http://127.0.0.1/bild.png"})
    EXPECT_FALSE(page.resource(QTextDocument::ImageResource, QUrl(name)).isValid()) << name;
  EXPECT_EQ(resources.asked.size(), 4u);
}

TEST(UpdatePage, IsReadUpTo64KBAndNeedsReadableText) {
  TUpdatePageDocument page;
  // The cut never splits a character.
  const std::string umlauts = "<p>" + std::string(kUpdatePageMaxBytes - 4, 'a') + "\xC3\xBC\xC3\xBC</p>";
  ASSERT_TRUE(BuildUpdatePage(page, umlauts));
  // A word that long gets places to break it, and nothing else.
  const QString text = page.toPlainText().remove(QChar(0x200B));
  EXPECT_EQ(text, QString(kUpdatePageMaxBytes - 4, u'a'));
  EXPECT_FALSE(text.contains(QChar::ReplacementCharacter));
  // Letters with their marks and a family emoji are text to read; a cluster
  // of thousands of marks is none.
  EXPECT_TRUE(BuildUpdatePage(page,
                              "<p>Cafe\xCC\x81 \xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80"
                              "\x8D\xF0\x9F\x91\xA7</p>"));
  std::string marks = "<p>a";
  for (int i = 0; i < 100; ++i) marks += "\xCC\x81";
  EXPECT_FALSE(BuildUpdatePage(page, marks + "</p>"));
  for (const char* empty : {"", "<html><body><img src=x><table><tr><td></td></tr></table></body></html>",
                            "<script>Nur ein Skript</script>", "   \n  "})
    EXPECT_FALSE(BuildUpdatePage(page, empty)) << empty;
}

// A hostile service: each page is shown, or refused, within 200 ms of CPU
// of the window's thread, the window closes within 100 ms, nothing the page
// names is asked for or opened, and the process grows by less than 64 MB
// (the answer is cut at 4 MB, the page at 64 KB).
TEST_F(UpdateWindow, AHostilePageNeitherHoldsTheWindowNorReadsFiles) {
  QTemporaryDir dir;
  const std::string watched = dir.path().toStdString() + "/geheim.txt";
  std::ofstream(watched) << "geheim";
  const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(inotify_add_watch(watch, watched.c_str(), IN_OPEN | IN_ACCESS), 0);
  const std::string file = "file://" + watched;

  std::string deep;
  for (int i = 0; i < 200; ++i) deep += "<table><tr><td>Tabelle";
  for (int i = 0; i < 200; ++i) deep += "</td></tr></table>";
  std::string spanned = "<table>";
  for (int i = 0; i < 200; ++i) spanned += "<tr><td colspan=100000>a</td><td colspan=\"100000\">b</td></tr>";
  std::string images = "<p>Bilder</p>";
  for (int i = 0; i < 10000; ++i) images += "<img src=\"" + file + "\">";
  std::string wide = "<table>";
  while (wide.size() < 600 * 1024) wide += "<tr><td>a</td><td>b</td><td>c</td></tr>";
  std::string lists;
  for (int i = 0; i < 5000; ++i) lists += "<ul><li>x";
  std::string paragraphs;
  while (paragraphs.size() < kUpdatePageMaxBytes) paragraphs += "<p>a";
  // One letter under 31,000 combining acute accents: one grapheme cluster.
  std::string accents = "<p>a";
  while (accents.size() < kUpdatePageMaxBytes - 8) accents += "\xCC\x81";
  accents += "</p>";
  struct Case {
    const char* name;
    std::string body;
    bool endless;
  };
  const Case cases[] = {
      {"deep tables", deep, false},
      {"200 rows with colspan=100000", spanned, false},
      {"10,000 images", images, false},
      {"a wide table of 600 KB", wide, false},
      {"an image of /etc/passwd", "<p>Text</p><img src=\"/etc/passwd\"><img src=\"etc/passwd\">", false},
      {"images and styles from files",
       "<html><head><link rel=\"stylesheet\" href=\"" + file + "\"><style>body { background: url(" + file +
           ") } p { background-image: url(/etc/passwd) }</style></head><body style=\"background-image: url(" +
           file +
           ")\"><p>Aktualisierung</p><img src=\"file:///dev/zero\"><img src=\"/dev/zero\"><img src=\"" +
           file + "\"><img src=\"" + server.BaseUrl() + "bild.png\"><a href=\"" + file +
           "\">Link</a></body></html>",
       false},
      {"a single line of 64 KB", "<p>" + std::string(kUpdatePageMaxBytes, 'a') + "</p>", false},
      {"5,000 nested lists", lists, false},
      {"16,000 paragraphs", paragraphs, false},
      {"a letter with 31,000 combining accents", accents, false},
      {"a paragraph of 4 MB", "<p>" + std::string(4 * 1024 * 1024 - 16, 'a') + "</p>", false},
      {"an endless chunked body", "", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    server.Answer(200, c.body);
    server.SetEndless(c.endless);
    const size_t requestsBefore = server.Requests().size();
    TResourceLog resources;
    ResetPeakMemory();
    const long before = PeakMemoryKB();
    UpdateServiceTimeoutMs = 20000;
    double pageCpuMs = 0;
    QElapsedTimer closing;
    Show([&](TfrmVUMOUpdateNotifier& form) {
      // The answer shown again, whole: built, laid out and painted.
      THttpResponse answer;
      answer.status = 200;
      answer.ok = !c.endless;
      answer.body = c.body;
      const double started = ThreadCpuMs();
      form.ShowAnswer(answer);
      form.webBrowser->document()->documentLayout()->documentSize();
      form.webBrowser->viewport()->repaint();
      pageCpuMs = ThreadCpuMs() - started;
      QTest::mouseClick(form.webBrowser->viewport(), Qt::LeftButton, {}, QPoint(20, 20));
      closing.start();
      form.btnClose->click();
    });
    const qint64 closeMs = closing.elapsed();
    EXPECT_LT(pageCpuMs, 200) << "CPU of the window's thread to show the answer";
    EXPECT_LT(closeMs, 100) << "the close waited";
    const long grown = PeakMemoryKB() - before;
    EXPECT_LT(grown, 64 * 1024) << "grew by " << grown << " KB";
    std::printf("[ page     ] %s: shown in %.0f ms CPU, closed in %lld ms, peak growth %ld KB\n", c.name,
                pageCpuMs, static_cast<long long>(closeMs), grown);
    if (c.endless) {
      EXPECT_LT(server.EndlessBytesSent(), 64 * 1024 * 1024);
    }
    // Only the page itself was asked for, nothing it names.
    EXPECT_EQ(server.Requests().size(), requestsBefore + 1);
    EXPECT_TRUE(resources.asked.empty()) << resources.asked.front().toStdString();
    char events[4096];
    EXPECT_LT(read(watch, events, sizeof events), 1) << "a file the page names was opened";
  }
  server.SetEndless(false);
  close(watch);
}

// A proxy setting the request cannot use: nothing is sent, the window says
// the service cannot be reached, and the check at start stays silent.
TEST_F(UpdateWindow, AProxyOfAnotherSchemeIsNotUsedAndTheServiceIsUnreachable) {
  qvt::QVLogger* logger = qvt::QVLogger::Instance();
  ASSERT_NE(logger, nullptr);
  ASSERT_TRUE(logger->Start(qvt::QVStringA("update.QVLog")));
  setenv("http_proxy", "socks5://meister:geheim@127.0.0.1:1080", 1);
  server.Answer(200, "<p>Seite</p>");
  Show([](TfrmVUMOUpdateNotifier& form) {
    EXPECT_EQ(form.webBrowser->toPlainText().toStdString(), kUpdateServiceUnreachable);
    form.btnClose->click();
  });
  server.Answer(200, "3");
  EXPECT_EQ(RunCheck(), 0);
  EXPECT_TRUE(server.Requests().empty()) << "nothing went round the proxy";
  unsetenv("http_proxy");
  // Told in the log (Windows-1252), by the window and by the check, without the password.
  const std::string log = folder.Dir() + "/update.QVLog";
  const std::string told = "Die Proxy-Einstellung \"socks5://127.0.0.1\" kann nicht verwendet werden";
  std::string text;
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        std::ifstream in(log, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), {});
        return text.find(told) != text.rfind(told);
      },
      5000))
      << text;
  EXPECT_EQ(text.find("geheim"), std::string::npos);
}

}  // namespace
