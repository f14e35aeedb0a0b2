// The first start of the real program on a fresh program folder (only the
// factory database), on a virtual display, driven by keyboard and mouse as a
// user would: the notice, then the inspector dialog; OK stores the default
// inspector and the main window opens, Escape ends the program.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ChildProcess.h"
#include "DbTestSupport.h"
#include "Tdbtoolkit_old.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Every wait is bounded: a program that hangs fails the test, never the run.
constexpr auto kDeadline = std::chrono::seconds(20);

// The output of a command run through the shell.
std::string Output(const std::string& command) {
  std::string out;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

// A virtual display of its own; its number comes through -displayfd.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    int fds[2];
    if (pipe(fds) != 0) return;
    server_ = std::make_unique<TChildProcess>(
        std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24",
                                 "-nolisten", "tcp"},
        std::vector<std::string>{});
    close(fds[1]);
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    const auto until = Clock::now() + kDeadline;
    while (Clock::now() < until && number.find('\n') == std::string::npos) {
      if (poll(&p, 1, 200) <= 0) continue;
      char c = 0;
      if (read(fds[0], &c, 1) != 1) break;
      number += c;
    }
    close(fds[0]);
    if (number.find('\n') != std::string::npos) name_ = ":" + number.substr(0, number.find('\n'));
  }
  const std::string& Name() const { return name_; }

 private:
  std::unique_ptr<TChildProcess> server_;
  std::string name_;
};

class FirstStartEndToEnd : public ::testing::Test {
 protected:
  FirstStartEndToEnd() : folder(false) {
    dir = folder.Dir();
    fs::rename(folder.DatabasePath(), dir + "/DB/VUMO-Factory.db");
    // The installed program folder, as the set-up lays it out.
    for (const char* sub : {"/ZQTAB", "/ZQTAB/FAILED", "/Backups", "/run"}) fs::create_directories(dir + sub);
    fs::permissions(dir + "/run", fs::perms::owner_all, fs::perm_options::replace);
  }

  std::vector<std::string> Environment() const {
    return {"DISPLAY=" + display.Name(), "LC_ALL=C.UTF-8",          "VUMO_APP_DIR=" + dir,
            "XDG_RUNTIME_DIR=" + dir + "/run", "VUMO_REGISTRY_DIR=" + dir, "HOME=" + dir};
  }
  std::string Xdotool(const std::string& args) const {
    return Output("DISPLAY=" + display.Name() + " xdotool " + args + " 2>/dev/null");
  }
  // The id of the visible window with exactly that title, once it shows.
  std::string WaitForWindow(const std::string& title, TChildProcess& program) const {
    const auto until = Clock::now() + kDeadline;
    while (program.Running() && Clock::now() < until) {
      const std::string id = Xdotool("search --onlyvisible --name '^" + title + "$'");
      if (!id.empty()) return id.substr(0, id.find('\n'));
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return "";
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
  // "OK" sits 12 pixels in, in the bottom panel at 544 + 12: its centre.
  const std::string geometry = Xdotool("getwindowgeometry --shell " + dialog);
  int x = 0, y = 0;
  for (size_t at = 0; at < geometry.size();) {
    const size_t end = geometry.find('\n', at);
    const std::string line = geometry.substr(at, end - at);
    if (line.rfind("X=", 0) == 0) x = std::stoi(line.substr(2));
    if (line.rfind("Y=", 0) == 0) y = std::stoi(line.substr(2));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  Xdotool("mousemove " + std::to_string(x + 49) + " " + std::to_string(y + 568) + " click 1");

  EXPECT_FALSE(WaitForWindow("VUMO Version 5", program).empty()) << "the start did not go on";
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
