/*
 * Runs the main window with the shell's commands installed and checks which windows the menu and
 * the update check at start open. SetUp() points the update service at a local server through a
 * registry file in the test folder, so that the answers are scripted and the requests can be
 * counted. The tests then compare the forms the responder saw with the requests the server
 * received. Environment variables, hooks and the program version are shared by the whole process,
 * so TearDown() puts them back.
 */
#include "MainWindowTestSupport.h"
#include "ShellCommands.h"

#include "DbTestSupport.h"
#include "DialogResponder.h"
#include "MainForm.h"
#include "Sqlclass.h"
#include "TrayIcon.h"
#include "Tvumoconfiguration.h"
#include "VUMOUpdateNotifierThread.h"
#include "platform/net/LocalHttpServer.h"

#include <QAction>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace {

// The main window with the shell's commands installed, its update service
// on a local server answering "3", no proxy variables.
class ShellCommands : public ::testing::Test {
 protected:
  // The old value of each variable is saved before it is changed. The registry folder and the
  // update host have to be in place before a window starts its check.
  void SetUp() override {
    for (const char* name :
         {"https_proxy", "HTTPS_PROXY", "http_proxy", "HTTP_PROXY", "all_proxy", "ALL_PROXY"}) {
      const char* value = std::getenv(name);
      // An empty optional marks a variable that was not set, so that TearDown() removes it again
      // rather than leaving it behind as an empty string.
      saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
      unsetenv(name);
    }
    const char* registry = std::getenv("VUMO_REGISTRY_DIR");
    saved.emplace_back("VUMO_REGISTRY_DIR", registry ? std::optional<std::string>(registry) : std::nullopt);
    setenv("VUMO_REGISTRY_DIR", folder.Dir().c_str(), 1);
    std::ofstream(folder.Dir() + "/registry.ini")
        << "[SOFTWARE\\Brova Tellmar Solutions\\VUDado\\VUMO\\]\nUpdateHost=" << server.BaseUrl() << "\n";
    server.Answer(200, "3");
    folder.LoadConfiguration();
    ASSERT_TRUE(SetConfigValue("AutoBackup", "0"));
    ProgramVersion = qvt::QVVersion(5, 8, 38, 0);
    MainWindowHooks() = TMainWindowHooks();
    InstallShellCommands(MainWindowHooks());
    TTrayIcon::SetSystemTrayProbe([] { return true; });
  }
  void TearDown() override {
    // The window is destroyed before the hooks and the tray probe it was running with are taken
    // away.
    delete main;
    MainWindowHooks() = TMainWindowHooks();
    TTrayIcon::SetSystemTrayProbe({});
    ProgramVersion = qvt::QVVersion();
    for (const auto& [name, value] : saved) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
  }
  // Makes a new window at each call and overwrites the pointer, so a caller that shows a second
  // one must delete the first beforehand.
  TfrmMain& Show() {
    main = new TfrmMain;
    ShowAndAwaitStart(*main);
    return *main;
  }
  // Only the start check's requests: the update window asks for its page on
  // its own, and that request may arrive during a later case.
  size_t CheckRequests() const {
    // The comparison is added as 0 or 1, so n counts the requests whose head starts with the
    // check's path.
    size_t n = 0;
    for (const auto& head : server.Requests()) n += head.rfind("GET /checkUpdate?", 0) == 0;
    return n;
  }
  size_t FormsOf(const std::string& className) const {
    size_t n = 0;
    for (const auto& form : responder.Forms()) n += form.className == className;
    return n;
  }

  TestProgramFolder folder;
  TLocalHttpServer server;
  TDialogResponder responder;
  TfrmMain* main = nullptr;
  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

TEST_F(ShellCommands, MenuCommandsOpenTheShellWindows) {
  // With the check at start switched off, the one update window counted below comes from the menu
  // command.
  ASSERT_TRUE(SetConfigValue("CheckForUpdates", "0"));
  TfrmMain& window = Show();
  EXPECT_TRUE(window.miProgramm->isEnabled());
  EXPECT_TRUE(window.miUpdateCheck->isEnabled());
  EXPECT_TRUE(window.miInfo->isEnabled());
  window.miProgramm->trigger();
  window.miUpdateCheck->trigger();
  window.miInfo->trigger();
  EXPECT_EQ(FormsOf("TfrmProgramConfiguration"), 1u);
  EXPECT_EQ(FormsOf("TfrmVUMOUpdateNotifier"), 1u);
  EXPECT_EQ(FormsOf("TfrmAboutDialog"), 1u);
}

TEST_F(ShellCommands, CheckAtStartOpensTheUpdateWindowWhenUpdatesExist) {
  // Setting, server answer and expected windows: the window opens only when the check is on and
  // the answer is \"3\"; an answer of \"0\" or a check switched off opens none.
  for (const auto& [setting, answer, windows] : {std::tuple{"1", "3", 1u}, {"1", "0", 0u}, {"0", "3", 0u}}) {
    SCOPED_TRACE(std::string(setting) + " " + answer);
    responder.Clear();
    if (!DBConnection) {  // the last main window closed it
      folder.OpenConnection();
      folder.LoadConfiguration();
    }
    server.Answer(200, answer);
    // The server keeps its requests over all rounds, so each round measures the difference from
    // this number.
    const size_t requests = CheckRequests();
    ASSERT_TRUE(SetConfigValue("CheckForUpdates", setting));
    Show();
    if (std::string(setting) == "1") {
      EXPECT_TRUE(QTest::qWaitFor([&] { return CheckRequests() > requests; }, 10000));
    }
    // The thread ends, the order (if any) runs; then the main window closes.
    EXPECT_TRUE(QTest::qWaitFor([&] { return FormsOf("TfrmVUMOUpdateNotifier") >= windows; }, 10000));
    // Where no window is expected, the wait above is satisfied at once. Closing the main window
    // and delivering the events still posted gives an unwanted order the chance to show itself
    // before the exact count.
    main->close();
    delete main;
    // TearDown() deletes this pointer too, so it must not keep the old address.
    main = nullptr;
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(FormsOf("TfrmVUMOUpdateNotifier"), windows);
    EXPECT_EQ(CheckRequests() - requests, std::string(setting) == "1" ? 1u : 0u);
  }
}

}  // namespace
