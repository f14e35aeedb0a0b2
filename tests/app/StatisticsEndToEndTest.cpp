// The statistics window in the real program on a virtual display, used as
// the office does: Ctrl+S, the year, "Prüfungsübersicht" for March only,
// the print options confirmed and the preview saved as PDF under a typed
// path; the PDF lists the March AUs and nothing of April.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include <signal.h>

#include "ChildProcess.h"
#include "DbTestSupport.h"
#include "ProgramFolderSupport.h"
#include "ReportTestSupport.h"
#include "Tdbtoolkit_old.h"
#include "Tvumoconfiguration.h"
#include "VirtualDisplay.h"

namespace {

namespace fs = std::filesystem;

void AddAU(const std::string& plate, const std::string& date) {
  TDBToolkit db;
  int32_t vehicleId = 0, auId = 0;
  ASSERT_TRUE(db.InsertGetId("Vehicle", {{"LicensePlate", plate}, {"VehicleGroupID", "2"}}, vehicleId));
  ASSERT_TRUE(db.Exec("INSERT INTO VINs (id_vehicle, vin, type) VALUES (?, ?, 1)", {vehicleId, "WVWZZZ1JZ3W00001"}));
  ASSERT_TRUE(db.InsertGetId("AUs",
                             {{"VehicleID", std::to_string(vehicleId)},
                              {"InspectorID", "1"},
                              {"AUDate", date},
                              {"AUResult", "1"},
                              {"PlateAssigned", "1"}},
                             auId));
}

bool WaitForFile(const std::string& path) {
  for (int tries = 0; tries < 100; ++tries) {
    if (fs::exists(path) && fs::file_size(path) > 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

TEST(StatisticsEndToEnd, TestOverviewOfMarchSavedAsPdf) {
  VirtualDisplay display;
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
  TestProgramFolder folder;
  const std::string dir = folder.Dir();
  LayOutProgramFolder(dir);
  fs::copy(TestProgramFolder::BuiltProgramDir() + "/Reports", dir + "/Reports", fs::copy_options::recursive);
  ASSERT_TRUE(TDBToolkit().Exec(
      "INSERT INTO Persons (ID, Surname, Lastname, AUResponsiblePerson, IsDefault) VALUES (1, 'Karl', 'Meier', 1, 1)"));
  ASSERT_TRUE(TDBToolkit().Exec(
      "INSERT INTO CompanyData (ID, Name, AUControlNumber) VALUES (1, 'Autohaus Nord', 'AB-1-23-4567-8')"));
  AddAU("KI-MR 3", "2019-03-04");
  AddAU("KI-MR 28", "2019-03-28");
  AddAU("KI-AP 1", "2019-04-01");
  folder.LoadConfiguration();
  ConfigureQuietStart(dir);
  ASSERT_TRUE(SetConfigValue("CheckForUpdates", "0"));
  folder.CloseConnection();

  TChildProcess program({VUMO_PROGRAM}, display.ProgramEnvironment(dir));
  ASSERT_TRUE(program.Started());
  ASSERT_FALSE(display.FocusWindow("VUMO Version 5", program).empty()) << "no main window";
  display.Xdotool("key ctrl+s");
  const std::string window = display.FocusWindow("Statistiken", program);
  ASSERT_FALSE(window.empty()) << "Ctrl+S opened no statistics window";

  // The year field has the focus.
  display.Xdotool("key End BackSpace BackSpace BackSpace BackSpace");
  display.Xdotool("type --delay 30 2019");
  int x = 0, y = 0;
  display.WindowOrigin(window, x, y);
  display.Xdotool("mousemove --sync " + std::to_string(x + 130) + " " + std::to_string(y + 135) + " click 1");

  ASSERT_FALSE(display.FocusWindow("Statistik-Zeitraum", program).empty()) << "no month dialog";
  display.Xdotool("key m");    // "März" in the first list, so the range is chosen
  display.Xdotool("key Tab m");  // and in the second
  display.Xdotool("key Return");
  ASSERT_FALSE(display.FocusWindow("Statistik - Druckoptionen", program).empty()) << "no print options";
  display.Xdotool("key Return");
  const std::string preview = display.FocusWindow("Statistik - Vorschau", program);
  ASSERT_FALSE(preview.empty()) << "no preview";
  display.Xdotool("key alt+p");
  ASSERT_FALSE(display.FocusWindow("Als PDF speichern", program).empty()) << "no file dialog";
  const std::string pdf = dir + "/Pruefuebersicht-Maerz.pdf";
  display.Xdotool("key ctrl+a BackSpace");
  display.Xdotool("type --delay 10 '" + pdf + "'");
  display.Xdotool("key Return");
  ASSERT_TRUE(WaitForFile(pdf)) << "no PDF written";

  display.Xdotool("windowfocus --sync " + preview);
  display.Xdotool("key Escape");
  EXPECT_TRUE(display.WaitForWindowGone("Statistik - Vorschau"));
  display.Xdotool("windowfocus --sync " + window);
  display.Xdotool("key Escape");
  EXPECT_TRUE(display.WaitForWindowGone("Statistiken"));
  program.Signal(SIGTERM);
  ASSERT_TRUE(program.WaitForEnd(kDisplayDeadline));
  EXPECT_TRUE(program.ExitedWith(0));

  const std::string text = PdfText(pdf);
  for (const char* expected : {"04.03.2019", "KI-MR 3", "28.03.2019", "KI-MR 28", "Meier, Karl", "AB-1-23-4567-8"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  EXPECT_EQ(text.find("KI-AP 1"), std::string::npos) << text;
  EXPECT_EQ(text.find("01.04.2019"), std::string::npos) << text;
}

}  // namespace
