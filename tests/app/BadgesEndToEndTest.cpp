// The badge management window of the real program, on a virtual display,
// driven by the keyboard and the mouse as a user would: Ctrl+B, the AU badge
// button, a receipt of 10 badges of this year typed and confirmed; the
// movement is then in the database.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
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
#include "shell/ReminderTestSupport.h"

namespace {

namespace fs = std::filesystem;

int ThisYear() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return local.tm_year + 1900;
}

TEST(BadgesEndToEnd, AReceiptOfAUBadgesTypedInTheDialogIsStored) {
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
  folder.CloseConnection();

  TChildProcess program({VUMO_PROGRAM}, display.ProgramEnvironment(dir));
  ASSERT_TRUE(program.Started());
  const std::string main = display.WaitForWindow("VUMO Version 5", program);
  ASSERT_FALSE(main.empty());
  display.Xdotool("windowfocus --sync " + main);
  display.Xdotool("key ctrl+b");
  const std::string badges = display.WaitForWindow("Siegelverwaltung", program);
  ASSERT_FALSE(badges.empty()) << "Ctrl+B opened no badge window";
  display.Xdotool("windowfocus --sync " + badges);
  display.Xdotool("key alt+a");  // "&AU-Nachweissiegel"
  const std::string dialog = display.WaitForWindow("AU-Nachweissiegel", program);
  ASSERT_FALSE(dialog.empty()) << "the AU badge button opened no dialog";

  // The count field, then the year list (Tab), this year the third entry;
  // OK at the bottom right.
  display.ClickAt(dialog, 150, 68);
  display.Xdotool("type --delay 40 10");
  display.Xdotool("key Tab Down Down Down");
  display.ClickAt(dialog, 297, 282);
  EXPECT_TRUE(display.WaitForWindowGone("AU-Nachweissiegel")) << "OK did not book";

  program.Signal(SIGTERM);
  ASSERT_TRUE(program.WaitForEnd(kDisplayDeadline));
  EXPECT_TRUE(program.ExitedWith(0));
  folder.OpenConnection();
  TDBRowList rows;
  ASSERT_TRUE(TDBToolkit().Select(
      "SELECT BI.Count, BI.BadgeReasonID, AB.BadgeYear FROM BadgesInventory BI JOIN AUBadge AB ON AB.BIID = BI.ID",
      rows));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["Count"], "10");
  EXPECT_EQ(rows[0]["BadgeReasonID"], "11");
  EXPECT_EQ(rows[0]["BadgeYear"], std::to_string(ThisYear()));
}

}  // namespace
