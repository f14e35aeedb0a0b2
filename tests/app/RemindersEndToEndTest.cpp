// The reminders after the start of the real program, on a virtual display:
// one inspector's training is due; its line opens the inspector dialog, and
// Escape closes the dialog and the reminders while the main window stays;
// the start's import is never held by the reminders' window.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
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

// A quiet start but for one reminder: the default inspector's AU training
// ran out in 2023; with importAtStart, the start imports. The connection is
// closed afterwards for the program.
void LayOutTrainingDue(TestProgramFolder& folder, bool importAtStart = false) {
  LayOutProgramFolder(folder.Dir());
  ASSERT_TRUE(TDBToolkit().Exec(
      "INSERT INTO Persons (ID, Surname, Lastname, IsDefault, Deleted) VALUES (1, 'Anna', 'Alt', 1, 0)"));
  ASSERT_TRUE(TDBToolkit().Exec(
      "INSERT INTO PersonsRelAUCheckPermissions VALUES (1, 0, '2020-01-01', '2023-01-01')"));
  folder.LoadConfiguration();
  ConfigureQuietStart(folder.Dir());
  ASSERT_TRUE(SetConfigValue("WarnTraining", "1"));
  if (importAtStart) {
    ASSERT_TRUE(SetConfigValue("AUImport", "1"));
  }
  folder.CloseConnection();
}

TEST(RemindersEndToEnd, TrainingLineOpensTheInspectorAndEscapeLeavesTheMainWindowUp) {
  VirtualDisplay display;
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
  TestProgramFolder folder;
  const std::string dir = folder.Dir();
  ASSERT_TRUE(TDBToolkit().Exec(
      "INSERT INTO CompanyData (ID, Name, AUControlNumber) VALUES (1, 'Werkstatt', 'AB-1234')"));
  ASSERT_NO_FATAL_FAILURE(LayOutTrainingDue(folder));

  TChildProcess program({VUMO_PROGRAM}, display.ProgramEnvironment(dir));
  ASSERT_TRUE(program.Started());
  const std::string reminders = display.WaitForWindow("VUMO Hinweise", program);
  ASSERT_FALSE(reminders.empty()) << "no reminders after the start";
  // Only a double-click opens a reminder (no key does): the first line, a
  // few pixels into the list at the window's top left.
  display.ClickAt(reminders, 40, 6, "click --repeat 2 1");
  const std::string dialog = display.WaitForWindow("Personaldaten", program);
  ASSERT_FALSE(dialog.empty()) << "the training line did not open the inspector";

  display.Xdotool("windowfocus --sync " + dialog);
  display.Xdotool("key Escape");
  display.Xdotool("windowfocus --sync " + reminders);
  display.Xdotool("key Escape");
  ASSERT_FALSE(display.WaitForWindow("VUMO Version 5", program).empty());
  display.WaitForWindowGone("VUMO Hinweise");
  EXPECT_TRUE(display.Xdotool("search --onlyvisible --name '^(VUMO Hinweise|Personaldaten)$'").empty());
  EXPECT_TRUE(program.Running());

  program.Signal(SIGTERM);
  ASSERT_TRUE(program.WaitForEnd(kDisplayDeadline));
  EXPECT_TRUE(program.ExitedWith(0));
}

// With a reminder due at the start, the result files of the import folder
// are stored while the reminders window is open.
TEST(RemindersEndToEnd, TheStartImportsItsFilesWhileTheRemindersAreOpen) {
  VirtualDisplay display;
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
  TestProgramFolder folder;
  const std::string dir = folder.Dir();
  ASSERT_NO_FATAL_FAILURE(LayOutTrainingDue(folder, true));
  const std::vector<std::string> files = {"otto_cl_gl4_passed.AWN", "diesel_gl5_failed.AWN",
                                          "motorcycle_gl4_passed.AWN"};
  for (const std::string& name : files)
    fs::copy_file(fs::path(VUMO_FIXTURES_DIR) / "awn" / name, dir + "/ZQTAB/" + name);
  const auto left = [&] {
    int count = 0;
    for (const std::string& name : files) count += fs::exists(dir + "/ZQTAB/" + name) ? 1 : 0;
    return count;
  };

  TChildProcess program({VUMO_PROGRAM}, display.ProgramEnvironment(dir));
  ASSERT_TRUE(program.Started());
  const std::string reminders = display.WaitForWindow("VUMO Hinweise", program);
  ASSERT_FALSE(reminders.empty()) << "no reminders after the start";
  // The window stays open; the files are stored meanwhile, none failed.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (left() > 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(left(), 0);
  EXPECT_FALSE(display.Xdotool("search --onlyvisible --name '^VUMO Hinweise$'").empty()) << "still open";
  for (const std::string& name : files) EXPECT_FALSE(fs::exists(dir + "/ZQTAB/FAILED/" + name)) << name;

  program.Signal(SIGTERM);
  ASSERT_TRUE(program.WaitForEnd(kDisplayDeadline));
  EXPECT_TRUE(program.ExitedWith(0));
  folder.OpenConnection();
  TDBRowList rows;
  ASSERT_TRUE(TDBToolkit().Select("SELECT COUNT(*) AS n FROM AUs", rows));
  EXPECT_EQ(rows.front()["n"], "3");
}

}  // namespace
