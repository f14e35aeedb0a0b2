// The statistics window in the real program on a virtual display, used as
// the office does: Ctrl+S, the year, a button, the preview saved as PDF
// under a typed path. "Prüfungsübersicht" for March only lists the March
// AUs and nothing of April; "Mängelstatistik" and "Prüfnachweise Kraftrad"
// print their parts into one merged preview.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <sstream>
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

// Stores one passed-over-the-counter inspection as three linked rows: the vehicle, its VIN and the
// AU, where the id the first insert gives ties the other two to it. Each vehicle gets the same
// VIN, so tests tell them apart by plate. It needs the open connection, so calls belong after
// LayOutStatisticsFolder and before QuietStart. A failed ASSERT leaves only this helper; the test
// itself goes on.
void AddAU(const std::string& plate, const std::string& date, const std::string& group = "2") {
  TDBToolkit db;
  int32_t vehicleId = 0, auId = 0;
  ASSERT_TRUE(db.InsertGetId("Vehicle", {{"LicensePlate", plate}, {"VehicleGroupID", group}}, vehicleId));
  ASSERT_TRUE(
      db.Exec("INSERT INTO VINs (id_vehicle, vin, type) VALUES (?, ?, 1)", {vehicleId, "WVWZZZ1JZ3W00001"}));
  // Inspector 1 is the person LayOutStatisticsFolder inserts under that fixed ID; the month
  // overview later prints this name beside the AU.
  ASSERT_TRUE(db.InsertGetId("AUs",
                             {{"VehicleID", std::to_string(vehicleId)},
                              {"InspectorID", "1"},
                              {"AUDate", date},
                              {"AUResult", "1"},
                              {"PlateAssigned", "1"}},
                             auId));
}

