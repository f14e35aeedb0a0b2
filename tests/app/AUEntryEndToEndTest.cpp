// The AU entry dialog in the real program on a virtual display: a result
// file in the import folder comes in as a status line, a double-click on the
// line opens "AU-Erfassung" on that AU, Escape closes it and the AU is as
// the import stored it; a new AU typed by keys alone, its VIN in the VIN
// editor, is stored with its vehicle.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "ChildProcess.h"
#include "DbTestSupport.h"
#include "ProgramFolderSupport.h"
#include "Tdbtoolkit_old.h"
#include "Tvumoconfiguration.h"
#include "VirtualDisplay.h"

namespace {

namespace fs = std::filesystem;

// Every row of the AU's tables as one text.
std::string StoredAUs() {
  std::string dump;
  for (const char* sql : {"SELECT * FROM AUs ORDER BY ID", "SELECT * FROM Vehicle ORDER BY ID",
                          "SELECT * FROM VINs ORDER BY id", "SELECT * FROM BadgesInventory ORDER BY ID"}) {
    TDBRowList rows;
    TDBToolkit().Select(sql, rows);
    for (const AnsiStringHash& row : rows) {
      for (const auto& [column, value] : row) dump += column + "=" + value + ";";
      dump += "\n";
    }
  }
  return dump;
}

// The program folder with one qualified inspector and a quiet start.
void LayOutWithOneInspector(TestProgramFolder& folder) {
  LayOutProgramFolder(folder.Dir());
  ASSERT_TRUE(
      TDBToolkit().Exec("INSERT INTO Persons (ID, Surname, Lastname, IdentString, IsDefault) VALUES "
                        "(1, 'Karl', 'Meier', 'Meier', 1)"));
  ASSERT_TRUE(
      TDBToolkit().Exec("INSERT INTO PersonsRelAUCheckPermissions (PersonID, AUPermID) VALUES (1, 1)"));
  folder.LoadConfiguration();
  ConfigureQuietStart(folder.Dir());
  ASSERT_TRUE(SetConfigValue("CheckForUpdates", "0"));
}

TEST(AUEntryEndToEnd, AnImportedAUOpensFromItsStatusLineAndEscapeChangesNothing) {
  VirtualDisplay display;
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
  TestProgramFolder folder;
  const std::string dir = folder.Dir();
  LayOutWithOneInspector(folder);
  ASSERT_TRUE(SetConfigValue("AUImport", "1"));
  folder.CloseConnection();
  const std::string file = dir + "/ZQTAB/otto_cl_gl4_passed.AWN";
  fs::copy_file(fs::path(VUMO_FIXTURES_DIR) / "awn" / "otto_cl_gl4_passed.AWN", file);
  fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::minutes(1));

  TProgramRun run(display, dir);
  const std::string main = run.FocusMainWindow();
  ASSERT_FALSE(main.empty()) << "no main window";
  ASSERT_TRUE(WaitUntil([&] { return !fs::exists(file); })) << "the file was not imported";
  folder.OpenConnection();
  std::string imported;
  ASSERT_TRUE(WaitUntil([&] {
    imported = StoredAUs();
    return imported.find("AUDate=2009-05-14") != std::string::npos;
  }));

  // Only a double-click opens a status line (no key does), so the mouse
  // goes there: the list lies along the bottom of the main window, above
  // the status bar; its first line is the import's.
  const std::string height = display.Xdotool("getwindowgeometry --shell " + main);
  const int windowHeight = std::stoi(height.substr(height.find("HEIGHT=") + 7));
  display.ClickAt(main, 80, windowHeight - 141, "click --repeat 2 --delay 80 1");
  ASSERT_FALSE(run.FocusWindow("AU-Erfassung").empty()) << "the double-click opened no AU entry";
  display.Xdotool("key Escape");
  EXPECT_TRUE(display.WaitForWindowGone("AU-Erfassung"));

  EXPECT_TRUE(run.Stop());
  EXPECT_EQ(StoredAUs(), imported);
}

TEST(AUEntryEndToEnd, ACarTypedIntoANewAUIsStoredWithItsVehicle) {
  VirtualDisplay display;
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
  TestProgramFolder folder;
  const std::string dir = folder.Dir();
  LayOutWithOneInspector(folder);
  folder.CloseConnection();

  TProgramRun run(display, dir);
  ASSERT_FALSE(run.FocusMainWindow().empty()) << "no main window";
  display.Xdotool("key ctrl+a");
  ASSERT_FALSE(run.FocusWindow("AU-Erfassen").empty()) << "Ctrl+A opened no AU list";
  display.Xdotool("key alt+n");
  ASSERT_FALSE(run.FocusWindow("AU-Erfassung").empty()) << "Neu opened no AU entry";

  // The keyboard starts on "KFZ"; the Leitfaden list, then the plate.
  display.Xdotool("key --delay 40 Tab Tab");
  display.Xdotool("type --delay 20 'hh-ab 123'");
  // Over the picker button, "keine Zulassung" and the read-only VIN field
  // to the "..." of the VIN.
  display.Xdotool("key --delay 40 Tab Tab Tab Tab space");
  ASSERT_FALSE(run.FocusWindow("KFZ - Identnummern").empty()) << "no VIN editor";
  // The editor opens in "Neuer Eintrag:".
  display.Xdotool("type --delay 20 'wvwzzz1jzxw000001'");
  display.Xdotool("key Return");
  display.Xdotool("key --delay 40 Tab Tab space");  // over "Hinzufügen" to "Schließen"
  ASSERT_TRUE(display.WaitForWindowGone("KFZ - Identnummern"));
  // Back on the "..." of the VIN: over the second picker button, the group
  // and the two dates to the key numbers.
  ASSERT_FALSE(run.FocusWindow("AU-Erfassung").empty());
  display.Xdotool("key --delay 40 Tab Tab Tab Tab Tab");
  display.Xdotool("type --delay 20 '0603'");
  display.Xdotool("key Tab");
  display.Xdotool("type --delay 20 '123'");
  display.Xdotool("key Tab alt+o");
  EXPECT_TRUE(display.WaitForWindowGone("AU-Erfassung")) << "OK did not close the dialog";

  EXPECT_TRUE(run.Stop());
  folder.OpenConnection();
  TDBRowList rows;
  ASSERT_TRUE(
      TDBToolkit().Select("SELECT a.AUResult, v.LicensePlate, v.KBA2, v.KBA3, vi.vin FROM AUs a "
                          "JOIN Vehicle v ON v.ID = a.VehicleID JOIN VINs vi ON vi.id_vehicle = v.ID",
                          rows));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["AUResult"], "1");
  EXPECT_EQ(rows[0]["LicensePlate"], "HH-AB 123");
  EXPECT_EQ(rows[0]["KBA2"], "0603");
  EXPECT_EQ(rows[0]["KBA3"], "123");
  EXPECT_EQ(rows[0]["vin"], "WVWZZZ1JZXW000001");
}

}  // namespace
