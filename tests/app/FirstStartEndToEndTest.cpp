// The first start of the real program on a bare program folder (only DB/
// with the factory database and the catalogue), on a virtual display, driven
// by keyboard and mouse as a user would: the notice, then the inspector
// dialog; OK stores the default inspector and the main window opens without
// an environment finding and makes its first automatic backup; Escape ends
// the program.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <signal.h>

#include "ChildProcess.h"
#include "DbTestSupport.h"
#include "Tdbtoolkit_old.h"
#include "VirtualDisplay.h"

namespace {

namespace fs = std::filesystem;

constexpr auto kDeadline = kDisplayDeadline;

class FirstStartEndToEnd : public ::testing::Test {
 protected:
  FirstStartEndToEnd() : folder(false) {
    dir = folder.Dir();
    fs::rename(folder.DatabasePath(), dir + "/DB/VUMO-Factory.db");
    fs::remove_all(dir + "/Backups");
    fs::remove_all(dir + "/ZQTAB");
    // Nothing else of a program folder; the runtime folder is the session's.
    fs::create_directories(dir + "/run");
    fs::permissions(dir + "/run", fs::perms::owner_all, fs::perm_options::replace);
  }

  std::vector<std::string> Environment() const { return display.ProgramEnvironment(dir); }
  std::string Xdotool(const std::string& args) const { return display.Xdotool(args); }
  std::string WaitForWindow(const std::string& title, TChildProcess& program) const {
    return display.WaitForWindow(title, program);
  }
  // Confirms the notice of the first start with Enter.
  void ConfirmNotice(TChildProcess& program) const {
    const std::string notice = WaitForWindow("Information", program);
    ASSERT_FALSE(notice.empty()) << "no first-start notice";
    Xdotool("windowfocus --sync " + notice);
    Xdotool("key Return");
  }
  TDBRowList StoredPersons() {
    folder.OpenConnection();
    TDBRowList rows;
    TDBToolkit().Select("SELECT * FROM Persons", rows);
    return rows;
  }

  TestProgramFolder folder;
  std::string dir;
  VirtualDisplay display;
};

TEST_F(FirstStartEndToEnd, ConfirmedInspectorDialogStoresTheDefaultInspectorAndOpensTheMainWindow) {
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
  TChildProcess program({VUMO_PROGRAM}, Environment());
  ASSERT_TRUE(program.Started());
  ConfirmNotice(program);

  const std::string dialog = WaitForWindow("Personaldaten", program);
  ASSERT_FALSE(dialog.empty());
  Xdotool("windowfocus --sync " + dialog);
  // The family name has the focus first, then the first name.
  Xdotool("type --delay 20 Erst");
  Xdotool("key Tab");
  Xdotool("type --delay 20 Erna");
  Xdotool("key alt+o");  // "&OK"

  // An environment finding would stand in a box before the main window.
  EXPECT_FALSE(WaitForWindow("VUMO Version 5", program).empty()) << "the start did not go on";
  EXPECT_TRUE(Xdotool("search --onlyvisible --name '^Fehler$'").empty()) << "an error box is open";
  for (const char* sub : {"/Backups", "/ZQTAB", "/ZQTAB/FAILED"})
    EXPECT_TRUE(fs::is_directory(dir + sub)) << sub;
  EXPECT_TRUE(WaitUntil([this] {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir + "/Backups", ec))
      if (entry.path().filename().string().rfind("VUMO_AutoBackup_", 0) == 0) return true;
    return false;
  })) << "no automatic backup";
  program.Signal(SIGTERM);
  ASSERT_TRUE(program.WaitForEnd(kDeadline));
  EXPECT_TRUE(program.ExitedWith(0));

  const TDBRowList persons = StoredPersons();
  ASSERT_EQ(persons.size(), 1u);
  EXPECT_EQ(persons[0].at("Lastname"), "Erst");
  EXPECT_EQ(persons[0].at("Surname"), "Erna");
  EXPECT_EQ(persons[0].at("IsDefault"), "1");
  EXPECT_EQ(persons[0].at("AUResponsiblePerson"), "1");
}

TEST_F(FirstStartEndToEnd, EscapeInTheInspectorDialogEndsTheProgram) {
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
  TChildProcess program({VUMO_PROGRAM}, Environment());
  ASSERT_TRUE(program.Started());
  ConfirmNotice(program);
  const std::string dialog = WaitForWindow("Personaldaten", program);
  ASSERT_FALSE(dialog.empty());
  Xdotool("windowfocus --sync " + dialog);
  Xdotool("key Escape");
  ASSERT_TRUE(program.WaitForEnd(kDeadline));
  EXPECT_TRUE(program.ExitedWith(0));
  EXPECT_TRUE(StoredPersons().empty());
}

}  // namespace
