/*
 * Runs single steps of the program start against a test folder: the look for set-aside AUs, the
 * import folder from the registry, and the comparison of the database's version with the
 * program's, with the backup that precedes an upgrade. The steps answer through a global flag, the
 * configuration map or a result code, and the tests also read the database and the disk to see
 * that these agree. The fixture sets the program version and records message boxes; TearDown
 * resets the globals, which would otherwise reach the next test.
 */
#include "Vumoinit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "DbTestSupport.h"
#include "DialogResponder.h"
#include "Tvumoconfiguration.h"
#include "Vumobackup.h"

namespace {

namespace fs = std::filesystem;

std::string StoredVersion(const std::string& table = "VUMOConfiguration") {
  TDBRowList rows;
  if (!TDBToolkit().Select("SELECT DBVersion FROM " + table, rows)) return "<none>";
  return rows.front()["DBVersion"];
}

// The registry stand-in reads registry.ini from $VUMO_REGISTRY_DIR.
class RegistryFolder {
 public:
  explicit RegistryFolder(const std::string& dir) : dir_(dir) {
    // The comma puts both assignments under the one if. The old value is copied because the
    // pointer from getenv may no longer hold after setenv.
    if (const char* old = std::getenv("VUMO_REGISTRY_DIR")) saved_ = old, hadOld_ = true;
    setenv("VUMO_REGISTRY_DIR", dir.c_str(), 1);
  }
  // A variable that was not set before is removed again and not left empty, since getenv tells the
  // two apart.
  ~RegistryFolder() {
    if (hadOld_)
      setenv("VUMO_REGISTRY_DIR", saved_.c_str(), 1);
    else
      unsetenv("VUMO_REGISTRY_DIR");
  }
  // Each call replaces the whole file, so sections written earlier are gone. The stream closes
  // with the statement, and the text is on disk before the next read.
  void Write(const std::string& text) { std::ofstream(dir_ + "/registry.ini") << text; }

 private:
  std::string dir_, saved_;
  bool hadOld_ = false;
};

class StartStepsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.LoadConfiguration();
    ProgramVersion = qvt::QVVersion(5, 8, 38, 0);
  }
  void TearDown() override {
    ProgramVersion = qvt::QVVersion();
    HasIncompleteAUs = false;
  }

  TestProgramFolder folder;
  TDialogResponder responder;
};

TEST_F(StartStepsTest, SetAsideAUsAreFoundOnlyWhenNotDeleted) {
  TDBToolkit db;
  // Neither row may count: this one has the mask 0x5 and lacks 0x2000000, the next has that bit
  // but is deleted.
  ASSERT_TRUE(db.Exec("INSERT INTO AUs (IncompleteMask, Deleted) VALUES (?, 0)", {0x1 | 0x4}));
  ASSERT_TRUE(db.Exec("INSERT INTO AUs (IncompleteMask, Deleted) VALUES (?, 1)", {0x2000000}));
  // Set beforehand, so that false after the call shows the step clears the flag and does not just
  // leave it alone.
  HasIncompleteAUs = true;
  CheckIncompleteAUs();
  EXPECT_FALSE(HasIncompleteAUs);

  // Other bits do not hide the one looked for: the stored mask is 0x2000008, which a comparison
  // for equality with 0x2000000 would miss.
  ASSERT_TRUE(db.Exec("INSERT INTO AUs (IncompleteMask, Deleted) VALUES (?, 0)", {0x2000000 | 0x8}));
  CheckIncompleteAUs();
  EXPECT_TRUE(HasIncompleteAUs);

  // A failing query counts as no match.
  ASSERT_TRUE(db.Exec("DROP TABLE AUs"));
  CheckIncompleteAUs();
  EXPECT_FALSE(HasIncompleteAUs);
}

// The start looks for a set-aside AU among the hidden AUs of their index,
// not through every AU of the history.
TEST_F(StartStepsTest, SetAsideAUsAreLookedForInTheIndexOfTheHiddenAUs) {
  // The plan is taken for the statement the step really ran, not for a copy of it kept here, so a
  // change of the query is noticed.
  const std::vector<std::string> run = StatementsRunBy([] { CheckIncompleteAUs(); });
  ASSERT_EQ(run.size(), 1u);
  EXPECT_EQ(QueryPlanWithLookupIndexes(run.front(), 0),
            std::vector<std::string>{"SCAN AUs USING INDEX vumo_idx_AUs_Hidden"});
}

TEST_F(StartStepsTest, RegistryInboxReplacesTheImportFolderWhenItExists) {
  RegistryFolder registry(folder.Dir());
  const std::string inbox = folder.Dir() + "/Inbox mit Ümlaut";
  ASSERT_TRUE(SetConfigValue("TABFileDir", "/configured"));

  // The result tells whether the key is there, not whether the folder was taken over: further down
  // it is true for an inbox that does not exist, while the setting stays as it was.
  EXPECT_FALSE(ReadRegistryImportDir());  // no registry file at all
  registry.Write("[SOFTWARE\\Other]\nAwnFilesInbox=" + inbox + "\n");
  EXPECT_FALSE(ReadRegistryImportDir());  // no such key

  registry.Write("[SOFTWARE\\Brova Tellmar Solutions\\VUDado\\VUMO]\nAwnFilesInbox=" + inbox + "\n");
  EXPECT_TRUE(ReadRegistryImportDir());  // the folder is missing yet
  EXPECT_EQ(GetConfigValue("TABFileDir"), "/configured");

  ASSERT_TRUE(fs::create_directory(inbox));
  EXPECT_TRUE(ReadRegistryImportDir());
  EXPECT_EQ(GetConfigValue("TABFileDir"), inbox);
  // Reloading replaces what is in memory, so the inbox must have been written to the database too.
  ASSERT_TRUE(ReloadConfiguration());
  EXPECT_EQ(GetConfigValue("TABFileDir"), inbox);

  registry.Write("[SOFTWARE\\Brova Tellmar Solutions\\VUDado\\VUMO]\nAwnFilesInbox=\n");
  ASSERT_TRUE(SetConfigValue("TABFileDir", "/configured"));
  EXPECT_TRUE(ReadRegistryImportDir());
  EXPECT_EQ(GetConfigValue("TABFileDir"), "/configured");
}

