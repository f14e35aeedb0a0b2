// The particulate badge window of the real program, on a virtual display,
// driven as a user would: Ctrl+F, plate, VIN and key typed for a domestic
// Otto car, "Grün" proposed, "&Speichern und Schließen"; the issue is then
// in the database.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include <signal.h>

#include "ChildProcess.h"
#include "DbTestSupport.h"
#include "ProgramFolderSupport.h"
#include "Tdbtoolkit_old.h"
#include "Tvumoconfiguration.h"
#include "VirtualDisplay.h"
#include "shell/ReminderTestSupport.h"

namespace {

TEST(ParticleBadgeEndToEnd, ABadgeTypedInTheWindowIsIssuedToTheNewVehicle) {
  VirtualDisplay display;
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
  TestProgramFolder folder;
  const std::string dir = folder.Dir();
  LayOutProgramFolder(dir);
  ASSERT_TRUE(TDBToolkit().Exec(
      "INSERT INTO Persons (ID, Surname, Lastname, AUResponsiblePerson, IsDefault, Deleted) "
      "VALUES (1, 'Anna', 'Alt', 1, 1, 0)"));
  folder.LoadConfiguration();
  ConfigureQuietStart(dir);
  ASSERT_TRUE(SetConfigValue("AUImport", "0"));
  ASSERT_TRUE(SetConfigValue("EnableGlueBadge", "0"));
  folder.CloseConnection();

  TProgramRun run(display, dir);
  ASSERT_FALSE(run.FocusMainWindow().empty()) << "no main window";
  display.Xdotool("key ctrl+f");
  const std::string window = run.FocusWindow("Feinstaubplaketten");
  ASSERT_FALSE(window.empty()) << "Ctrl+F opened no particulate badge window";

  // The plate field has the focus; Tab goes on in reading order, over the
  // plate's "..." to the VIN field. Saving without the key names the
  // missing field and leaves the keyboard in it.
  display.Xdotool("type --delay 40 'hh-xy 42'");
  display.Xdotool("key --delay 40 Tab Tab");
  display.Xdotool("type --delay 40 wdb9876543");
  display.Xdotool("key alt+s");  // "&Speichern und Schließen"
  ASSERT_FALSE(run.FocusWindow("Information").empty()) << "saving without the key asked nothing";
  display.Xdotool("key Return");
  ASSERT_TRUE(display.WaitForWindowGone("Information"));
  display.Xdotool("windowfocus --sync " + window);
  display.Xdotool("type --delay 40 ab");
  display.Xdotool("key alt+s");
  EXPECT_TRUE(display.WaitForWindowGone("Feinstaubplaketten")) << "saving did not close";

  EXPECT_TRUE(run.Stop());
  folder.OpenConnection();
  TDBRowList rows;
  ASSERT_TRUE(TDBToolkit().Select(
      "SELECT PB.Color, PB.KBA1, PB.Country, BI.Count, BI.BadgeReasonID, V.LicensePlate, VI.vin"
      " FROM ParticleBadge PB JOIN BadgesInventory BI ON BI.ID = PB.BIID"
      " JOIN Vehicle V ON V.ID = PB.VehicleID JOIN VINs VI ON VI.id_vehicle = V.ID",
      rows));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["Color"], "4");
  EXPECT_EQ(rows[0]["Count"], "-1");
  EXPECT_EQ(rows[0]["BadgeReasonID"], "6");
  EXPECT_EQ(rows[0]["KBA1"], "AB");
  EXPECT_EQ(rows[0]["Country"], "1");
  EXPECT_EQ(rows[0]["LicensePlate"], "HH-XY 42");
  EXPECT_EQ(rows[0]["vin"], "WDB9876543");
}

}  // namespace
