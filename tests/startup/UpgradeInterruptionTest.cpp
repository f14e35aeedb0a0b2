// The upgrade of the 4.9.0 fixture broken off at every statement the start
// runs, by a failed statement in this process (and a full disk) and by the
// death of a child process, then started again: the database ends as the
// uninterrupted upgrade leaves it, and a start whose upgrade did not finish
// says so in its box and names the pre-upgrade backup.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "DialogResponder.h"
#include "Sqlclass.h"
#include "Tvumoconfiguration.h"
#include "UpgradeTestSupport.h"
#include "Vumobadgemigration.h"
#include "Vumoentry.h"
#include "Vumoinit.h"
#include "Vumoinitsequence.h"
#include "WriteFaultSupport.h"

namespace {

namespace fs = std::filesystem;

// Every connection opened from now on counts the statements it starts
// (triggers' bodies included). At failAt the statement fails as interrupted;
// at killAt the process ends on the spot.
struct TStatementHook {
  int64_t count = 0;
  int64_t failAt = 0;
  int64_t killAt = 0;
  bool failing = false;
  bool diskFull = false;  // no connection opened may make its file grow
};
TStatementHook hook;

int Progress(void*) {
  if (!hook.failing) return 0;
  hook.failing = false;
  return 1;
}

int Trace(unsigned type, void*, void* statement, void*) {
  if (type != SQLITE_TRACE_STMT) return 0;
  ++hook.count;
  if (hook.killAt != 0 && hook.count == hook.killAt) _exit(9);
  if (hook.failAt != 0 && hook.count == hook.failAt) {
    hook.failing = true;
    sqlite3_progress_handler(sqlite3_db_handle(static_cast<sqlite3_stmt*>(statement)), 1, Progress, nullptr);
  }
  return 0;
}

int InstallHook(sqlite3* db, char**, const sqlite3_api_routines*) {
  // A process that dies leaves what it wrote with the system: the kills need
  // no flush to the disk, and the test runs many hundred upgrades.
  sqlite3_exec(db, "PRAGMA synchronous = OFF", nullptr, nullptr, nullptr);
  // The engine's own full disk: no page beyond those the file has.
  if (hook.diskFull) sqlite3_exec(db, "PRAGMA max_page_count = 1", nullptr, nullptr, nullptr);
  sqlite3_trace_v2(db, SQLITE_TRACE_STMT, Trace, nullptr);
  return SQLITE_OK;
}

class UpgradeInterruptionTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    sqlite3_auto_extension(reinterpret_cast<void (*)()>(InstallHook));  // NOLINT
  }
  static void TearDownTestSuite() { sqlite3_reset_auto_extension(); }

  void SetUp() override {
    ProgramVersion = qvt::QVVersion(5, 8, 38, 0);
    InstallRecordUpgradeServices();
    UseVersion490Database(folder);
    WriteVehicleCatalogue(folder.Dir() + "/DB", SmallVehicleCatalogue());
    folder.CloseConnection();
    fs::copy_file(folder.DatabasePath(), seed);
  }
  void TearDown() override {
    hook = {};
    SetUpgradeRecordServices({});
    ProgramVersion = qvt::QVVersion();
  }

  // The 4.9.0 database back in place, no backup left, the connection open.
  void Reset() {
    folder.CloseConnection();
    fs::copy_file(seed, folder.DatabasePath(), fs::copy_options::overwrite_existing);
    fs::remove(folder.DatabasePath() + "-journal");
    for (const auto& entry : fs::directory_iterator(folder.Dir() + "/Backups")) fs::remove(entry.path());
    Restart();
  }
  // As the next start finds it: a new connection, the configuration read.
  void Restart() {
    folder.CloseConnection();
    hook.count = 0;
    folder.OpenConnection();
    ConfigInitialized = false;
    folder.LoadConfiguration();
  }
  int64_t StatementsOfAnUpgrade() {
    const int64_t before = hook.count;
    EXPECT_EQ(CheckDatabaseVersion(), kDBVersionCurrent);
    return hook.count - before;
  }
  // The program's start as its entry runs it, from the data start-up to the
  // decision whether the main window comes; its boxes are answered "No".
  struct TStart {
    int32_t result = 0;
    int32_t code = 0;
    bool goesOn = false;
    std::vector<std::string> boxes;
  };
  TStart Start() {
    folder.CloseConnection();
    ConfigInitialized = false;
    ConfigMap.clear();
    hook.count = 0;
    responder.Clear();
    TStart start;
    start.result = RunInitSequence(start.code);
    start.goesOn = HandleInitSequenceResult(start.result, start.code);
    for (const auto& box : responder.Boxes()) start.boxes.push_back(box.text);
    return start;
  }
  // The box of a start whose upgrade did not finish.
  std::string UnfinishedUpgradeBox() const {
    return "Es trat ein Fehler bei der Initialisierung der VUMO Datenbankkonfiguration auf:\n"
           "Update der Datenbank auf aktuelle VUMO Programmversion schlug fehl.\n"
           "Die Datensicherung vor dem Update liegt in \"" +
           folder.Dir() + "/Backups/VUMO_PreUpgrade_4.9.db\"." +
           "\n\nDie Integrität der Datenbank ist möglicherweise gefährdet!\nMöchten Sie VUMO trotzdem "
           "starten?";
  }
  // The outcome of a run that was broken off: what the next start makes of it.
  void ExpectRestartEndsAsTheCleanUpgrade(const std::string& what) {
    hook.failAt = hook.killAt = 0;
    hook.diskFull = false;
    const TStart start = Start();
    EXPECT_TRUE(start.goesOn) << what;
    EXPECT_NE(start.code, kDBVersionUpgradeIncomplete) << what;
    if (!DBConnection) folder.OpenConnection();
    EXPECT_EQ(DumpDatabase(), clean) << what << ": the database differs from the clean upgrade";
  }

  TestProgramFolder folder;
  TestRegistry registry{folder.Dir()};
  TDialogResponder responder;
  const std::string seed = folder.Dir() + "/seed-4.9.db";
  std::string clean;
};

