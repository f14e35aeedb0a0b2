// Starts the real vumo twice on one program folder: the first runs and
// imports the result file waiting in its import folder, the second hands over
// to it and ends, and SIGTERM ends the first the ordinary way.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>

#include "ChildProcess.h"
#include "DbTestSupport.h"
#include "ProgramFolderSupport.h"
#include "Tdbtoolkit_old.h"
#include "Tvumoconfiguration.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Every wait is bounded: a program that hangs fails the test, never the run.
constexpr auto kDeadline = std::chrono::seconds(15);

// Connects to the running instance and hands it the one request it takes;
// true when it answered.
bool HandOverRequest(const std::string& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  path.copy(address.sun_path, sizeof(address.sun_path) - 1);
  bool answered = false;
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0) {
    timeval timeout{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof(timeout));
    if (write(fd, "1326\n", 5) == 5) {
      char answer[8] = {};
      answered = read(fd, answer, 5) == 5 && std::string(answer, 5) == "1326\n";
    }
  }
  close(fd);
  return answered;
}

bool LockHeld(const std::string& path) {
  const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return false;
  const bool held = flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  close(fd);
  return held;
}

TEST(Program, RunsOnceHandsOverAndEndsCleanlyOnSigterm) {
  TestProgramFolder folder;
  const std::string dir = folder.Dir();
  LayOutProgramFolder(dir);
  // An installed workshop: a default inspector, the company's control number
  // and the folders of the configuration.
  ASSERT_TRUE(TDBToolkit().Exec(
      "INSERT INTO Persons (Surname, Lastname, IsDefault, Deleted) VALUES ('Anna', 'Alt', 1, 0)"));
  ASSERT_TRUE(TDBToolkit().Exec(
      "INSERT INTO CompanyData (ID, Name, AUControlNumber) VALUES (1, 'Werkstatt', 'AB-1234')"));
  folder.LoadConfiguration();
  ASSERT_TRUE(SetConfigValue("TABFileDir", dir + "/ZQTAB"));
  ASSERT_TRUE(SetConfigValue("BackupDir", dir + "/Backups"));
  ASSERT_TRUE(SetConfigValue("AutoBackup", "1"));
  ASSERT_TRUE(SetConfigValue("AutoBackupInterval", "0"));
  folder.CloseConnection();
  // A result file the test device dropped; the first show imports it.
  fs::copy_file(std::string(VUMO_FIXTURES_DIR) + "/awn/otto_cl_gl4_passed.AWN",
                dir + "/ZQTAB/otto_cl_gl4_passed.AWN");
  // And a broken one, which must end up in FAILED.
  fs::copy_file(std::string(VUMO_FIXTURES_DIR) + "/awn/not_xml.AWN", dir + "/ZQTAB/not_xml.AWN");
  // Both finished writing a while ago; a fresh file waits for a later run.
  for (const char* name : {"/ZQTAB/otto_cl_gl4_passed.AWN", "/ZQTAB/not_xml.AWN"})
    fs::last_write_time(dir + name, fs::file_time_type::clock::now() - std::chrono::minutes(1));

  const std::vector<std::string> environment = {
      "QT_QPA_PLATFORM=offscreen",       "LC_ALL=C.UTF-8",           "VUMO_APP_DIR=" + dir,
      "XDG_RUNTIME_DIR=" + dir + "/run", "VUMO_REGISTRY_DIR=" + dir, "HOME=" + dir,
  };
  const std::string socketPath = dir + "/run/VUMOMain";
  const std::string lockPath = dir + "/run/VUMOMain.lock";

  TChildProcess first({VUMO_PROGRAM}, environment);
  ASSERT_TRUE(first.Started());
  // Running: the claim is held and the hand-over answers.
  const auto until = Clock::now() + kDeadline;
  bool listening = false;
  while (first.Running() && Clock::now() < until) {
    if (fs::exists(socketPath) && HandOverRequest(socketPath)) {
      listening = true;
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(listening) << "the first start did not come up";
  EXPECT_TRUE(LockHeld(lockPath));
  // The main window was shown and the database found sound: its automatic
  // backup comes.
  bool backedUp = false;
  for (const auto until = Clock::now() + kDeadline; !backedUp && Clock::now() < until;) {
    for (const auto& entry : fs::directory_iterator(dir + "/Backups"))
      backedUp |= entry.path().filename().string().rfind("VUMO_AutoBackup_", 0) == 0;
    if (!backedUp) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  EXPECT_TRUE(backedUp);

  TChildProcess second({VUMO_PROGRAM}, environment);
  ASSERT_TRUE(second.Started());
  ASSERT_TRUE(second.WaitForEnd(kDeadline));
  EXPECT_TRUE(second.ExitedWith(0));
  EXPECT_TRUE(first.Running());

  // A start whose runtime folder is another one (su, ssh without a session
  // folder) claims a lock of its own there, but not the one beside the
  // database: it hands over and ends as well.
  EXPECT_TRUE(LockHeld(dir + "/DB/VUMO.db.lock"));
  fs::create_directories(dir + "/run2");
  fs::permissions(dir + "/run2", fs::perms::owner_all, fs::perm_options::replace);
  std::vector<std::string> otherRuntime = environment;
  for (std::string& variable : otherRuntime)
    if (variable.rfind("XDG_RUNTIME_DIR=", 0) == 0) variable = "XDG_RUNTIME_DIR=" + dir + "/run2";
  TChildProcess third({VUMO_PROGRAM}, otherRuntime);
  ASSERT_TRUE(third.Started());
  ASSERT_TRUE(third.WaitForEnd(kDeadline));
  EXPECT_TRUE(third.ExitedWith(0));
  EXPECT_TRUE(first.Running());

  first.Signal(SIGTERM);
  ASSERT_TRUE(first.WaitForEnd(kDeadline));
  EXPECT_TRUE(first.ExitedWith(0));
  EXPECT_FALSE(fs::exists(socketPath));
  EXPECT_FALSE(LockHeld(lockPath));
  EXPECT_FALSE(LockHeld(dir + "/DB/VUMO.db.lock"));

  // The import stored the inspection and removed its file.
  EXPECT_FALSE(fs::exists(dir + "/ZQTAB/otto_cl_gl4_passed.AWN"));
  folder.OpenConnection();
  TDBRowList rows;
  ASSERT_TRUE(TDBToolkit().Select("SELECT ID FROM AUs", rows));
  EXPECT_EQ(rows.size(), 1u);
  // Its bytes are kept in the protocol store.
  rows.clear();
  ASSERT_TRUE(TDBToolkit().Select(
      "SELECT ID FROM Protocols WHERE filename = 'otto_cl_gl4_passed.AWN' AND importSuccess = 1", rows));
  EXPECT_EQ(rows.size(), 1u);
  EXPECT_FALSE(fs::exists(dir + "/ZQTAB/not_xml.AWN"));
  EXPECT_TRUE(fs::exists(dir + "/ZQTAB/FAILED/not_xml.AWN"));
}

// Started where no display can be reached (a display that is not there, as
// over ssh after the forwarding ended): a German sentence on stderr, with
// none of Qt's English ones before it, and exit code 1, not Qt's abort.
TEST(Program, WithoutAReachableDisplaySaysSoAndEndsWithOne) {
  const std::string home = fs::temp_directory_path() / ("vumo-nodisplay-" + std::to_string(getpid()));
  fs::create_directories(home);
  const std::string command = "env -i DISPLAY=:4711 LC_ALL=C.UTF-8 HOME=" + home +
                              " XDG_RUNTIME_DIR=" + home + " '" + VUMO_PROGRAM +
                              "' 2>&1 >/dev/null; echo \"rc=$?\"";
  std::string told;
  if (FILE* pipe = popen(command.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe)) told += buffer;
    pclose(pipe);
  }
  fs::remove_all(home);
  EXPECT_EQ(
      told.rfind("VUMO braucht eine grafische Oberfläche, kann aber keine erreichen (DISPLAY=\":4711\"", 0),
      0u)
      << told;
  EXPECT_NE(told.find("rc=1\n"), std::string::npos) << told;
}

}  // namespace
