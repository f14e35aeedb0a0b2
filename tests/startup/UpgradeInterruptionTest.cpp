// The upgrade of the 4.9.0 fixture broken off at every statement it runs,
// by a failed statement in this process and by the death of a child process,
// then started again: the database ends as the uninterrupted upgrade leaves
// it, and a run that did not finish names its pre-upgrade backup.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "DialogResponder.h"
#include "Sqlclass.h"
#include "Tvumoconfiguration.h"
#include "UpgradeTestSupport.h"
#include "Vumobadgemigration.h"
#include "Vumoinit.h"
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
  // The outcome of a run that was broken off: what the next start makes of it.
  void ExpectRestartEndsAsTheCleanUpgrade(const std::string& what) {
    hook.failAt = hook.killAt = 0;
    Restart();
    EXPECT_EQ(CheckDatabaseVersion(), kDBVersionCurrent) << what;
    EXPECT_EQ(DumpDatabase(), clean) << what << ": the database differs from the clean upgrade";
  }

  TestProgramFolder folder;
  TestRegistry registry{folder.Dir()};
  TDialogResponder responder;
  const std::string seed = folder.Dir() + "/seed-4.9.db";
  std::string clean;
};

TEST_F(UpgradeInterruptionTest, AFailedStatementAnywhereEndsAsTheCleanUpgradeAfterTheNextStart) {
  Reset();
  const int64_t statements = StatementsOfAnUpgrade();
  clean = DumpDatabase();
  ASSERT_GT(statements, 100);
  std::printf("[ faults   ] the upgrade runs %lld statements\n", static_cast<long long>(statements));

  const std::string backup = folder.Dir() + "/Backups/VUMO_PreUpgrade_4.9.db";
  for (int64_t k = 1; k <= statements; ++k) {
    const std::string what = "failed statement " + std::to_string(k) + " of " + std::to_string(statements);
    Reset();
    hook.failAt = k;
    const int32_t result = CheckDatabaseVersion();
    ASSERT_FALSE(DBInTransaction()) << what;
    if (result == kDBVersionUpgradeIncomplete) {
      // The start names the pre-upgrade backup, which holds the old version.
      EXPECT_EQ(LastPreUpgradeBackup(), backup) << what;
      EXPECT_TRUE(fs::is_regular_file(backup)) << what;
    } else if (result != kDBVersionBackupFailed) {  // told so, and nothing upgraded
      EXPECT_EQ(result, kDBVersionCurrent) << what;
    }
    ExpectRestartEndsAsTheCleanUpgrade(what);
    if (HasFailure()) break;  // the later ones would repeat it
  }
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
      CheckDatabaseVersion();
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