bool WaitForFile(const std::string& path) {
  const auto until = std::chrono::steady_clock::now() + kDisplayDeadline;
  while (std::chrono::steady_clock::now() < until) {
    std::error_code error;
    // A file that exists but is still empty counts as not written yet, so polling goes on until
    // the first bytes are there.
    if (fs::exists(path, error) && fs::file_size(path, error) > 0) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return false;
}

// The program folder with its projects, an inspector and the company; the
// AUs are the caller's.
void LayOutStatisticsFolder(TestProgramFolder& folder) {
  const std::string dir = folder.Dir();
  LayOutProgramFolder(dir);
  // The report projects come from the build, as the program looks for its files in this folder
  // (VUMO_APP_DIR).
  fs::copy(TestProgramFolder::BuiltProgramDir() + "/Reports", dir + "/Reports", fs::copy_options::recursive);
  // The ID is given rather than left to the database, because AddAU refers to it.
  ASSERT_TRUE(
      TDBToolkit().Exec("INSERT INTO Persons (ID, Surname, Lastname, AUResponsiblePerson, IsDefault) VALUES "
                        "(1, 'Karl', 'Meier', 1, 1)"));
  ASSERT_TRUE(TDBToolkit().Exec(
      "INSERT INTO CompanyData (ID, Name, AUControlNumber) VALUES (1, 'Autohaus Nord', 'AB-1-23-4567-8')"));
}

// The last step before the program starts: the configuration has to be loaded before values are
// set, and the connection is closed at the end, so no AddAU may follow.
void QuietStart(TestProgramFolder& folder) {
  folder.LoadConfiguration();
  ConfigureQuietStart(folder.Dir());
  ASSERT_TRUE(SetConfigValue("CheckForUpdates", "0"));
  folder.CloseConnection();
}

// Ctrl+S, 2019 typed into the year field, then `tabs` Tab presses (the
// first lands on the page tabs) to a printout button, which the space bar
// presses; the dialogs before the preview answered by between; the preview
// saved as pdf. Then the preview closed, and Escape must close the
// statistics window: it takes keys again.
void PrintIntoPdf(VirtualDisplay& display, TChildProcess& program, int tabs, const std::string& pdf,
                  const std::string& previewTitle = "VUMO Druck - Vorschau",
                  const std::function<void()>& between = {}) {
  ASSERT_FALSE(display.FocusWindow("VUMO Version 5", program).empty()) << "no main window";
  display.Xdotool("key ctrl+s");
  const std::string window = display.FocusWindow("Statistiken", program);
  ASSERT_FALSE(window.empty()) << "Ctrl+S opened no statistics window";
  // No click goes to the year field, so it must have the focus when the window opens. End puts the
  // cursor behind the year and four BackSpaces take away its four digits.
  display.Xdotool("key End BackSpace BackSpace BackSpace BackSpace");
  display.Xdotool("type --delay 30 2019");
  // With tabs = 2 the command becomes "key --delay 40 Tab Tab space": the first Tab reaches the
  // page tabs, the second the first button, and the space bar presses it.
  std::string keys;
  for (int i = 0; i < tabs; ++i) keys += " Tab";
  display.Xdotool("key --delay 40" + keys + " space");
  // An empty function tests false, so printouts without dialogs of their own go straight to the
  // preview. A failed ASSERT inside between ends only that function; the wait for the preview then
  // fails here.
  if (between) between();

  const std::string preview = display.FocusWindow(previewTitle, program);
  ASSERT_FALSE(preview.empty()) << "no preview";
  display.Xdotool("key alt+p");
  ASSERT_FALSE(display.FocusWindow("Als PDF speichern", program).empty()) << "no file dialog";
  // Clears whatever name the dialog suggests, so that the typed path stands alone.
  display.Xdotool("key ctrl+a BackSpace");
  // The words pass through a shell; the single quotes keep the path in one piece, so it must not
  // hold a single quote itself.
  display.Xdotool("type --delay 10 '" + pdf + "'");
  display.Xdotool("key Return");
  ASSERT_TRUE(WaitForFile(pdf)) << "no PDF written";

  // Keys go to the window with the focus, so each window gets it back by its id before Escape; the
  // preview has to go first.
  display.Xdotool("windowfocus --sync " + preview);
  display.Xdotool("key Escape");
  // EXPECT rather than ASSERT, so that a window left open still lets the steps below end the
  // program.
  EXPECT_TRUE(display.WaitForWindowGone(previewTitle));
  display.Xdotool("windowfocus --sync " + window);
  display.Xdotool("key Escape");
  EXPECT_TRUE(display.WaitForWindowGone("Statistiken")) << "the statistics window takes no keys";
  program.Signal(SIGTERM);
  ASSERT_TRUE(program.WaitForEnd(kDisplayDeadline));
  EXPECT_TRUE(program.ExitedWith(0));
}

// Whether a line of the text starts with the month and holds the count.
bool MonthRowHolds(const std::string& text, const std::string& month, const std::string& count) {
  // Compares whole words, not parts of them: for "März" and "1" the line "März 0 1" matches, while
  // "März 11" does not. Leading blanks do not matter.
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::string word;
    // A blank line yields no word and is skipped. A row of the right month without the count does
    // not end the search, as the month may come again on a later page.
    if (!(words >> word) || word != month) continue;
    while (words >> word)
      if (word == count) return true;
  }
  return false;
}

TEST(StatisticsEndToEnd, YearlyDefectStatisticsSavedAsPdf) {
  VirtualDisplay display;
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
  TestProgramFolder folder;
  LayOutStatisticsFolder(folder);
  AddAU("KI-MS 3", "2019-03-12");
  QuietStart(folder);

  TChildProcess program({VUMO_PROGRAM}, display.ProgramEnvironment(folder.Dir()));
  ASSERT_TRUE(program.Started());
  const std::string pdf = folder.Dir() + "/Maengelstatistik-2019.pdf";
  PrintIntoPdf(display, program, 2, pdf);  // "Mängelstatistik" of the AU vehicles

  const std::string text = PdfText(pdf);
  // Seventeen part titles and the last page's "Seite 17 von 17" show that the parts share one
  // preview with running page numbers.
  for (const char* name :
       {"Ottomotor ohne OBD (Pkw; bis Euro 4/IV)", "Ottomotor mit OBD (Pkw; bis Euro 4/IV)",
        "Ottomotor mit OBD (Pkw; bis Euro 5/V)", "Ottomotor mit OBD (Pkw; bis Euro 6/VI)",
        "Diesel bis 3,5 t (Pkw; bis Euro 4)", "Diesel bis 3,5 t (Pkw; bis Euro 5)",
        "Diesel bis 3,5 t (Pkw; bis Euro 6)", "Diesel bis 3,5 t (Lkw/Busse; bis Euro IV)",
        "Diesel bis 3,5 t (Lkw/Busse; bis Euro V)", "Diesel bis 3,5 t (Lkw/Busse; bis Euro VI)",
        "Diesel über 3.5 t (Pkw; bis Euro 4)", "Diesel über 3.5 t (Pkw; bis Euro 5)",
        "Diesel über 3.5 t (Pkw; bis Euro 6)", "Diesel über 3.5 t (Lkw/Busse; bis Euro IV)",
        "Diesel über 3.5 t (Lkw/Busse; bis Euro V)", "Diesel über 3.5 t (Lkw/Busse; bis Euro VI)", "Kraftrad",
        "Seite 17 von 17"})
    EXPECT_NE(text.find(name), std::string::npos) << name;
  EXPECT_TRUE(MonthRowHolds(text, "März", "1")) << text.substr(0, 4000);
  // The only AU is from March, so a 1 in an April row would mean it was counted in the wrong
  // month.
  EXPECT_FALSE(MonthRowHolds(text, "April", "1")) << text.substr(0, 4000);
}

