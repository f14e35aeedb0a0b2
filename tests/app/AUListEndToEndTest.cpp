// The AU list in the real program on a virtual display, used as the office
// does: Ctrl+A opens it, a plate is searched, the hit is selected and
// deleted with "Löschen" and "Ja"; the AU is marked deleted in the database.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <signal.h>

#include "ChildProcess.h"
#include "DbTestSupport.h"
#include "ProgramFolderSupport.h"
#include "Tdbtoolkit_old.h"
#include "Tvumoconfiguration.h"
#include "VirtualDisplay.h"
#include "shell/ReminderTestSupport.h"

namespace {

namespace fs = std::filesystem;

int32_t AddAU(const std::string& plate, const std::string& date) {
  TDBToolkit db;
  int32_t vehicleId = 0, auId = 0;
  EXPECT_TRUE(db.InsertGetId("Vehicle", {{"LicensePlate", plate}, {"VehicleGroupID", "2"}}, vehicleId));
  EXPECT_TRUE(
      db.Exec("INSERT INTO VINs (id_vehicle, vin, type) VALUES (?, ?, 1)", {vehicleId, "WVW" + plate}));
  EXPECT_TRUE(db.InsertGetId("AUs",
                             {{"VehicleID", std::to_string(vehicleId)},
                              {"InspectorID", "1"},
                              {"AUDate", date},
                              {"AUResult", "1"},
                              {"PlateAssigned", "0"}},
                             auId));
  return auId;
}

TEST(AUListEndToEnd, SearchedPlateIsDeletedWithLoeschenAndJa) {
  VirtualDisplay display;
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
  TestProgramFolder folder;
  const std::string dir = folder.Dir();
  LayOutProgramFolder(dir);
  ASSERT_TRUE(
      TDBToolkit().Exec("INSERT INTO Persons (ID, Surname, Lastname, AUResponsiblePerson, IsDefault) VALUES "
                        "(1, 'Karl', 'Meier', 1, 1)"));
  const int32_t kept = AddAU("HH-AB 12", "2024-03-01");
  const int32_t searched = AddAU("KI-XY 345", "2024-03-02");
  const int32_t alsoKept = AddAU("HH-XY 9", "2024-03-03");
  folder.LoadConfiguration();
  ConfigureQuietStart(dir);
  ASSERT_TRUE(SetConfigValue("CheckForUpdates", "0"));
  folder.CloseConnection();

  TProgramRun run(display, dir);
  ASSERT_FALSE(run.FocusMainWindow().empty()) << "no main window";
  display.Xdotool("key ctrl+a");
  const std::string list = run.FocusWindow("AU-Erfassen");
  ASSERT_FALSE(list.empty()) << "Ctrl+A opened no AU list";

  // The keyboard starts on "Alles"; the Tab order runs over the two shown
  // check boxes and the enabled buttons (not "AUK Drucken" without a
  // selection) to the search edit, then to the grid.
  display.Xdotool("key --delay 40 Tab Tab Tab Tab Tab Tab Tab");
  display.Xdotool("type --delay 20 'KI-XY'");
  display.Xdotool("key Return");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  display.Xdotool("key --delay 40 Tab ctrl+Home");  // the first row of the hits
  display.Xdotool("key alt+l");
  ASSERT_FALSE(run.FocusWindow("Bestätigung").empty()) << "Löschen asked nothing";
  display.Xdotool("key Return");  // "Ja"

  EXPECT_TRUE(display.WaitForWindowGone("Bestätigung"));

  display.Xdotool("windowfocus --sync " + list);
  display.Xdotool("key Escape");
  EXPECT_TRUE(display.WaitForWindowGone("AU-Erfassen"));
  EXPECT_TRUE(run.Stop());

  folder.OpenConnection();
  TDBRowList rows;
  ASSERT_TRUE(TDBToolkit().Select("SELECT ID, Deleted FROM AUs ORDER BY ID", rows));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0]["ID"], std::to_string(kept));
  EXPECT_EQ(rows[0]["Deleted"], "0");
  EXPECT_EQ(rows[1]["ID"], std::to_string(searched));
  EXPECT_EQ(rows[1]["Deleted"], "1");
  EXPECT_EQ(rows[2]["ID"], std::to_string(alsoKept));
  EXPECT_EQ(rows[2]["Deleted"], "0");
}

}  // namespace
