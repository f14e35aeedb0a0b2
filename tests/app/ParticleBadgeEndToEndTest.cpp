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

  TChildProcess program({VUMO_PROGRAM}, display.ProgramEnvironment(dir));
  ASSERT_TRUE(program.Started());
  const std::string main = display.WaitForWindow("VUMO Version 5", program);
  ASSERT_FALSE(main.empty());
  display.Xdotool("windowfocus --sync " + main);
  display.Xdotool("key ctrl+f");
  const std::string window = display.WaitForWindow("Feinstaubplaketten", program);
  ASSERT_FALSE(window.empty()) << "Ctrl+F opened no particulate badge window";
  display.Xdotool("windowfocus --sync " + window);

  // The plate field has the focus, the VIN field follows on Tab; the key
  // field sits at the bottom of the vehicle data.
  display.Xdotool("type --delay 40 'hh-xy 42'");
  display.Xdotool("key Tab");
  display.Xdotool("type --delay 40 wdb9876543");
  display.ClickAt(window, 320, 340);
  display.Xdotool("type --delay 40 ab");
  display.Xdotool("key alt+s");  // "&Speichern und Schließen"
  EXPECT_TRUE(display.WaitForWindowGone("Feinstaubplaketten")) << "saving did not close";

  program.Signal(SIGTERM);
  ASSERT_TRUE(program.WaitForEnd(kDisplayDeadline));
  EXPECT_TRUE(program.ExitedWith(0));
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
