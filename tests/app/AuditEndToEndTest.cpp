// The internal AU audits in the real program on a virtual display, driven
// by keyboard as a user would: Ctrl+R, "Neu", question 1.1 answered "Nein"
// with a measure, OK; the list then holds the audit and opens it again.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>

#include "ChildProcess.h"
#include "DbTestSupport.h"
#include "ProgramFolderSupport.h"
#include "Tdbtoolkit_old.h"
#include "VirtualDisplay.h"

namespace {

class AuditEndToEnd : public ::testing::Test {
 protected:
  AuditEndToEnd() {
    dir = folder.Dir();
    InstallWorkshop(folder);
  }

  TDBRowList WaitForAnswers(const std::function<bool(const TDBRowList&)>& done) {
    return WaitForRows(folder,
                       "SELECT r.ID, r.RevDate, a.QuestionID, a.Answer, a.Comment FROM Revisions r "
                       "JOIN RevisionAnswers a ON a.RevisionID = r.ID ORDER BY a.QuestionID",
                       done, kDisplayDeadline);
  }

  TestProgramFolder folder;
  std::string dir;
  VirtualDisplay display;
};

TEST_F(AuditEndToEnd, AuditAnsweredInTheChecklistIsStoredAndListed) {
  ASSERT_FALSE(display.Name().empty()) << "Xvfb did not start";
  TChildProcess program({VUMO_PROGRAM}, display.ProgramEnvironment(dir));
  ASSERT_TRUE(program.Started());
  ASSERT_FALSE(display.FocusWindow("VUMO Version 5", program).empty()) << "no main window";
  display.Xdotool("key ctrl+r");
  ASSERT_FALSE(display.FocusWindow("AU-Revision", program).empty()) << "no audit list";

  display.Xdotool("key alt+n");
  ASSERT_FALSE(display.FocusWindow("Interne Au-Revision", program).empty()) << "no checklist";
  // From the page tabs into question 1.1: its "Ja", then down to "Nein",
  // which puts the focus into the measure.
  display.Xdotool("key Tab Down");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  display.Xdotool("type --delay 20 'Benennung nachholen'");
  display.Xdotool("key alt+o");

  const TDBRowList answers = WaitForAnswers([](const TDBRowList& rows) { return rows.size() == 12; });
  ASSERT_EQ(answers.size(), 12u) << "the audit was not stored with its answers";
  EXPECT_EQ(answers[0].at("QuestionID"), "11");
  EXPECT_EQ(answers[0].at("Answer"), "0");
  EXPECT_EQ(answers[0].at("Comment"), "Benennung nachholen");
  EXPECT_EQ(answers[1].at("Answer"), "1");

  // The list was read again: its first row is the audit, which Enter opens.
  const std::string list = display.FocusWindow("AU-Revision", program);
  ASSERT_FALSE(list.empty());
  display.Xdotool("key Return");
  ASSERT_FALSE(display.FocusWindow("Interne Au-Revision", program).empty())
      << "the listed audit does not open";
  display.Xdotool("key Escape");
  ASSERT_FALSE(display.FocusWindow("AU-Revision", program).empty());
  display.Xdotool("key Escape");
  program.Signal(SIGTERM);
  ASSERT_TRUE(program.WaitForEnd(kDisplayDeadline));
  EXPECT_TRUE(program.ExitedWith(0));
}

}  // namespace