TEST(StatisticsEndToEnd, MotorcycleEvidenceSavedAsPdf) {
  VirtualDisplay display;
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
  TestProgramFolder folder;
  LayOutStatisticsFolder(folder);
  AddAU("KI-KR 3", "2019-03-05", "100");
  AddAU("KI-KR 44", "2019-04-06", "101");
  // The counterexample: an AU of the same year and month as the one before it but of group 2,
  // which the motorcycle printout must leave out.
  AddAU("KI-OT 5", "2019-04-07", "2");
  QuietStart(folder);

  TChildProcess program({VUMO_PROGRAM}, display.ProgramEnvironment(folder.Dir()));
  ASSERT_TRUE(program.Started());
  const std::string pdf = folder.Dir() + "/Kraftrad-2019.pdf";
  PrintIntoPdf(display, program, 7, pdf);  // "Prüfnachweise Kraftrad"

  const std::string text = PdfText(pdf);
  for (const char* expected : {"KI-KR 3", "KI-KR 44", "Kraftrad", "März", "April", "AB-1-23-4567-8",
                               "Seite 1 von 2", "Seite 2 von 2"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  EXPECT_EQ(text.find("KI-OT 5"), std::string::npos) << text;
}

TEST(StatisticsEndToEnd, TestOverviewOfMarchSavedAsPdf) {
  VirtualDisplay display;
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
  TestProgramFolder folder;
  const std::string dir = folder.Dir();
  LayOutStatisticsFolder(folder);
  AddAU("KI-MR 3", "2019-03-04");
  // This AU and the next lie four days apart on both sides of the month's end, so a range reaching
  // too far shows up.
  AddAU("KI-MR 28", "2019-03-28");
  AddAU("KI-AP 1", "2019-04-01");
  QuietStart(folder);

  TChildProcess program({VUMO_PROGRAM}, display.ProgramEnvironment(dir));
  ASSERT_TRUE(program.Started());
  const std::string pdf = dir + "/Pruefuebersicht-Maerz.pdf";
  // Three Tabs reach the button after "Mängelstatistik". This printout has its own preview title
  // and asks two dialogs first, which the function answers in the order they appear.
  PrintIntoPdf(display, program, 3, pdf, "Statistik - Vorschau", [&] {  // "Prüfungsübersicht"
    ASSERT_FALSE(display.FocusWindow("Statistik-Zeitraum", program).empty()) << "no month dialog";
    display.Xdotool("key m");      // "März" in the first list, so the range is chosen
    display.Xdotool("key Tab m");  // and in the second
    display.Xdotool("key Return");
    ASSERT_FALSE(display.FocusWindow("Statistik - Druckoptionen", program).empty()) << "no print options";
    display.Xdotool("key Return");
  });

  const std::string text = PdfText(pdf);
  // The dates are stored as 2019-03-04 and printed as 04.03.2019; the inspector appears with the
  // Lastname column first.
  for (const char* expected :
       {"04.03.2019", "KI-MR 3", "28.03.2019", "KI-MR 28", "Meier, Karl", "AB-1-23-4567-8"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
  // Plate and date are both looked for, so an April row is noticed even if only one of them was
  // printed.
  EXPECT_EQ(text.find("KI-AP 1"), std::string::npos) << text;
  EXPECT_EQ(text.find("01.04.2019"), std::string::npos) << text;
}

}  // namespace
