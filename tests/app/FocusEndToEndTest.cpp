// The keyboard focus after a dialog closes, in the real program on a
// virtual display with a window manager (openbox), asked of X after each
// case: it is back on the window that opened the dialog, also when a box of
// the dialog closed right before it, so the next shortcut works at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>

#include "ChildProcess.h"
#include "DbTestSupport.h"
#include "ProgramFolderSupport.h"
#include "Tdbtoolkit_old.h"
#include "Tvumoconfiguration.h"
#include "VirtualDisplay.h"

namespace {

namespace fs = std::filesystem;

constexpr int kRounds = 3;

bool OnPath(const std::string& program) { return !CommandOutput("command -v " + program).empty(); }

class FocusEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!OnPath("Xvfb") || !OnPath("openbox") || !OnPath("xdotool"))
      GTEST_SKIP() << "Xvfb, openbox or xdotool is not installed (tools/install-deps installs them)";
    display = std::make_unique<VirtualDisplay>();
    ASSERT_FALSE(display->Name().empty()) << "Xvfb did not start";
    dir = folder.Dir();
    LayOutProgramFolder(dir);
    fs::create_directories(dir + "/ZQTAB");
    fs::create_directories(dir + "/Backups");
    ASSERT_TRUE(TDBToolkit().Exec(
        "INSERT INTO Persons (ID, Surname, Lastname, AUResponsiblePerson, IsDefault) VALUES "
        "(1, 'Karl', 'Meier', 1, 1)"));
    ASSERT_TRUE(
        TDBToolkit().Exec("INSERT INTO CompanyData (ID, Name, AUControlNumber, GAPControlNumber) VALUES "
                          "(1, 'Autohaus Nord', 'AB-1-23-4567-8', 'g-77')"));
    ASSERT_TRUE(
        TDBToolkit().Exec("INSERT INTO Vehicle (ID, LicensePlate, VehicleGroupID) VALUES (1, 'KI-EX 1', 2)"));
    ASSERT_TRUE(
        TDBToolkit().Exec("INSERT INTO AUs (VehicleID, InspectorID, AUDate, AUResult, PlateAssigned) VALUES "
                          "(1, 1, '2018-03-04', 1, 1)"));
    folder.LoadConfiguration();
    ConfigureQuietStart(dir);
    ASSERT_TRUE(SetConfigValue("CheckForUpdates", "0"));
    folder.CloseConnection();
    // The window manager, as on a desktop. The program starts once openbox
    // runs its startup command: that comes after openbox has taken the
    // windows already there and before it handles new ones. Its desktops are
    // set earlier; a window mapped between the two was never managed and
    // stayed unmapped (on a loaded machine, every few runs).
    const std::string running = dir + "/openbox-running";
    manager = std::make_unique<TChildProcess>(
        std::vector<std::string>{"openbox", "--sm-disable", "--startup",
                                 CommandOutput("command -v touch") + " '" + running + "'"},
        std::vector<std::string>{"DISPLAY=" + display->Name(), "HOME=" + dir});
    ASSERT_TRUE(manager->Started());
    ASSERT_TRUE(WaitUntil([&] { return fs::exists(running); })) << "openbox did not start";
  }

  // The window that has the keyboard, as X tells it.
  std::string Focused() const { return display->Xdotool("getwindowfocus"); }
  // Whether the focus is on window within a few seconds.
  bool FocusComesTo(const std::string& window) const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < until) {
      if (Focused() == window) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  // The window of that title once it shows, with the keyboard: the window
  // manager gives it to a new window; where it did not, it is given here.
  std::string Await(const std::string& title, TChildProcess& program, const std::string& except = "") const {
    const std::string id = display->WaitForWindow(title, program, except);
    if (!id.empty() && !FocusComesTo(id)) display->Xdotool("windowfocus --sync " + id);
    return id;
  }
  // A menu opened by its key, once its popup shows (one more visible
  // window of the program): a key sent before that went to the window below
  // on a loaded machine. Tried again when no popup came.
  bool OpenMenu(const std::string& key) const {
    const auto windows = [this] {
      const std::string ids = display->Xdotool("search --onlyvisible --class vumo");
      return std::count(ids.begin(), ids.end(), '\n');
    };
    const auto before = windows();
    for (int attempt = 0; attempt < 3; ++attempt) {
      display->Xdotool("key " + key);
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
      while (std::chrono::steady_clock::now() < until) {
        if (windows() > before) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      display->Xdotool("key Escape");
    }
    return false;
  }
  // Each box the dialog window brings is confirmed with Enter, until the
  // dialog has gone.
  bool ConfirmBoxesUntilGone(const std::string& dialog, TChildProcess& program) const {
    return WaitUntil([&] {
      for (const char* box : {"Information", "Fehler", "Warnung", "Bestätigung"}) {
        const std::string id = display->Xdotool("search --onlyvisible --name '^" + std::string(box) + "$'");
        if (id.empty() || id.find('\n') != std::string::npos) continue;
        if (!FocusComesTo(id)) display->Xdotool("windowfocus --sync " + id);
        display->Xdotool("key Return");
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
      }
      return !program.Running() || display->Xdotool("search --onlyvisible --name '^" + dialog + "$'").empty();
    });
  }

  TestProgramFolder folder;
  std::string dir;
  std::unique_ptr<VirtualDisplay> display;
  std::unique_ptr<TChildProcess> manager;
};

TEST_F(FocusEndToEnd, ComesBackToTheOpenerAfterEachDialog) {
  // On the display, not offscreen as the test itself runs.
  std::vector<std::string> environment = display->ProgramEnvironment(dir);
  environment.push_back("QT_QPA_PLATFORM=xcb");
  TChildProcess program({VUMO_PROGRAM}, environment);
  ASSERT_TRUE(program.Started());
  const std::string main = Await("VUMO Version 5", program);
  ASSERT_FALSE(main.empty()) << "no main window";
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));

    // The guild export: its picker, its question and its success box close
    // before the dialog does.
    display->Xdotool("key ctrl+alt+x");
    ASSERT_FALSE(Await("Jahr auswählen", program).empty()) << "Ctrl+Alt+X opened no export dialog";
    display->Xdotool("key End BackSpace BackSpace BackSpace BackSpace");
    display->Xdotool("type --delay 20 2018");
    display->Xdotool("key Return");
    ASSERT_FALSE(Await("Speichern unter", program).empty()) << "no save dialog";
    display->Xdotool("key ctrl+a BackSpace");
    display->Xdotool("type --delay 5 '" + dir + "/Innung" + std::to_string(round) + "'");
    display->Xdotool("key Return");
    // The companion printout is declined (No is the default).
    ASSERT_TRUE(ConfirmBoxesUntilGone("Jahr auswählen", program));
    EXPECT_TRUE(FocusComesTo(main)) << "after the guild export the focus is on " << Focused();

    // "Programm", "Speichern": its box closes right before it.
    display->Xdotool("key ctrl+c");
    ASSERT_FALSE(Await("Programmkonfiguration", program).empty()) << "Ctrl+C opened no configuration";
    display->Xdotool("key alt+s");
    ASSERT_TRUE(ConfirmBoxesUntilGone("Programmkonfiguration", program));
    EXPECT_TRUE(FocusComesTo(main)) << "after \"Speichern\" the focus is on " << Focused();

    // A list window's entry dialog: back to the list, then to the main window.
    ASSERT_TRUE(OpenMenu("alt+i")) << "Alt+I opened no menu";
    display->Xdotool("key Down Down Return");
    const std::string list = Await("Gerätedaten", program);
    ASSERT_FALSE(list.empty()) << "no device list";
    display->Xdotool("key alt+n");
    const std::string entry = Await("Gerätedaten", program, list);
    ASSERT_FALSE(entry.empty()) << "no entry dialog";
    display->Xdotool("type --delay 20 'AMX " + std::to_string(round) + "'");
    display->Xdotool("key Tab");
    display->Xdotool("type --delay 20 Bosch");
    display->Xdotool("key alt+o");
    EXPECT_TRUE(
        WaitUntil([&] { return display->Xdotool("search --onlyvisible --name '^Gerätedaten$'") == list; }));
    EXPECT_TRUE(FocusComesTo(list)) << "after the entry dialog the focus is on " << Focused();
    display->Xdotool("key Escape");
    EXPECT_TRUE(display->WaitForWindowGone("Gerätedaten"));
    EXPECT_TRUE(FocusComesTo(main)) << "after the list the focus is on " << Focused();
  }
  program.Signal(SIGTERM);
  ASSERT_TRUE(program.WaitForEnd(kDisplayDeadline));
  EXPECT_TRUE(program.ExitedWith(0));
}

}  // namespace
