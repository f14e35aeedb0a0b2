// The AU entry dialog in the real program on a virtual display: a result
// file in the import folder comes in as a status line, a double-click on the
// line opens "AU-Erfassung" on that AU, Escape closes it and the AU is as
// the import stored it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include <signal.h>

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
  fs::copy_file(std::string(VUMO_FIXTURES_DIR) + "/awn/otto_cl_gl4_passed.AWN", file);
  fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::minutes(1));

  TChildProcess program({VUMO_PROGRAM}, display.ProgramEnvironment(dir));
  ASSERT_TRUE(program.Started());
  const std::string main = display.FocusWindow("VUMO Version 5", program);
  ASSERT_FALSE(main.empty()) << "no main window";
  ASSERT_TRUE(WaitUntil([&] { return !fs::exists(file); })) << "the file was not imported";
  folder.OpenConnection();
  std::string imported;
  ASSERT_TRUE(WaitUntil([&] {
    imported = StoredAUs();
    return imported.find("AUDate=2009-05-14") != std::string::npos;
  }));

  // The status list lies along the bottom of the main window, above the
  // status bar; its first line is the import's.
  const std::string height = display.Xdotool("getwindowgeometry --shell " + main);
  const int windowHeight = std::stoi(height.substr(height.find("HEIGHT=") + 7));
  display.ClickAt(main, 80, windowHeight - 141, "click --repeat 2 --delay 80 1");
  const std::string entry = display.FocusWindow("AU-Erfassung", program);
  ASSERT_FALSE(entry.empty()) << "the double-click opened no AU entry";
  display.Xdotool("key Escape");
  EXPECT_TRUE(display.WaitForWindowGone("AU-Erfassung"));

  program.Signal(SIGTERM);
  ASSERT_TRUE(program.WaitForEnd(kDisplayDeadline));
  EXPECT_TRUE(program.ExitedWith(0));
  EXPECT_EQ(StoredAUs(), imported);
}

TEST(AUEntryEndToEnd, ACarTypedIntoANewAUIsStoredWithItsVehicle) {
  VirtualDisplay display;
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
  TestProgramFolder folder;
  const std::string dir = folder.Dir();
  LayOutWithOneInspector(folder);
  folder.CloseConnection();

  TChildProcess program({VUMO_PROGRAM}, display.ProgramEnvironment(dir));
  ASSERT_TRUE(program.Started());
  ASSERT_FALSE(display.FocusWindow("VUMO Version 5", program).empty()) << "no main window";
  display.Xdotool("key ctrl+a");
  const std::string list = display.FocusWindow("AU-Erfassen", program);
  ASSERT_FALSE(list.empty()) << "Ctrl+A opened no AU list";
  display.Xdotool("key alt+n");
  const std::string entry = display.FocusWindow("AU-Erfassung", program);
  ASSERT_FALSE(entry.empty()) << "Neu opened no AU entry";

  // Where the dialog and the VIN editor lay out their controls.
  display.ClickAt(entry, 200, 90);  // Kennzeichen
  display.Xdotool("type --delay 20 'hh-ab 123'");
  display.ClickAt(entry, 323, 118);  // "..." of the VIN
  const std::string editor = display.FocusWindow("KFZ - Identnummern", program);
  ASSERT_FALSE(editor.empty()) << "no VIN editor";
  display.ClickAt(editor, 150, 214);  // Neuer Eintrag
  display.Xdotool("type --delay 20 'wvwzzz1jzxw000001'");
  display.Xdotool("key Return");
  display.ClickAt(editor, 398, 264);  // Schließen
  ASSERT_TRUE(display.WaitForWindowGone("KFZ - Identnummern"));
  display.ClickAt(entry, 170, 230);  // Schlüssel-Nr zu 2
  display.Xdotool("type --delay 20 '0603'");
  display.ClickAt(entry, 170, 258);  // Schlüssel-Nr zu 3
  display.Xdotool("type --delay 20 '123'");
  display.Xdotool("key Tab");
  display.ClickAt(entry, 766, 434);  // OK
  EXPECT_TRUE(display.WaitForWindowGone("AU-Erfassung")) << "OK did not close the dialog";

  program.Signal(SIGTERM);
  ASSERT_TRUE(program.WaitForEnd(kDisplayDeadline));
  EXPECT_TRUE(program.ExitedWith(0));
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
