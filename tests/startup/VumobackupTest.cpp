/*
 * Tests the database backup against a real program folder, comparing result codes, reported paths
 * and the files left on disk. Two routes are covered: BackupToDirectory, which is checked to leave
 * the global connection working, and WriteAutomaticBackup, which works on the database path beside
 * that connection and also prunes old backups. The fixture pins the clock to one fixed time, so
 * the expected file names can be written out. Old backups are one-byte files, told apart by name
 * alone.
 */
#include "Vumobackup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "DateTime.h"
#include "DbTestSupport.h"
#include "Tvumoconfiguration.h"

namespace {

namespace fs = std::filesystem;

// A function, not a static value: the date routines must not run during
// static initialisation.
TDateTime BackupTime() { return EncodeDate(2019, 3, 6) + EncodeTime(13, 17, 44, 0); }

// Collects folders as well as files. The error code keeps a missing folder from throwing: the set
// is then empty.
std::set<std::string> Names(const std::string& folder) {
  std::set<std::string> names;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) names.insert(entry.path().filename());
  return names;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void Touch(const std::string& path) { std::ofstream(path) << "x"; }

// The connection answers on the database file.
bool ConnectionWorks() {
  TDBRowList rows;
  // Evaluated left to right, so the query runs only on a connection that exists and is open.
  return DBConnection && DBConnection->IsOpen() &&
         TDBToolkit().Select("SELECT DBVersion FROM VUMOConfiguration", rows);
}

class BackupTest : public ::testing::Test {
 protected:
  // The fixed clock makes every automatic backup in a test get the same name until the test sets
  // another clock.
  void SetUp() override {
    folder.LoadConfiguration();
    SetClock([] { return BackupTime(); });
  }
  // The clock is set outside the fixture object, so the fixed time has to be taken back here or it
  // would carry over into later tests.
  void TearDown() override { SetClock({}); }

  std::string Backups() const { return folder.Dir() + "/Backups"; }

