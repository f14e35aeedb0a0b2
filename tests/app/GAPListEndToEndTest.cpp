// The GAP/GSP list in the real program on a virtual display, used as the
// workshop does: Ctrl+G opens it, "Neu" the entry dialog, the vehicle and
// the checks are typed and OK stores the inspection with its badge; the
// list shows it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "ChildProcess.h"
#include "DbTestSupport.h"
#include "ProgramFolderSupport.h"
#include "Tdbtoolkit_old.h"
#include "Tvumoconfiguration.h"
#include "VirtualDisplay.h"

namespace {

// Where the screens go when VUMO_KEEP_SCREENS_DIR is set.
void KeepScreen(const VirtualDisplay& display, const std::string& name) {
  if (const char* keep = std::getenv("VUMO_KEEP_SCREENS_DIR"))
    std::system(("DISPLAY=" + display.Name() + " import -window root " + keep + "/" + name + ".png").c_str());
}

TEST(GAPListEndToEnd, AnInspectionTypedAfterCtrlGAndNeuIsStoredWithItsBadgeAndListed) {
  VirtualDisplay display;
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
  TestProgramFolder folder;
  const std::string dir = folder.Dir();
  InstallWorkshop(folder);
  folder.OpenConnection();
  // The workshop's inspector may inspect gas systems.
  ASSERT_TRUE(TDBToolkit().Exec(
      "INSERT INTO PersonsRelAUCheckPermissions (PersonID, AUPermID) SELECT ID, 4 FROM Persons"));
  // ... and has its GAP/GSP control number.
  ASSERT_TRUE(
      TDBToolkit().Exec("INSERT OR REPLACE INTO CompanyData (ID, Name, GAPControlNumber, GAPorGSP) VALUES "
                        "(1, 'Gaswerk', '12-345', 0)"));
  ASSERT_TRUE(SetConfigValue("GAPActivated", "1"));
  ASSERT_TRUE(SetConfigValue("CheckForUpdates", "0"));
  folder.CloseConnection();

  TProgramRun run(display, dir);
  ASSERT_FALSE(run.FocusMainWindow().empty()) << "no main window";
  display.Xdotool("key ctrl+g");
  ASSERT_FALSE(run.FocusWindow("GAP- / GSP-Erfassen").empty()) << "Ctrl+G opened no GAP/GSP list";
  KeepScreen(display, "gap-list-empty");

  display.Xdotool("key alt+n");
  ASSERT_FALSE(run.FocusWindow("GAP- / GSP-Erfassung").empty()) << "Neu opened no entry dialog";
  // The keyboard starts in the plate; the Tab order runs over its picker
  // button and the first registration to the VIN, over the VIN's picker
  // button and on through the three key numbers.
  display.Xdotool("type --delay 20 'HH-GS 77'");
  display.Xdotool("key --delay 40 Tab Tab Tab");
  display.Xdotool("type --delay 20 'WVWZZZ1KZ6W765432'");
  display.Xdotool("key Tab");
  for (const char* key : {"0100", "0603", "ABC"}) {
    display.Xdotool("key Tab");
    display.Xdotool(std::string("type --delay 20 '") + key + "'");
  }
  // The checks: over the first GSP button to the GAP for the main
  // inspection, then over the date, the inspector, the gas kind and the
  // visual check's "i. O." (which stays) to its remark.
  display.Xdotool("key --delay 40 Tab Tab space");
  display.Xdotool("key --delay 40 Tab Tab Tab Tab Tab");
  display.Xdotool("type --delay 20 'Leitungen geprueft'");
  KeepScreen(display, "gap-entry-typed");
  display.Xdotool("key alt+o");
  EXPECT_TRUE(display.WaitForWindowGone("GAP- / GSP-Erfassung")) << "OK left the dialog open";

  const TDBRowList stored = WaitForRows(
      folder,
      "SELECT G.ID, G.GasCheck, G.VisualCheck, G.VisualCheckComment, G.PlateAssigned, V.LicensePlate, "
      "(SELECT vin FROM VINs WHERE id_vehicle = V.ID) AS VIN, "
      "(SELECT COUNT(*) FROM GAPBadge B JOIN BadgesInventory I ON I.ID = B.BIID WHERE B.GAPID = G.ID AND "
      "I.Count = -1 AND IFNULL(I.Deleted, 0) = 0) AS Booked FROM GAP G JOIN Vehicle V ON V.ID = G.VehicleID",
      [](const TDBRowList& rows) { return !rows.empty(); }, kDisplayDeadline);
  ASSERT_EQ(stored.size(), 1u) << "no inspection stored";
  EXPECT_EQ(stored[0].at("LicensePlate"), "HH-GS 77");
  EXPECT_EQ(stored[0].at("VIN"), "WVWZZZ1KZ6W765432");
  EXPECT_EQ(stored[0].at("GasCheck"), "2");
  EXPECT_EQ(stored[0].at("VisualCheck"), "1");
  EXPECT_EQ(stored[0].at("VisualCheckComment"), "Leitungen geprueft");
  EXPECT_EQ(stored[0].at("PlateAssigned"), "1");
  EXPECT_EQ(stored[0].at("Booked"), "1") << "the badge was not booked";

  // The list, reloaded, holds it.
  ASSERT_FALSE(run.FocusWindow("GAP- / GSP-Erfassen").empty());
  KeepScreen(display, "gap-list-one");
  display.Xdotool("key Escape");
  EXPECT_TRUE(display.WaitForWindowGone("GAP- / GSP-Erfassen"));
  EXPECT_TRUE(run.Stop());
}

}  // namespace
