// The yearly guild export in the real program on a virtual display, used as
// the office does: Ctrl+Alt+X, the year, Enter, the archive's path typed
// into the save dialog, the companion printout asked for and its preview
// closed, the success box; the archive holds both parts of the seeded year.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <signal.h>

#include "ChildProcess.h"
#include "DbTestSupport.h"
#include "GuildExportTestSupport.h"
#include "ProgramFolderSupport.h"
#include "Tdbtoolkit_old.h"
#include "Tvumoconfiguration.h"
#include "VirtualDisplay.h"

namespace {

namespace fs = std::filesystem;

// Seeds one vehicle and one inspection of it, dated by the caller: id 1 gives the plate "KI-EX 1"
// and AUResult 1. The InspectorID is fixed at 1, so the person with that ID is inserted first. A
// failed ASSERT returns only from this function; the test is marked failed but runs on.
void AddAU(int id, const std::string& date) {
  TDBToolkit db;
  ASSERT_TRUE(db.Exec("INSERT INTO Vehicle (ID, LicensePlate, VehicleGroupID) VALUES (?, ?, 2)",
                      {std::to_string(id), "KI-EX " + std::to_string(id)}));
  ASSERT_TRUE(db.Exec(
      "INSERT INTO AUs (VehicleID, InspectorID, AUDate, AUResult, PlateAssigned) VALUES (?, 1, ?, 1, 1)",
      {std::to_string(id), date}));
}

TEST(GuildExportEndToEnd, BothPartsOfTheYearIntoATypedArchive) {
  VirtualDisplay display;
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
  TestProgramFolder folder;
  const std::string dir = folder.Dir();
  LayOutProgramFolder(dir);
  fs::copy(TestProgramFolder::BuiltProgramDir() + "/Reports", dir + "/Reports", fs::copy_options::recursive);
  ASSERT_TRUE(
      TDBToolkit().Exec("INSERT INTO Persons (ID, Surname, Lastname, AUResponsiblePerson, IsDefault) VALUES "
                        "(1, 'Karl', 'Meier', 1, 1)"));
  // Both control numbers come back in the archive's entry names without their hyphens:
  // 'AB-1-23-4567-8' as AB12345678 and 'g-77' as g77. The header line of the second part keeps
  // "g-77" as stored.
  ASSERT_TRUE(
      TDBToolkit().Exec("INSERT INTO CompanyData (ID, Name, AUControlNumber, GAPControlNumber) VALUES "
                        "(1, 'Autohaus Nord', 'AB-1-23-4567-8', 'g-77')"));
  AddAU(1, "2018-03-04");
  AddAU(2, "2018-07-28");
  AddAU(3, "2018-11-01");
  AddAU(4, "2019-01-02");  // another year
  // The gas check hangs on vehicle 1, so AddAU(1, ...) has to come before it.
  ASSERT_TRUE(
      TDBToolkit().Exec("INSERT INTO GAP (VehicleID, GAPDate, GasCheck, VisualCheck, FunctionalCheck, "
                        "TightnessCheck, GAPResult, "
                        "Deleted) VALUES (1, '2018-05-06', 0, 1, 1, 1, 1, 0)"));
  folder.LoadConfiguration();
  ConfigureQuietStart(dir);
  ASSERT_TRUE(SetConfigValue("CheckForUpdates", "0"));
  ASSERT_TRUE(SetConfigValue("GAPActivated", "1"));
  // All seeding and settings are done before this point; the program started next works on the
  // same folder.
  folder.CloseConnection();

  TChildProcess program({VUMO_PROGRAM}, display.ProgramEnvironment(dir));
  ASSERT_TRUE(program.Started());
  ASSERT_FALSE(display.FocusWindow("VUMO Version 5", program).empty()) << "no main window";
  display.Xdotool("key ctrl+alt+x");
  const std::string dialog = display.FocusWindow("Jahr auswählen", program);
  ASSERT_FALSE(dialog.empty()) << "Ctrl+Alt+X opened no export dialog";

  // The year field has the focus; Enter presses OK.
  display.Xdotool("key End BackSpace BackSpace BackSpace BackSpace");
  display.Xdotool("type --delay 30 2018");
  display.Xdotool("key Return");
  ASSERT_FALSE(display.FocusWindow("Speichern unter", program).empty()) << "no save dialog";
  // The path is typed without its suffix, and the archive is read back below as Innung2018.zip.
  const std::string archive = dir + "/Innung2018";  // ".zip" is added
  // Empties the name field first, so that the typed path stands alone in it.
  display.Xdotool("key ctrl+a BackSpace");
  display.Xdotool("type --delay 10 '" + archive + "'");
  display.Xdotool("key Return");

  // The companion printout: Yes is the button before the default No.
  ASSERT_FALSE(display.FocusWindow("Bestätigung", program).empty()) << "no question about the printout";
  display.Xdotool("key shift+Tab space");
  const std::string preview = display.FocusWindow("VUMO Druck - Vorschau", program);
  ASSERT_FALSE(preview.empty()) << "no preview";
  display.Xdotool("key Escape");
  EXPECT_TRUE(display.WaitForWindowGone("VUMO Druck - Vorschau"));
  // The success box is awaited only once the preview is gone; Return then closes it, and the year
  // dialog goes with it.
  ASSERT_FALSE(display.FocusWindow("Information", program).empty()) << "no success box";
  display.Xdotool("key Return");
  EXPECT_TRUE(display.WaitForWindowGone("Jahr auswählen"));
  program.Signal(SIGTERM);
  ASSERT_TRUE(program.WaitForEnd(kDisplayDeadline));
  // A process killed by SIGTERM has no exit code, so 0 means the program took the signal and ended
  // by itself.
  EXPECT_TRUE(program.ExitedWith(0));

  const TZipRead zip = ReadZip(archive + ".zip");
  ASSERT_TRUE(zip.opened) << "no archive";
  // Fatal on purpose: the fixed indexes 38 and 40 below need all 41 entries.
  ASSERT_EQ(zip.entries.size(), 41u);
  EXPECT_EQ(zip.entries[38].name, "V33_AB12345678_2018_A.csv");
  // Three of the four seeded inspections fall in 2018, each with AUResult 1; counting the one of
  // 2019 would give 4.
  EXPECT_NE(zip.entries[38].content.find("Summe;3;3;0"), std::string::npos) << zip.entries[38].content;
  EXPECT_EQ(zip.entries[40].name, "V2_g77_2018.csv");
  const std::string& v2 = zip.entries[40].content;
  // Compares the first line only, up to its CRLF. \xFC is "ü" as a single Latin-1 byte, not UTF-8.
  // The literals break off after it because a hex escape takes in every hex digit that follows,
  // and the "f" of "fung" is one.
  EXPECT_EQ(v2.substr(0, v2.find("\r\n")),
            "g-77;GSP: keine;GSP: Sichtpr\xFC"
            "fung;GSP: Funktionspr\xFC"
            "fung;GSP: Dichtheitspr\xFC"
            "fung;"
            "GSP: Bestanden;GSP: Nicht bestanden;GSP: ECE-Teileg. liegt vor;GAP: keine;GAP: Sichtpr\xFC"
            "fung;"
            "GAP: Funktionspr\xFC"
            "fung;GAP: Dichtheitspr\xFC"
            "fung;GAP: Bestanden;GAP: Nicht bestanden;"
            "Summe: Anzahl Fahrzeuge;Summe: Bestanden;Art der Gasanlage: LPG;Art der Gasanlage: CNG;");
}

}  // namespace
