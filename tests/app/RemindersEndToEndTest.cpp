// The reminders after the start of the real program, on a virtual display:
// one inspector's training is due; its line opens the inspector dialog, and
// Escape closes the dialog and the reminders while the main window stays.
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

TEST(RemindersEndToEnd, TrainingLineOpensTheInspectorAndEscapeLeavesTheMainWindowUp) {
  VirtualDisplay display;
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
  TestProgramFolder folder;
  const std::string dir = folder.Dir();
  LayOutProgramFolder(dir);
  ASSERT_TRUE(TDBToolkit().Exec(
      "INSERT INTO Persons (ID, Surname, Lastname, IsDefault, Deleted) VALUES (1, 'Anna', 'Alt', 1, 0)"));
  ASSERT_TRUE(TDBToolkit().Exec(
      "INSERT INTO PersonsRelAUCheckPermissions VALUES (1, 0, '2020-01-01', '2023-01-01')"));
  ASSERT_TRUE(TDBToolkit().Exec(
      "INSERT INTO CompanyData (ID, Name, AUControlNumber) VALUES (1, 'Werkstatt', 'AB-1234')"));
  folder.LoadConfiguration();
  SwitchRemindersOff();
  ASSERT_TRUE(SetConfigValue("WarnTraining", "1"));
  ASSERT_TRUE(SetConfigValue("TABFileDir", dir + "/ZQTAB"));
  ASSERT_TRUE(SetConfigValue("BackupDir", dir + "/Backups"));
  ASSERT_TRUE(SetConfigValue("AutoBackup", "0"));
  folder.CloseConnection();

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

}  // namespace