TEST_F(UpgradeInterruptionTest, AFailedStatementAnywhereInTheStartEndsAsTheCleanUpgradeAfterTheNextStart) {
  Reset();
  const TStart first = Start();
  const int64_t statements = hook.count;
  ASSERT_TRUE(first.goesOn);
  if (!DBConnection) folder.OpenConnection();
  clean = DumpDatabase();
  ASSERT_GT(statements, 100);
  std::printf("[ faults   ] the start with its upgrade runs %lld statements\n",
              static_cast<long long>(statements));

  int unfinished = 0;
  for (int64_t k = 1; k <= statements; ++k) {
    const std::string what = "failed statement " + std::to_string(k) + " of " + std::to_string(statements);
    Reset();
    hook.failAt = k;
    TStart start;
    try {
      start = Start();
    } catch (const std::exception& e) {
      ADD_FAILURE() << what << ": the start threw " << e.what();
    }
    ASSERT_FALSE(DBInTransaction()) << what;
    if (start.result == kInitSequenceConfigFailed && start.code == kDBVersionUpgradeIncomplete) {
      // The start's box names the pre-upgrade backup, which holds the old version.
      ++unfinished;
      ASSERT_EQ(start.boxes.size(), 1u) << what;
      EXPECT_EQ(start.boxes[0], UnfinishedUpgradeBox()) << what;
      EXPECT_FALSE(start.goesOn) << what;
      EXPECT_TRUE(fs::is_regular_file(folder.Dir() + "/Backups/VUMO_PreUpgrade_4.9.db")) << what;
    }
    for (const std::string& box : start.boxes)
      EXPECT_EQ(box.find("EConvertError"), std::string::npos) << what << ": " << box;
    ExpectRestartEndsAsTheCleanUpgrade(what);
    if (HasFailure()) break;  // the later ones would repeat it
  }
  EXPECT_GT(unfinished, 0);
}

// A disk that fills up during the upgrade: the start says so and names the
// backup made before it; once there is room the next start upgrades.
TEST_F(UpgradeInterruptionTest, AFullDiskInTheUpgradeNamesThePreUpgradeBackupAtTheStart) {
  Reset();
  const TStart first = Start();
  ASSERT_TRUE(first.goesOn);
  if (!DBConnection) folder.OpenConnection();
  clean = DumpDatabase();

  Reset();
  hook.diskFull = true;
  const TStart full = Start();
  EXPECT_EQ(full.result, kInitSequenceConfigFailed);
  EXPECT_EQ(full.code, kDBVersionUpgradeIncomplete);
  EXPECT_FALSE(full.goesOn);
  ASSERT_EQ(full.boxes.size(), 1u);
  EXPECT_EQ(full.boxes[0], UnfinishedUpgradeBox());
  ExpectRestartEndsAsTheCleanUpgrade("after the full disk");
}

TEST_F(UpgradeInterruptionTest, AKilledUpgradeEndsAsTheCleanUpgradeAfterTheNextStart) {
  Reset();
  const int64_t statements = StatementsOfAnUpgrade();
  clean = DumpDatabase();
  // Every fourth statement: each kill costs a process, and the failures above
  // stop at every one.
  for (int64_t k = 1; k <= statements; k += 4) {
    const std::string what = "killed at statement " + std::to_string(k) + " of " + std::to_string(statements);
    Reset();
    folder.CloseConnection();
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      hook.count = 0;
      hook.killAt = k;
      folder.OpenConnection();
      folder.LoadConfiguration();
      (void)CheckDatabaseVersion();  // the hook ends the process at the kth write
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << what;
    ExpectRestartEndsAsTheCleanUpgrade(what);
    if (HasFailure()) break;
  }
}

}  // namespace