  TestProgramFolder folder;
};

TEST(AutoBackupName, IsPrefixAndLocalTimeStamp) {
  EXPECT_EQ(AutoBackupFileName(BackupTime()), "VUMO_AutoBackup_2019-03-06-13-17-44.db");
  // Single digits are padded to two places, so 0:05:09 becomes 00-05-09 and names of equal case
  // sort by time.
  EXPECT_EQ(AutoBackupFileName(EncodeDate(2024, 12, 31) + EncodeTime(0, 5, 9, 0)),
            "VUMO_AutoBackup_2024-12-31-00-05-09.db");
}

TEST_F(BackupTest, AutomaticBackupCopiesTheDatabaseAndReopensIt) {
  std::string path;
  EXPECT_EQ(BackupToDirectory(path, ""), kBackupDone);
  EXPECT_EQ(path, Backups() + "/VUMO_AutoBackup_2019-03-06-13-17-44.db");
  EXPECT_EQ(ReadAll(path), ReadAll(folder.DatabasePath()));
  EXPECT_TRUE(ConnectionWorks());
  EXPECT_EQ(Names(Backups()), (std::set<std::string>{"VUMO_AutoBackup_2019-03-06-13-17-44.db"}));
}

struct FolderCase {
  const char* name;
  bool backupDirExists;  // BackupDir names <dir>/Elsewhere; false: empty or missing
  bool backupDirSet;
  bool backupsExists;
  const char* expectedFolder;  // relative to the program folder; "" for none
};

class BackupFolderTest : public BackupTest, public ::testing::WithParamInterface<FolderCase> {};

TEST_P(BackupFolderTest, ChoosesTheFolder) {
  const FolderCase& c = GetParam();
  const std::string elsewhere = folder.Dir() + "/Elsewhere";
  if (c.backupDirExists) {
    ASSERT_TRUE(fs::create_directory(elsewhere));
  }
  // Set without backupDirExists, the setting names a folder that was never created, which is the
  // missing-folder case.
  if (c.backupDirSet) {
    ASSERT_TRUE(SetConfigValue("BackupDir", elsewhere));
  }
  // The program folder has its Backups as the build lays it out.
  if (!c.backupsExists) fs::remove_all(Backups());
  // Taken after the case is set up, so a later difference can only come from the backup call.
  const std::set<std::string> before = Names(folder.Dir());

  // A marker value: it shows that the path is left alone when no folder is found.
  std::string path = "unchanged";
  const int32_t result = BackupToDirectory(path, "");
  if (*c.expectedFolder == '\0') {
    EXPECT_EQ(result, kBackupNoFolder);
    EXPECT_EQ(path, "unchanged");
    EXPECT_EQ(Names(folder.Dir()), before);
    // With no folder to use, the copy must not land beside the database either.
    EXPECT_EQ(Names(folder.Dir() + "/DB"), (std::set<std::string>{"VUMO.db", "VUMO-Vehicledata.gz"}));
  } else {
    EXPECT_EQ(result, kBackupDone);
    EXPECT_EQ(path, folder.Dir() + "/" + c.expectedFolder + "/" + AutoBackupFileName(BackupTime()));
    EXPECT_TRUE(fs::is_regular_file(path));
  }
  EXPECT_TRUE(ConnectionWorks());
}

// The last argument turns the name field into the test's suffix, so the names must be unique and
// made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Folders, BackupFolderTest,
    ::testing::Values(FolderCase{"ConfiguredFolder", true, true, true, "Elsewhere"},
                      FolderCase{"EmptySettingUsesBackups", false, false, true, "Backups"},
                      FolderCase{"MissingConfiguredUsesBackups", false, true, true, "Backups"},
                      FolderCase{"NeitherExists", false, true, false, ""},
                      FolderCase{"NothingAtAll", false, false, false, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The automatic backup as the start makes it, beside the global connection.
int32_t AutomaticBackup(const TestProgramFolder& folder, std::string& path,
                        std::function<void()> written = {}) {
  TAutoBackupControl control;
  control.written = std::move(written);
  return WriteAutomaticBackup(folder.DatabasePath(), folder.Dir() + "/Backups", path, control);
}

TEST_F(BackupTest, TheCheckedCopyPrunesToTheTenNewestAutomaticBackupsWithoutRegardToCase) {
  // The lower-case one is the oldest when case is ignored, the newest byte-wise.
  Touch(Backups() + "/vumo_autobackup_2018-12-31-23-59-59.db");
  for (int day = 1; day <= 9; ++day)
    Touch(Backups() + "/VUMO_AutoBackup_2019-01-0" + std::to_string(day) + "-10-00-00.db");
  Touch(Backups() + "/VUMO_PreUpgrade_5.6.db");
  Touch(Backups() + "/VUMO-DB-Backup-2018-01-01.db");
  Touch(Backups() + "/VUMO_AutoBackup_2000-01-01-00-00-00.txt");
  // A folder with a matching name and the oldest date: it would be the first to go if folders were
  // counted.
  ASSERT_TRUE(fs::create_directory(Backups() + "/VUMO_AutoBackup_1999-01-01-00-00-00.db"));

  std::string path;
  EXPECT_EQ(AutomaticBackup(folder, path), kBackupDone);
  EXPECT_EQ(path, Backups() + "/" + AutoBackupFileName(BackupTime()));
  EXPECT_EQ(ReadAll(path), ReadAll(folder.DatabasePath()));
  EXPECT_TRUE(ConnectionWorks());
  // Read after the backup, so this holds what is really in the folder.
  std::set<std::string> expected = Names(Backups());
  EXPECT_EQ(expected.count("vumo_autobackup_2018-12-31-23-59-59.db"), 0u);
  for (int day = 1; day <= 9; ++day)
    EXPECT_EQ(expected.count("VUMO_AutoBackup_2019-01-0" + std::to_string(day) + "-10-00-00.db"), 1u);
  EXPECT_EQ(expected.count(AutoBackupFileName(BackupTime())), 1u);
  EXPECT_EQ(expected.count("VUMO_PreUpgrade_5.6.db"), 1u);
  EXPECT_EQ(expected.count("VUMO-DB-Backup-2018-01-01.db"), 1u);
  EXPECT_EQ(expected.count("VUMO_AutoBackup_2000-01-01-00-00-00.txt"), 1u);
  EXPECT_EQ(expected.count("VUMO_AutoBackup_1999-01-01-00-00-00.db"), 1u);  // a folder
  // Ten old automatic backups and the new one make eleven, of which one is pruned. The ten left,
  // two other .db files, the .txt file and the folder give 14.
  EXPECT_EQ(expected.size(), 14u);
}

TEST_F(BackupTest, TenOrFewerAreNotPruned) {
  for (int day = 1; day <= 9; ++day)
    Touch(Backups() + "/VUMO_AutoBackup_2019-01-0" + std::to_string(day) + "-10-00-00.db");
  // Called directly with nine files, below the limit, so nothing may go. The backup below makes
  // ten, which is still allowed.
  PruneAutoBackups(Backups());
  EXPECT_EQ(Names(Backups()).size(), 9u);
  std::string path;
  EXPECT_EQ(AutomaticBackup(folder, path), kBackupDone);
  EXPECT_EQ(Names(Backups()).size(), 10u);
  // The next backup prunes the oldest.
  SetClock([] { return BackupTime() + 1; });
  EXPECT_EQ(AutomaticBackup(folder, path), kBackupDone);
  const std::set<std::string> names = Names(Backups());
  EXPECT_EQ(names.size(), 10u);
  EXPECT_EQ(names.count("VUMO_AutoBackup_2019-01-01-10-00-00.db"), 0u);
}

// A copy that does not count (a save went into the database while it was
// copied; the copy fails the check) is deleted and costs no old backup.
TEST_F(BackupTest, ACopyThatDoesNotCountCostsNoOldBackup) {
  // Ten are already there, so a copy that counted would be the eleventh and push out the oldest.
  // Day 10 needs no leading zero.
  for (int day = 1; day <= 10; ++day)
    Touch(Backups() + "/VUMO_AutoBackup_2019-01-" + (day < 10 ? "0" : "") + std::to_string(day) +
          "-10-00-00.db");
  const std::set<std::string> old = Names(Backups());
  // The cases run in order on one database. The damaging one comes last because its damage stays
  // in the file.
  const struct {
    const char* name;
    std::function<void()> prepare;
    std::function<void()> written;
    int32_t result;
  } cases[] = {
      {"written into meanwhile", [] {},
       [this] {
         // A second connection changes the database file from within the written callback, before
         // the copy is accepted.
         TSQL other;
         ASSERT_TRUE(other.Open(folder.DatabasePath()));
         ASSERT_GE(other.Exec("INSERT INTO Devices (DevName) VALUES ('Nachgetragen')"), 0);
       },
       kBackupWrittenInto},
      {"a damaged copy",
       [this] {
         // The file is damaged while closed, then reopened so the backup starts with the usual
         // connection.
         folder.CloseConnection();
         DamageDatabaseFile(folder.DatabasePath());
         folder.OpenConnection();
       },
       {},
       kBackupCopyUnsound},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.prepare();
    std::string path;
    EXPECT_EQ(AutomaticBackup(folder, path, c.written), c.result);
    // The path still names the intended target, although no such file remains.
    EXPECT_EQ(path, Backups() + "/" + AutoBackupFileName(BackupTime()));
    EXPECT_EQ(Names(Backups()), old);
  }
}

// Until its check has passed the copy has a name outside the automatic
// backups' pattern: a process ended in the check leaves nothing the next
// start counts (and the start deletes it), so no prune costs a good backup.
TEST_F(BackupTest, TheCopyIsNamedABackupOnlyOnceChecked) {
  std::set<std::string> whileWritten;
  std::string path;
  // The callback lists the folder at the moment the copy is written but not yet checked.
  EXPECT_EQ(AutomaticBackup(folder, path, [&] { whileWritten = Names(Backups()); }), kBackupDone);
  const std::string name = AutoBackupFileName(BackupTime());
  EXPECT_EQ(whileWritten, (std::set<std::string>{name + kUncheckedSuffix}));
  EXPECT_EQ(Names(Backups()), (std::set<std::string>{name}));
  // Stands in for a copy left by a process that ended early. The cleanup must remove it and keep
  // the finished backup.
  Touch(Backups() + "/VUMO_AutoBackup_2019-01-01-10-00-00.db" + kUncheckedSuffix);
  RemoveLeftoverWriteFiles();
  EXPECT_EQ(Names(Backups()), (std::set<std::string>{name}));
}

// The loop makes days 11 to 19, and the file of 1 January is the tenth and oldest. With the named
// backup the folder holds eleven files, and the oldest stays.
TEST_F(BackupTest, ANamedBackupPrunesNothing) {
  for (int day = 1; day <= 9; ++day)
    Touch(Backups() + "/VUMO_AutoBackup_2019-01-1" + std::to_string(day) + "-10-00-00.db");
  Touch(Backups() + "/VUMO_AutoBackup_2019-01-01-10-00-00.db");
  std::string path;
  EXPECT_EQ(BackupToDirectory(path, "VUMO_PreUpgrade_5.7.db"), kBackupDone);
  EXPECT_EQ(path, Backups() + "/VUMO_PreUpgrade_5.7.db");
  const std::set<std::string> names = Names(Backups());
  EXPECT_EQ(names.size(), 11u);
  EXPECT_EQ(names.count("VUMO_AutoBackup_2019-01-01-10-00-00.db"), 1u);
  EXPECT_EQ(names.count("VUMO_PreUpgrade_5.7.db"), 1u);
}

TEST_F(BackupTest, SameSecondOverwritesTheEarlierBackup) {
  std::string first, second;
  ASSERT_EQ(BackupToDirectory(first, ""), kBackupDone);
  // Changes the database between the two backups, so the comparison at the end can tell the second
  // copy from the first.
  ASSERT_TRUE(TDBToolkit().Exec("INSERT INTO Persons (Surname) VALUES ('Neu')"));
  ASSERT_EQ(BackupToDirectory(second, ""), kBackupDone);
  EXPECT_EQ(first, second);
  EXPECT_EQ(Names(Backups()).size(), 1u);
  EXPECT_EQ(ReadAll(second), ReadAll(folder.DatabasePath()));
}

TEST_F(BackupTest, FailedCopyReportsTheTargetAndReopens) {
  // A folder of the target's name cannot be replaced by a file (also not by root).
  ASSERT_TRUE(fs::create_directory(Backups() + "/VUMO_PreUpgrade_5.7.db"));
  std::string path;
  EXPECT_EQ(BackupToDirectory(path, "VUMO_PreUpgrade_5.7.db"), kBackupCopyFailed);
  EXPECT_EQ(path, Backups() + "/VUMO_PreUpgrade_5.7.db");
  EXPECT_TRUE(ConnectionWorks());
}

TEST_F(BackupTest, FailedReopenIsNoSuccessfulBackup) {
  // A database file that is no database: copied fine, but it does not open.
  folder.CloseConnection();
  // The connection is closed before the file is overwritten. Copying needs only readable bytes, so
  // the failure shows up at the reopen, with the path already set.
  std::ofstream(folder.DatabasePath(), std::ios::trunc) << "no database, only text";
  folder.OpenConnection();
  std::string path;
  EXPECT_EQ(BackupToDirectory(path, ""), kBackupReopenFailed);
  EXPECT_EQ(path, Backups() + "/" + AutoBackupFileName(BackupTime()));
}

}  // namespace
