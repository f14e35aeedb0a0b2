#include "Vumoinitsequence.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "DbTestSupport.h"
#include "DialogResponder.h"
#include "FormatSettings.h"
#include "Sqlclass.h"
#include "Tdbtoolkit_old.h"
#include "Tvumoconfiguration.h"
#include "Vumoenvironment.h"
#include "Vumoinit.h"
#include "platform/os/OtherUser.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A program folder before the start: the database, or on a first start only
// the factory database, and no connection yet. The first-start dialog is a
// fake that records its calls and may enter an inspector, as the real form does.
class StartUpTest : public ::testing::Test {
 public:
  StartUpTest() : folder(false) {}

  void SetUp() override {
    if (const char* old = std::getenv("VUMO_REGISTRY_DIR")) savedRegistry = old, hadRegistry = true;
    setenv("VUMO_REGISTRY_DIR", folder.Dir().c_str(), 1);
    FormatSettings.DateSeparator = '.';
    FormatSettings.ShortDateFormat = "dd/mm/yyyy";
    SetFirstStartInspectorDialog([this] {
      ++dialogCalls;
      dialogSeparator = FormatSettings.DateSeparator;
      dialogFormat = FormatSettings.ShortDateFormat;
      if (dialogEntersInspector)
        TDBToolkit().Exec(
            "INSERT INTO Persons (Surname, Lastname, IsDefault, Deleted) VALUES ('Erna', 'Erst', 1, 0)");
      return dialogAnswer;
    });
  }

  void TearDown() override {
    SetFirstStartInspectorDialog({});
    ProgramVersion = qvt::QVVersion();
    FormatSettings = TFormatSettings();
    if (hadRegistry)
      setenv("VUMO_REGISTRY_DIR", savedRegistry.c_str(), 1);
    else
      unsetenv("VUMO_REGISTRY_DIR");
  }

  // Only the factory database is there, as after an installation.
  // Only the program and DB/ with the factory database, as a bare copy of
  // the program has them.
  void MakeFirstStart() {
    fs::rename(folder.DatabasePath(), FactoryPath());
    fs::remove_all(folder.Dir() + "/Backups");
    fs::remove_all(folder.Dir() + "/ZQTAB");
  }
  std::string FactoryPath() const { return folder.Dir() + "/DB/VUMO-Factory.db"; }

  // Changes the database file before the start.
  void Prepare(const std::string& sql) {
    folder.OpenConnection();
    ASSERT_TRUE(TDBToolkit().Exec(sql));
    folder.CloseConnection();
  }
  void AddDefaultInspector() {
    Prepare("INSERT INTO Persons (Surname, Lastname, IsDefault, Deleted) VALUES ('Anna', 'Alt', 1, 0)");
  }

  void WriteRegistryInbox(const std::string& inbox) {
    std::ofstream(folder.Dir() + "/registry.ini")
        << "[SOFTWARE\\Brova Tellmar Solutions\\VUDado\\VUMO]\nAwnFilesInbox=" << inbox << "\n";
  }

  TestProgramFolder folder;
  TDialogResponder responder;
  int dialogCalls = 0;
  bool dialogAnswer = true;
  bool dialogEntersInspector = true;
  char dialogSeparator = 0;
  std::string dialogFormat;
  std::string savedRegistry;
  bool hadRegistry = false;
};

TEST_F(StartUpTest, FirstStartCopiesTheFactoryDatabaseAndSeedsTheFolders) {
  MakeFirstStart();
  EXPECT_EQ(InitConfiguration(), kInitConfigReady);
  ASSERT_TRUE(fs::is_regular_file(folder.DatabasePath()));
  EXPECT_TRUE(fs::is_regular_file(FactoryPath()));
  ASSERT_NE(DBConnection, nullptr);
  EXPECT_TRUE(ConfigInitialized);
  EXPECT_EQ(ProgramVersion, qvt::QVVersion(5, 8, 38, 0));
  EXPECT_EQ(GetConfigValue("BackupDir"), folder.Dir() + "/Backups");
  EXPECT_EQ(GetConfigValue("TABFileDir"), folder.Dir() + "/ZQTAB");
  // The first-start dialog ran under the stored date settings, which are put back.
  EXPECT_EQ(dialogCalls, 1);
  EXPECT_EQ(dialogSeparator, '-');
  EXPECT_EQ(dialogFormat, "yyyy/mm/dd");
  EXPECT_EQ(FormatSettings.DateSeparator, '.');
  EXPECT_EQ(FormatSettings.ShortDateFormat, "dd/mm/yyyy");
  // Written to the database, not only to the map.
  ASSERT_TRUE(ReloadConfiguration());
  EXPECT_EQ(GetConfigValue("BackupDir"), folder.Dir() + "/Backups");
  EXPECT_TRUE(responder.Boxes().empty());
}