TEST(PreUpgradeName, IsMajorDotMinorOfTheDatabase) {
  EXPECT_EQ(PreUpgradeBackupName(qvt::QVVersion(5, 6, 1, 0)), "VUMO_PreUpgrade_5.6.db");
  EXPECT_EQ(PreUpgradeBackupName(qvt::QVVersion(4, 9, 0, 0)), "VUMO_PreUpgrade_4.9.db");
  EXPECT_EQ(PreUpgradeBackupName(qvt::QVVersion(5, 10, 0, 0)), "VUMO_PreUpgrade_5.10.db");
}

struct VersionCase {
  const char* name;
  const char* stored;
  int32_t result;
};

class VersionCheckTest : public StartStepsTest, public ::testing::WithParamInterface<VersionCase> {};

TEST_P(VersionCheckTest, CurrentNewerOrUnreadableChangesNothing) {
  const VersionCase& c = GetParam();
  ASSERT_TRUE(TDBToolkit().Exec("UPDATE VUMOConfiguration SET DBVersion = ?", {c.stored}));
  EXPECT_EQ(CheckDatabaseVersion(), c.result);
  EXPECT_EQ(GetConfigValue("DBVersion"), c.stored);  // the check reloads the map first
  EXPECT_EQ(StoredVersion(), c.stored);
  // is_empty throws for a path that does not exist, so this also requires the backup folder to be
  // there.
  EXPECT_TRUE(fs::is_empty(folder.Dir() + "/Backups"));
  EXPECT_TRUE(responder.Boxes().empty());
}

INSTANTIATE_TEST_SUITE_P(Versions, VersionCheckTest,
                         ::testing::Values(VersionCase{"Current", "5.8.0.0", kDBVersionCurrent},
                                           VersionCase{"CurrentThreeParts", "5.8.0", kDBVersionCurrent},
                                           VersionCase{"NewerRelease", "5.8.1.0", kDBVersionNewer},
                                           VersionCase{"NewerBuild", "5.8.0.1", kDBVersionNewer},
                                           VersionCase{"NewerMinor", "5.9.0.0", kDBVersionNewer},
                                           VersionCase{"Empty", "", kDBVersionUnreadable},
                                           VersionCase{"NoLeadingDigit", "v5.8.0.0", kDBVersionUnreadable},
                                           VersionCase{"AllZero", "0.0.0.0", kDBVersionUnreadable}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartStepsTest, OlderDatabaseIsBackedUpBeforeTheUpgrade) {
  const std::string backups = folder.Dir() + "/Backups";
  // No step is registered for 5.7.5, so the upgrade stops short of the program.
  ASSERT_TRUE(TDBToolkit().Exec("UPDATE VUMOConfiguration SET DBVersion = '5.7.5.0'"));
  // This outcome is told by the code alone, without a message box, unlike a failed backup.
  EXPECT_EQ(CheckDatabaseVersion(), kDBVersionUpgradeIncomplete);
  const std::string backup = backups + "/VUMO_PreUpgrade_5.7.db";
  ASSERT_TRUE(fs::is_regular_file(backup));
  EXPECT_TRUE(responder.Boxes().empty());

  // The backup holds the database as it was before the upgrade, and the
  // connection is back on the database file.
  WithConnectionOn(backup, [] { EXPECT_EQ(StoredVersion(), "5.7.5.0"); });
  EXPECT_EQ(StoredVersion(), "5.7.5.0");
}

TEST_F(StartStepsTest, FailingPreUpgradeBackupStopsWithAMessage) {
  // No backup folder at all.
  fs::remove_all(folder.Dir() + "/Backups");
  ASSERT_TRUE(TDBToolkit().Exec("UPDATE VUMOConfiguration SET DBVersion = '5.6.1.0'"));
  EXPECT_EQ(CheckDatabaseVersion(), kDBVersionBackupFailed);
  ASSERT_EQ(responder.Boxes().size(), 1u);
  EXPECT_EQ(responder.Boxes()[0].kind, mtError);
  EXPECT_NE(responder.Boxes()[0].text.find("keine Datensicherung angelegt"), std::string::npos);
  EXPECT_NE(responder.Boxes()[0].text.find("kein Backupverzeichnis"), std::string::npos);
  EXPECT_EQ(StoredVersion(), "5.6.1.0");

  // A backup target that cannot be written.
  responder.Clear();
  const std::string backups = folder.Dir() + "/Backups";
  // A folder under the backup's name stops the file from being written, even for root. The call
  // also brings back the Backups folder removed above, so this time the target fails and not the
  // folder.
  ASSERT_TRUE(fs::create_directories(backups + "/VUMO_PreUpgrade_5.6.db"));
  EXPECT_EQ(CheckDatabaseVersion(), kDBVersionBackupFailed);
  ASSERT_EQ(responder.Boxes().size(), 1u);
  EXPECT_NE(responder.Boxes()[0].text.find(backups + "/VUMO_PreUpgrade_5.6.db"), std::string::npos);
  // The old version still stands in the table: without a backup the upgrade is not begun.
  EXPECT_EQ(StoredVersion(), "5.6.1.0");
}

}  // namespace
