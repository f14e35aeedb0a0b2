// The badge management window of the real program, on a virtual display,
// driven by the keyboard as a user would: Ctrl+B, the AU badge button, a
// receipt of 10 badges of this year typed and confirmed; the movement is then
// in the database.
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

  TProgramRun run(display, dir);
  ASSERT_FALSE(run.FocusMainWindow().empty()) << "no main window";
  display.Xdotool("key ctrl+b");
  ASSERT_FALSE(run.FocusWindow("Siegelverwaltung").empty()) << "Ctrl+B opened no badge window";
  display.Xdotool("key alt+a");  // "&AU-Nachweissiegel"
  const std::string dialog = run.FocusWindow("AU-Nachweissiegel");
  ASSERT_FALSE(dialog.empty()) << "the AU badge button opened no dialog";

  // "&Ok" with nothing chosen asks for the year and leaves the keyboard in
  // the year list: this year is its third entry. The count comes before the
  // year in the Tab order.
  display.Xdotool("key alt+o");
  ASSERT_FALSE(run.FocusWindow("Information").empty()) << "OK asked for no year";
  display.Xdotool("key Return");
  ASSERT_TRUE(display.WaitForWindowGone("Information"));
  display.Xdotool("windowfocus --sync " + dialog);
  display.Xdotool("key Down Down Down shift+Tab");
  display.Xdotool("type --delay 40 10");
  display.Xdotool("key alt+o");
  EXPECT_TRUE(display.WaitForWindowGone("AU-Nachweissiegel")) << "OK did not book";

  EXPECT_TRUE(run.Stop());
  folder.OpenConnection();
  TDBRowList rows;
  ASSERT_TRUE(
      TDBToolkit().Select("SELECT BI.Count, BI.BadgeReasonID, AB.BadgeYear FROM BadgesInventory BI JOIN "
                          "AUBadge AB ON AB.BIID = BI.ID",
                          rows));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["Count"], "10");
  EXPECT_EQ(rows[0]["BadgeReasonID"], "11");
  EXPECT_EQ(rows[0]["BadgeYear"], std::to_string(ThisYear()));
}

}  // namespace