TEST_F(StartUpTest, FirstStartShowsTheDialogEvenWithADefaultInspector) {
  AddDefaultInspector();
  MakeFirstStart();
  EXPECT_EQ(InitConfiguration(), kInitConfigReady);
  EXPECT_EQ(dialogCalls, 1);
}

TEST_F(StartUpTest, ExistingDatabaseWithDefaultInspectorOpensWithoutDialog) {
  AddDefaultInspector();
  const std::string before = ReadAll(folder.DatabasePath());
  EXPECT_EQ(InitConfiguration(), kInitConfigReady);
  EXPECT_EQ(dialogCalls, 0);
  EXPECT_EQ(GetConfigValue("BackupDir"), "");  // no first-start folders
  EXPECT_EQ(GetConfigValue("TABFileDir"), "");
  EXPECT_EQ(ReadAll(folder.DatabasePath()), before);

  // A second call changes nothing and opens no second connection.
  TSQL* connection = DBConnection;
  EXPECT_EQ(InitConfiguration(), kInitConfigReady);
  EXPECT_EQ(DBConnection, connection);
}

TEST_F(StartUpTest, RegistryInboxReplacesTheImportFolderWhenItExists) {
  const std::string inbox = folder.Dir() + "/Inbox";
  WriteRegistryInbox(inbox);
  MakeFirstStart();
  ASSERT_EQ(InitConfiguration(), kInitConfigReady);
  EXPECT_EQ(GetConfigValue("TABFileDir"), folder.Dir() + "/ZQTAB");  // the inbox is missing

  // At the next start of the same database it exists and takes over.
  folder.CloseConnection();
  ConfigInitialized = false;
  ASSERT_TRUE(fs::create_directory(inbox));
  EXPECT_EQ(InitConfiguration(), kInitConfigReady);
  EXPECT_EQ(GetConfigValue("TABFileDir"), inbox);
}

TEST_F(StartUpTest, DialogNotConfirmedOrNotInstalledEndsTheStart) {
  dialogAnswer = false;
  dialogEntersInspector = false;
  EXPECT_EQ(InitConfiguration(), kInitConfigDialogNotConfirmed);
  EXPECT_EQ(dialogCalls, 1);
  EXPECT_EQ(FormatSettings.DateSeparator, '.');
  EXPECT_EQ(FormatSettings.ShortDateFormat, "dd/mm/yyyy");
  EXPECT_NE(DBConnection, nullptr);  // the program entry decides

  folder.CloseConnection();
  ConfigInitialized = false;
  SetFirstStartInspectorDialog({});
  EXPECT_EQ(InitConfiguration(), kInitConfigDialogNotConfirmed);
}

TEST_F(StartUpTest, ConfirmedDialogReloadsTheConfigurationAndKeepsTheVersionResult) {
  Prepare("UPDATE VUMOConfiguration SET DBVersion = '5.9.0.0'");
  SetFirstStartInspectorDialog([this] {
    ++dialogCalls;
    return TDBToolkit().Exec("UPDATE VUMOConfiguration SET XMLFileDir = '/von/der/Maske'");
  });
  EXPECT_EQ(InitConfiguration(), kDBVersionNewer);
  EXPECT_EQ(dialogCalls, 1);
  EXPECT_EQ(GetConfigValue("XMLFileDir"), "/von/der/Maske");
}

TEST_F(StartUpTest, OlderDatabaseIsBackedUpBeforeItsUpgrade) {
  AddDefaultInspector();
  // No step is registered for 5.7.5, so the upgrade cannot reach the program.
  Prepare("UPDATE VUMOConfiguration SET DBVersion = '5.7.5.0'");
  const std::string before = ReadAll(folder.DatabasePath());
  EXPECT_EQ(InitConfiguration(), kDBVersionUpgradeIncomplete);
  EXPECT_EQ(ReadAll(folder.Dir() + "/Backups/VUMO_PreUpgrade_5.7.db"), before);
  ASSERT_NE(DBConnection, nullptr);
  EXPECT_EQ(GetConfigValue("DBVersion"), "5.7.5.0");
}

TEST_F(StartUpTest, FailingPreUpgradeBackupStopsTheStart) {
  fs::remove_all(folder.Dir() + "/Backups");
  Prepare("UPDATE VUMOConfiguration SET DBVersion = '5.6.1.0'");  // no backup folder, no inspector
  const std::string before = ReadAll(folder.DatabasePath());
  int32_t detail = 0;
  EXPECT_EQ(InitSequence(detail), kInitSequenceConfigFailed);
  EXPECT_EQ(detail, kDBVersionBackupFailed);
  EXPECT_EQ(dialogCalls, 0);  // nothing is entered into the unsaved database
  ASSERT_EQ(responder.Boxes().size(), 1u);
  EXPECT_EQ(responder.Boxes()[0].kind, mtError);
  EXPECT_EQ(ReadAll(folder.DatabasePath()), before);
}

