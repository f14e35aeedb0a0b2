// The due customer vehicles in the real program on a virtual display, by
// keyboard: "Erfassen" → "Fällige Kundenfahrzeuge", month and year typed,
// "Fällige Kundenfahrzeuge anzeigen"; the print options and the preview
// appear and Escape closes them.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include <signal.h>

#include "ChildProcess.h"
#include "DbTestSupport.h"
#include "ProgramFolderSupport.h"
#include "Tdbtoolkit_old.h"
#include "VirtualDisplay.h"

namespace {

// Seeds one vehicle whose AU plate runs out on 2019-03-31, then drives the program by keys to the
// due list for March 2019 and on to its preview. The rows, workshop data and report layout are in
// place before the program starts. Each step waits for the next window and gives it the focus
// before more keys are sent, since xdotool types into whatever has the focus. The windows and the
// exit code are checked, not the vehicles printed.
TEST(CustomerCarsEndToEnd, DueVehiclesOfATypedMonthReachThePreview) {
  namespace fs = std::filesystem;
  TestProgramFolder folder;
  const std::string dir = folder.Dir();
  {
    TDBToolkit db;
    int32_t vehicle = 0;
    ASSERT_TRUE(db.InsertGetId("Vehicle", {{"LicensePlate", "HH-KU 3"}}, vehicle));
    ASSERT_TRUE(
        db.Exec("INSERT INTO VINs (id_vehicle, vin, type) VALUES (?, 'WVWZZZ1JZXW000003', 1)", {vehicle}));
    // PlateUntil is in month 3 of 2019, the same month and year typed into the window below.
    ASSERT_TRUE(
        db.Exec("INSERT INTO AUs (VehicleID, AUDate, PlateAssigned, PlateUntil, Deleted) "
                "VALUES (?, '2017-03-02', 1, '2019-03-31', 0)",
                {vehicle}));
  }
  InstallWorkshop(folder);
  fs::create_directories(dir + "/Reports");
  fs::copy_file(fs::path(VUMO_SOURCE_DIR) / "resources" / "Reports" / "FaelligeKundenfahrzeuge.lst",
                dir + "/Reports/FaelligeKundenfahrzeuge.lst");

  VirtualDisplay display;
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
  // Declared after folder and display, so it is destroyed first: when a failed ASSERT returns
  // early, the program is killed before its display and folder go.
  TChildProcess program({VUMO_PROGRAM}, display.ProgramEnvironment(dir));
  ASSERT_TRUE(program.Started());
  ASSERT_FALSE(display.FocusWindow("VUMO Version 5", program).empty()) << "no main window";
  // "Fällige Kundenfahrzeuge" is the last command of "Erfassen".
  display.Xdotool("key alt+e Up Return");
  ASSERT_FALSE(display.FocusWindow("Fällige Kundenfahrzeuge", program).empty()) << "no window";
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  // Selects what the field holds, so the typed 3 replaces it instead of being added to it.
  display.Xdotool("key ctrl+a");
  display.Xdotool("type --delay 20 3");
  display.Xdotool("key Tab ctrl+a");
  display.Xdotool("type --delay 20 2019");
  display.Xdotool("key Tab space");
  ASSERT_FALSE(display.FocusWindow("Fällige Kundenfahrzeuge - Druckoptionen", program).empty())
      << "no print options";
  display.Xdotool("key Return");
  ASSERT_FALSE(display.FocusWindow("Fällige Kundenfahrzeuge - Vorschau", program).empty()) << "no preview";
  display.Xdotool("key Escape");
  ASSERT_FALSE(display.FocusWindow("Fällige Kundenfahrzeuge", program).empty())
      << "the preview did not close";
  display.Xdotool("key Escape");
  ASSERT_FALSE(display.FocusWindow("VUMO Version 5", program).empty());
  program.Signal(SIGTERM);
  ASSERT_TRUE(program.WaitForEnd(kDisplayDeadline));
  // True only for a normal exit with code 0; a process killed outright by SIGTERM fails here.
  EXPECT_TRUE(program.ExitedWith(0));
}

}  // namespace