struct FailureCase {
  const char* name;
  void (*arrange)(StartUpTest&);
  int32_t result;
};

class StartUpFailureTest : public StartUpTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(StartUpFailureTest, LeavesNoConnectionAndCreatesNothing) {
  const FailureCase& c = GetParam();
  c.arrange(*this);
  const bool existed = fs::exists(fs::symlink_status(folder.DatabasePath()));
  const std::string before = existed ? ReadAll(folder.DatabasePath()) : "";
  EXPECT_EQ(InitConfiguration(), c.result);
  EXPECT_EQ(DBConnection, nullptr);
  EXPECT_FALSE(ConfigInitialized);
  EXPECT_EQ(dialogCalls, 0);
  EXPECT_EQ(fs::exists(fs::symlink_status(folder.DatabasePath())), existed);
  if (existed) {
    EXPECT_EQ(ReadAll(folder.DatabasePath()), before);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Failures, StartUpFailureTest,
    ::testing::Values(FailureCase{"NoDatabaseNoFactory",
                                  [](StartUpTest& t) { fs::remove(t.folder.DatabasePath()); },
                                  kInitConfigNoDatabase},
                      // The factory copy cannot be written under its temporary name.
                      FailureCase{"FactoryCopyFails",
                                  [](StartUpTest& t) {
                                    t.MakeFirstStart();
                                    fs::create_directory(t.folder.DatabasePath() + ".tmp");
                                  },
                                  kInitConfigNoDatabase},
                      // A dangling link at the database path is no first start: nothing
                      // is copied, nor written through it.
                      FailureCase{"DanglingLink",
                                  [](StartUpTest& t) {
                                    t.MakeFirstStart();
                                    fs::create_symlink(t.folder.Dir() + "/nowhere/VUMO.db",
                                                       t.folder.DatabasePath());
                                  },
                                  kInitConfigNotAFile}),
    [](const auto& info) { return std::string(info.param.name); });

// A user outside the group reaches the program folder but may not enter
// its DB: whether a database is there or only the factory one, the start
// cannot open it (-3), names that folder as refused and never takes it for
// a first start.
TEST_F(StartUpTest, AUserOutsideTheGroupIsNoFirstStart) {
  if (!CanActAsOtherUser()) GTEST_SKIP() << "only root can act as a second user here";
  const std::string db = folder.Dir() + "/DB";
  fs::permissions(folder.Dir(), fs::perms::others_exec, fs::perm_options::add);
  for (const bool first : {false, true}) {
    SCOPED_TRACE(first ? "only the factory database" : "a database");
    if (first) MakeFirstStart();
    // The group's folder, as installed: the other user is no member.
    fs::permissions(db, fs::perms::owner_all | fs::perms::group_all | fs::perms::set_gid);
    const std::set<fs::path> before(fs::directory_iterator(db), {});
    EXPECT_TRUE(AsOtherUser([&db] {
      return InitConfiguration() == kInitConfigOpenFailed && DBConnection == nullptr && !ConfigInitialized &&
             RefusedDatabaseAccess(kInitConfigOpenFailed) == db;
    }));
    EXPECT_EQ(RefusedDatabaseAccess(kInitConfigOpenFailed), "") << "root is refused nothing";
    EXPECT_EQ(std::set<fs::path>(fs::directory_iterator(db), {}), before);
  }
}

// The factory copy reaches the database's name only whole: what a start that
// died in the copy left behind is replaced by the next first start.
TEST_F(StartUpTest, FirstStartAfterAKilledCopyStartsClean) {
  MakeFirstStart();
  const std::string factory = ReadAll(FactoryPath());
  std::ofstream(folder.DatabasePath() + ".tmp", std::ios::binary) << factory.substr(0, factory.size() / 3);
  EXPECT_EQ(InitConfiguration(), kInitConfigReady);
  EXPECT_EQ(ReadAll(folder.DatabasePath()).size(), factory.size());
  EXPECT_FALSE(fs::exists(folder.DatabasePath() + ".tmp"));
  EXPECT_EQ(DBConnection->CheckDatabase(true), TSQL::TCheck::Sound);
  EXPECT_EQ(GetConfigValue("DBVersion"), "5.8.0.0");
}

// A database whose schema, configuration or inspectors do not read, or
// whose configuration has no row, is told as damaged, with the connection
// kept for the restore of a backup; one another program holds locked is told
// so, and nothing of it is touched.
TEST_F(StartUpTest, DamagedOrLockedDatabaseHasItsOwnCode) {
  AddDefaultInspector();
  const std::string sound = ReadAll(folder.DatabasePath());
  for (const TUnreadableDatabase& kind : UnreadableDatabases()) {
    SCOPED_TRACE(kind.name);
    folder.CloseConnection();
    kind.make(folder.DatabasePath());
    const std::string damaged = ReadAll(folder.DatabasePath());
    EXPECT_EQ(InitConfiguration(), kInitConfigDamaged);
    ASSERT_NE(DBConnection, nullptr);
    EXPECT_FALSE(ConfigInitialized);
    EXPECT_EQ(GetConfigValue("DBVersion"), "5.8.0.0");
    EXPECT_EQ(dialogCalls, 0);
    folder.CloseConnection();
    ConfigMap.clear();
    EXPECT_TRUE(ReadAll(folder.DatabasePath()) == damaged) << "nothing written";
    std::ofstream(folder.DatabasePath(), std::ios::binary | std::ios::trunc) << sound;
  }

  TSQL other;
  ASSERT_TRUE(other.Open(folder.DatabasePath()));
  ASSERT_GE(other.Exec("BEGIN EXCLUSIVE"), 0);
  EXPECT_EQ(InitConfiguration(), kInitConfigLocked);
  EXPECT_EQ(DBConnection, nullptr);
  EXPECT_FALSE(ConfigInitialized);
  ASSERT_GE(other.Exec("ROLLBACK"), 0);
  other.Close();
  EXPECT_TRUE(ReadAll(folder.DatabasePath()) == sound);
  // Once the other program lets go, the start goes on.
  EXPECT_EQ(InitConfiguration(), kInitConfigReady);
}

// Inspectors the environment check cannot read for another program's lock
// make a locked start, to be tried again; read again once it is gone.
TEST_F(StartUpTest, InspectorsUnreadableUnderALockMakeALockedStart) {
  AddDefaultInspector();
  ASSERT_EQ(InitConfiguration(), kInitConfigReady);
  {
    TOtherProgramLock lock(folder.DatabasePath());
    ASSERT_TRUE(lock.Held());
    int32_t detail = 0;
    EXPECT_EQ(InitSequence(detail), kInitSequenceConfigFailed);
    EXPECT_EQ(detail, kInitConfigLocked);
    EXPECT_EQ(DBConnection, nullptr);
    EXPECT_FALSE(ConfigInitialized);
  }
  EXPECT_EQ(InitConfiguration(), kInitConfigReady);
  EXPECT_EQ(dialogCalls, 0);
}

// A damaged data page is left to the check after the main window shows,
// unless an upgrade is due: that writes into the file, so it is checked
// whole first and the upgrade never starts.
TEST_F(StartUpTest, ADamagedDataPageIsFoundAtTheStartOnlyBeforeAnUpgrade) {
  AddDefaultInspector();
  DamageDatabaseFile(folder.DatabasePath());
  EXPECT_EQ(InitConfiguration(), kInitConfigReady);
  EXPECT_EQ(DBConnection->CheckDatabase(), TSQL::TCheck::Damaged);
  folder.CloseConnection();
  ConfigMap.clear();
  ConfigInitialized = false;

  Prepare("UPDATE VUMOConfiguration SET DBVersion = '5.7.0.0'");
  const std::string before = ReadAll(folder.DatabasePath());
  EXPECT_EQ(InitConfiguration(), kInitConfigDamaged);
  EXPECT_FALSE(ConfigInitialized);
  EXPECT_EQ(GetConfigValue("DBVersion"), "5.7.0.0");
  folder.CloseConnection();
  EXPECT_TRUE(ReadAll(folder.DatabasePath()) == before) << "nothing upgraded";
  EXPECT_FALSE(fs::exists(folder.Dir() + "/Backups/VUMO_PreUpgrade_5.7.db"));
}

// A program folder of only the program and DB/: the first start makes the
// folders its settings name, so it finds nothing missing.
TEST_F(StartUpTest, InitSequenceReportsTheStartOrTheEnvironment) {
  MakeFirstStart();
  int32_t detail = 12345;
  EXPECT_EQ(InitSequence(detail), kInitSequenceReady);
  EXPECT_EQ(detail, 12345);  // untouched on success
  EXPECT_TRUE(DBDirWritable);
  EXPECT_TRUE(ImportDirWritable);
  for (const char* sub : {"/Backups", "/ZQTAB", "/ZQTAB/FAILED"})
    EXPECT_TRUE(fs::is_directory(folder.Dir() + sub)) << sub;

  // Later starts make no folder: the next one finds the backup folder gone.
  folder.CloseConnection();
  ConfigInitialized = false;
  fs::remove(folder.Dir() + "/Backups");
  EXPECT_EQ(InitSequence(detail), kInitSequenceEnvironment);
  EXPECT_EQ(detail, kEnvBackupDirMissing);
  EXPECT_FALSE(fs::exists(folder.Dir() + "/Backups"));
}

}  // namespace
