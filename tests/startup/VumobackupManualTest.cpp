// Manual backup to a chosen file and restore of a chosen backup.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "DateTime.h"
#include "DialogResponder.h"
#include "FileSystem.h"
#include "Lists.h"
#include "PermissionBitsSupport.h"
#include "Sqlclass.h"
#include "Tautoolkit.h"
#include "Tbitoolkit.h"
#include "Tgapbadge.h"
#include "Tgluebadge.h"
#include "Tvumoconfiguration.h"
#include "Tvumoindexes.h"
#include "UpgradeTestSupport.h"
#include "UserInterface.h"
#include "Vumobackup.h"
#include "Vumobadgemigration.h"
#include "platform/os/OtherUser.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The schema and every row of the database open at db, as one text;
// records: without what the program derives from them.
std::string Dump(sqlite3* db, bool records = false) {
  std::string dump;
  const auto append = [](void* out, int columns, char** values, char**) {
    auto& text = *static_cast<std::string*>(out);
    for (int i = 0; i < columns; ++i) text += std::string(values[i] ? values[i] : "NULL") + "|";
    text += "\n";
    return 0;
  };
  const std::string own = records
                              ? " AND name NOT LIKE 'vumo\\_idx\\_%' ESCAPE '\\' AND tbl_name NOT LIKE "
                                "'vumo\\_idx\\_%' ESCAPE '\\' AND name NOT LIKE 'sqlite\\_stat%' ESCAPE '\\'"
                              : "";
  std::vector<std::string> tables;
  sqlite3_exec(
      db, ("SELECT name FROM sqlite_master WHERE type = 'table'" + own + " ORDER BY name").c_str(),
      [](void* out, int, char** values, char**) {
        static_cast<std::vector<std::string>*>(out)->push_back(values[0]);
        return 0;
      },
      &tables, nullptr);
  sqlite3_exec(db,
               ("SELECT type, name, sql FROM sqlite_master WHERE 1" + own + " ORDER BY type, name").c_str(),
               append, &dump, nullptr);
  for (const std::string& table : tables)
    sqlite3_exec(db, ("SELECT * FROM \"" + table + "\" ORDER BY rowid").c_str(), append, &dump, nullptr);
  return dump;
}

std::string DumpOf(const std::string& path, bool records = false) {
  sqlite3* db = nullptr;
  std::string dump = "<unreadable>";
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK)
    dump = Dump(db, records);
  sqlite3_close(db);
  return dump;
}

// Runs sql on the database file with the engine itself, its schema writable.
void ExecRaw(const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(db, ("PRAGMA writable_schema = ON; " + sql).c_str(), nullptr, nullptr, &error),
            SQLITE_OK)
      << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(db);
}

// Writes bytes over the file at path from offset on.
void Patch(const std::string& path, std::size_t offset, const std::string& bytes) {
  std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
  file.seekp(static_cast<std::streamoff>(offset));
  file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The header's page count made invalid, as an older engine left it: the
// version-valid-for number no longer equals the change counter.
void InvalidatePageCount(const std::string& path) { Patch(path, 92, std::string("\x7f\x7f\x7f\x7f", 4)); }

class ManualBackupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder.LoadConfiguration();
    ProgramVersion = qvt::QVVersion(5, 8, 38, 0);
    SetClock([] { return EncodeDate(2019, 3, 6) + EncodeTime(10, 0, 0, 0); });
    InstallRecordUpgradeServices();
    ASSERT_TRUE(TDBToolkit().Exec("INSERT INTO Persons (ID, Lastname) VALUES (1, 'Aktuell')"));
    fs::create_directory(Elsewhere());
  }
  void TearDown() override {
    SetClock({});
    SetUpgradeRecordServices({});
    ProgramVersion = qvt::QVVersion();
  }

  std::string Elsewhere() const { return folder.Dir() + "/USB"; }
  std::string DatabasePath() const { return folder.DatabasePath(); }

  // The connection is open on the database file and answers.
  void ExpectConnectionOnTheDatabase() {
    ASSERT_NE(DBConnection, nullptr);
    EXPECT_TRUE(DBConnection->IsOpen());
    // The engine reaches the file through its held folder: the same file.
    std::error_code unknown;
    EXPECT_TRUE(fs::equivalent(QueryText("SELECT file FROM pragma_database_list WHERE name = 'main'"),
                               DatabasePath(), unknown));
    EXPECT_NE(QueryText("SELECT DBVersion FROM VUMOConfiguration"), "<error>");
  }

  // A copy of the current database with its own version and a marker person.
  std::string MakeBackup(const std::string& version, const std::string& marker = "Gesichert") {
    const std::string path = Elsewhere() + "/Sicherung-" + version + ".db";
    fs::copy_file(DatabasePath(), path, fs::copy_options::overwrite_existing);
    TSQL backup;
    EXPECT_TRUE(backup.Open(path));
    EXPECT_GE(backup.ExecBound("UPDATE VUMOConfiguration SET DBVersion = ?; UPDATE Persons SET Lastname = ?",
                               {version, marker}),
              0);
    return path;
  }

  std::string Person() { return QueryText("SELECT Lastname FROM Persons WHERE ID = 1"); }

  // A backup of this version copied, with its write-ahead log, while sql
  // stood only in the log; checkedDump gets what the engine read then.
  std::string CopyWithLog(const std::string& sql) {
    const std::string original = MakeBackup("5.8.0.0", "Gesichert");
    const std::string copy = Elsewhere() + "/mit-protokoll.db";
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(original.c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(db, ("PRAGMA journal_mode = WAL; " + sql).c_str(), nullptr, nullptr, nullptr),
              SQLITE_OK);
    checkedDump = Dump(db);
    fs::copy_file(original, copy, fs::copy_options::overwrite_existing);
    fs::copy_file(original + "-wal", copy + "-wal", fs::copy_options::overwrite_existing);
    sqlite3_close(db);
    return copy;
  }
  std::string checkedDump;

  // The copy a restore keeps of the database it replaced (clock: 6 March 2019, 10:00).
  std::string KeptCopy() const {
    return folder.Dir() + "/Backups/VUMO_VorWiederherstellung_2019-03-06-10-00-00.db";
  }
  // The marker person of a database file; "<none>" when it cannot be read.
  static std::string PersonIn(const std::string& path) {
    TSQL file;
    std::string name = "<none>";
    if (file.OpenReadOnly(path) && file.Exec("SELECT Lastname FROM Persons WHERE ID = 1") == 1)
      file.GetValue(0, 0, name);
    return name;
  }
  // Every file below the program folder whose name starts so.
  std::vector<std::string> FilesNamed(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const auto& entry : fs::recursive_directory_iterator(folder.Dir()))
      if (entry.path().filename().string().rfind(prefix, 0) == 0) found.push_back(entry.path().string());
    return found;
  }

  TestProgramFolder folder;
  TDialogResponder responder;
};

// Backup -------------------------------------------------------------------------

TEST_F(ManualBackupTest, CommandProposesTheDatedNameAndWritesTheChosenFile) {
  ASSERT_TRUE(SetConfigValue("BackupDir", folder.Dir() + "/Backups"));
  const std::string target = Elsewhere() + "/meine-sicherung.db";
  std::ofstream(target) << "alt";  // replaced without a question
  responder.AnswerFile(target);

  EXPECT_EQ(BackupDatabaseCommand(), kManualBackupDone);
  ASSERT_EQ(responder.Files().size(), 1u);
  EXPECT_TRUE(responder.Files()[0].info.save);
  EXPECT_EQ(responder.Files()[0].info.fileName, "VUMO-DB-Backup-2019-03-06.db");
  EXPECT_EQ(responder.Files()[0].info.folder, folder.Dir() + "/Backups");
  EXPECT_EQ(responder.Files()[0].info.filter, "Datenbankdateien (*.db);;Alle Dateien (*)");
  EXPECT_EQ(responder.Files()[0].info.defaultSuffix, "db");
  ASSERT_EQ(responder.Boxes().size(), 1u);
  EXPECT_EQ(responder.Boxes()[0].kind, mtInformation);
  EXPECT_EQ(responder.Boxes()[0].text, "Datensicherung erfolgreich durchgeführt.");
  EXPECT_FALSE(responder.Boxes()[0].waitCursor) << "the wait window shows the copy, not the hourglass";
  EXPECT_FALSE(WaitCursorShown());
  EXPECT_EQ(GetConfigValue("LastBackupDate"), "2019-03-06");
  EXPECT_EQ(QueryText("SELECT LastBackupDate FROM VUMOConfiguration"), "2019-03-06");
  ExpectConnectionOnTheDatabase();

  TSQL copy;
  ASSERT_TRUE(copy.OpenReadOnly(target));
  ASSERT_EQ(copy.Exec("SELECT Lastname FROM Persons"), 1);
  std::string name;
  copy.GetValue(0, 0, name);
  EXPECT_EQ(name, "Aktuell");
}

TEST_F(ManualBackupTest, CancelledPickerIsToldAndWritesNothing) {
  ASSERT_TRUE(SetConfigValue("BackupDir", "/no/such/folder"));
  EXPECT_EQ(BackupDatabaseCommand(), kBackupCommandCancelled);
  ASSERT_EQ(responder.Files().size(), 1u);
  EXPECT_EQ(responder.Files()[0].info.folder, "");
  ASSERT_EQ(responder.Boxes().size(), 1u);
  EXPECT_EQ(responder.Boxes()[0].text, "Der Vorgang wurde abgebrochen.");
  EXPECT_FALSE(responder.Boxes()[0].waitCursor);
  EXPECT_EQ(GetConfigValue("LastBackupDate"), "1899-12-30");
}

// Both commands read the configuration anew: a backup folder stored since
// the map was loaded is where their pickers start.
TEST_F(ManualBackupTest, CommandsStartInTheStoredBackupFolder) {
  fs::create_directory(folder.Dir() + "/Sicherungen");
  ASSERT_TRUE(
      TDBToolkit().Exec("UPDATE VUMOConfiguration SET BackupDir = ?", {folder.Dir() + "/Sicherungen"}));
  ASSERT_NE(GetConfigValue("BackupDir"), folder.Dir() + "/Sicherungen");
  EXPECT_EQ(BackupDatabaseCommand(), kBackupCommandCancelled);
  EXPECT_EQ(RestoreDatabaseCommand(), kBackupCommandCancelled);
  ASSERT_EQ(responder.Files().size(), 2u);
  for (const auto& request : responder.Files()) {
    EXPECT_EQ(request.info.folder, folder.Dir() + "/Sicherungen");
    EXPECT_EQ(request.info.filter, "Datenbankdateien (*.db);;Alle Dateien (*)");
  }
}

TEST_F(ManualBackupTest, RefusedTargets) {
  fs::create_symlink(DatabasePath(), Elsewhere() + "/link.db");
  struct Case {
    std::string target;
    int32_t code;
    std::string text;
  };
  const Case cases[] = {
      {DatabasePath(), kManualBackupIsDatabase,
       "Die aktuelle VUMO Datenbank darf nicht überschrieben werden.\nDatensicherung fehlgeschlagen!"},
      {folder.Dir() + "/DB/../DB//VUMO.db", kManualBackupIsDatabase, ""},
      {Elsewhere() + "/link.db", kManualBackupIsDatabase, ""},
      {"", kManualBackupNoTarget,
       "Keine Datei für die Datensicherung angegeben.\nDatensicherung fehlgeschlagen!"},
      {folder.Dir() + "/missing/folder/x.db", kManualBackupCopyFailed, "Datensicherung fehlgeschlagen!"},
      {DatabasePath() + "-journal", kManualBackupRefusedTarget, ""},
      {folder.Dir() + "/DB/VUMO.db.lock", kManualBackupRefusedTarget, ""},
      {folder.Dir() + "/DB/Sicherung.db", kManualBackupRefusedTarget, ""},
      {Elsewhere() + "/pipe.db", kManualBackupRefusedTarget,
       "\"" + Elsewhere() +
           "/pipe.db\" ist eine Pipe, keine gewöhnliche Datei, und kann nicht überschrieben "
           "werden.\nDatensicherung fehlgeschlagen!"},
      {Elsewhere(), kManualBackupRefusedTarget, ""},
      {"/dev/null", kManualBackupRefusedTarget, ""},
  };
  ASSERT_EQ(mkfifo((Elsewhere() + "/pipe.db").c_str(), 0644), 0);
  const std::string before = ReadAll(DatabasePath());
  for (const Case& c : cases) {
    responder.Clear();
    EXPECT_EQ(BackupDatabase(c.target), c.code) << c.target;
    ASSERT_EQ(responder.Boxes().size(), 1u) << c.target;
    EXPECT_EQ(responder.Boxes()[0].kind, mtError);
    if (!c.text.empty()) {
      EXPECT_EQ(responder.Boxes()[0].text, c.text);
    }
    ExpectConnectionOnTheDatabase();
  }
  EXPECT_EQ(ReadAll(DatabasePath()), before);
  EXPECT_EQ(GetConfigValue("LastBackupDate"), "1899-12-30");
}

// Restore ------------------------------------------------------------------------

TEST_F(ManualBackupTest, SameVersionIsCopiedBackDirectly) {
  const std::string backup = MakeBackup("5.8.0.0");
  const std::string backupBytes = ReadAll(backup);
  ASSERT_TRUE(SetConfigValue("BackupDir", "/im/Speicher"));  // only in the map after the restore
  EXPECT_EQ(RestoreDatabase(backup, true), kRestoreDone);
  ASSERT_EQ(responder.Boxes().size(), 1u);
  EXPECT_EQ(responder.Boxes()[0].kind, mtInformation);
  EXPECT_EQ(responder.Boxes()[0].text,
            "Sicherung erfolgreich eingelesen.\r\n\r\nBitte starten Sie VUMO neu.");
  EXPECT_EQ(Person(), "Gesichert");
  EXPECT_EQ(GetConfigValue("BackupDir"), "/im/Speicher");  // the map is left alone
  EXPECT_EQ(ReadAll(backup), backupBytes);
  ExpectConnectionOnTheDatabase();
  // The replaced database is kept; there was no backup folder, so it was made.
  EXPECT_EQ(PersonIn(KeptCopy()), "Aktuell");
}

TEST_F(ManualBackupTest, OlderBackupIsConvertedOnATemporaryCopy) {
  const std::string backup = Elsewhere() + "/alt.db";
  WriteVersion490Database(backup);
  const std::string backupBytes = ReadAll(backup);
  WriteVehicleCatalogue(folder.Dir() + "/DB", SmallVehicleCatalogue());
  responder.Answer(mrOk);

  EXPECT_EQ(RestoreDatabase(backup, false), kRestoreDone);
  ASSERT_EQ(responder.Boxes().size(), 2u);  // no closing box
  EXPECT_EQ(responder.Boxes()[0].kind, mtConfirmation);
  EXPECT_EQ(responder.Boxes()[0].buttons, mbOKCancel);
  EXPECT_EQ(
      responder.Boxes()[0].text,
      "Sie möchten eine VUMO Datenbank importieren, die mit einer anderen Version von VUMO erstellt "
      "wurde.\nAktuelle VUMO Datenbank Version: 5.8.0.0\nZu importierende Datenbank Version: 4.9.0.0\n\n"
      "Die Datenbank muss zur Verwendung mit dieser VUMO Version konvertiert werden.\nMöchten Sie diesen "
      "Vorgang durchführen?");
  EXPECT_EQ(responder.Boxes()[1].text,
            "Information:\nEs wurden 18 Updates auf der zu importierenden Datenbank durchgeführt.");
  EXPECT_EQ(Person(), "Mustermann");
  EXPECT_EQ(GetConfigValue("DBVersion"), "5.8.0.0");
  EXPECT_EQ(GetConfigValue("TABFileDir"), "/alt/ZQTAB");  // the converted backup's configuration
  EXPECT_FALSE(fs::exists(DatabasePath() + "i"));
  // Kept where the replaced database's own configuration keeps its backups.
  EXPECT_EQ(PersonIn(KeptCopy()), "Aktuell");
  EXPECT_EQ(ReadAll(backup), backupBytes);
  ExpectConnectionOnTheDatabase();
}

struct RefusedRestore {
  const char* name;
  const char* version;  // DBVersion of the backup; nullptr: see the test
  int answer;           // to the conversion question
  int32_t code;
  const char* firstText;
};

class RefusedRestoreTest : public ManualBackupTest, public ::testing::WithParamInterface<RefusedRestore> {};

TEST_P(RefusedRestoreTest, LeavesTheDatabaseAndItsConfiguration) {
  const RefusedRestore& c = GetParam();
  const std::string backup = MakeBackup(c.version);
  responder.Answer(c.answer);
  const std::string before = ReadAll(DatabasePath());
  const AnsiStringHash configuration = ConfigMap;

  EXPECT_EQ(RestoreDatabase(backup, true), c.code);
  ASSERT_FALSE(responder.Boxes().empty());
  EXPECT_EQ(responder.Boxes()[0].text.rfind(c.firstText, 0), 0u) << responder.Boxes()[0].text;
  EXPECT_EQ(ReadAll(DatabasePath()), before);
  EXPECT_EQ(ConfigMap, configuration);
  EXPECT_FALSE(fs::exists(DatabasePath() + "i"));
  ExpectConnectionOnTheDatabase();
}

INSTANTIATE_TEST_SUITE_P(
    Versions, RefusedRestoreTest,
    ::testing::Values(
        RefusedRestore{
            "NewerMinor", "5.9.0.0", mrOk, kRestoreBackupNewer,
            "Die zu importierende Datensicherung ist mit einer neueren als die momentan installierte "
            "VUMO Version erstellt worden.\nSie benötigen mindestens VUMO in Version 5.9.0.0 um"},
        // Read as a number: 5.10 is newer than 5.8.
        RefusedRestore{"TwoDigitMinor", "5.10.0.0", mrOk, kRestoreBackupNewer, "Die zu importierende"},
        RefusedRestore{"NewerRelease", "5.8.39.0", mrOk, kRestoreBackupNewer, "Die zu importierende"},
        RefusedRestore{"Declined", "5.7.0.0", mrCancel, kRestoreDeclined, "Sie möchten eine VUMO Datenbank"},
        RefusedRestore{
            "EmptyVersion", "", mrOk, kRestoreVersionEmpty,
            "Die VUMO Version, mit der die zu importierende Datenbank erstellt wurde, ist ungültig."},
        RefusedRestore{"BelowTheOldestStep", "4.8.0.0", mrOk, kRestoreFailed,
                       "Sie möchten eine VUMO Datenbank"},
        // Only four numbers as this program writes them are a version.
        RefusedRestore{"NoVersionAtAll", "Version fünf", mrOk, kRestoreVersionEmpty, "Die VUMO Version, mit"},
        RefusedRestore{"TwoNumbers", "5.8", mrOk, kRestoreVersionEmpty, "Die VUMO Version, mit"},
        RefusedRestore{"LeadingZeros", "05.08.00.00", mrOk, kRestoreVersionEmpty, "Die VUMO Version, mit"},
        RefusedRestore{"StatementAfterTheVersion", "5.8.0.0; DROP TABLE AUs", mrOk, kRestoreVersionEmpty,
                       "Die VUMO Version, mit"},
        // Above the version of this program's database: no upgrade reaches it.
        RefusedRestore{"NewerBuild", "5.8.0.1", mrOk, kRestoreBackupNewer, "Die zu importierende"},
        // The factory shape already holds what step 5.5.2 adds.
        RefusedRestore{"UpgradeFails", "5.5.2.0", mrOk, kRestoreUpgradeFailed,
                       "Sie möchten eine VUMO Datenbank"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ManualBackupTest, ConversionThatMissesTheProgramVersionTellsWhy) {
  const std::string backup = MakeBackup("4.8.0.0");
  responder.Answer(mrOk);
  EXPECT_EQ(RestoreDatabase(backup, true), kRestoreFailed);
  ASSERT_EQ(responder.Boxes().size(), 3u);
  EXPECT_EQ(
      responder.Boxes()[1].text,
      "Die zu importierende Datenbank konnte nicht auf die aktuelle Programmversion aktualisiert werden.");
  EXPECT_EQ(responder.Boxes()[2].kind, mtError);
  EXPECT_EQ(responder.Boxes()[2].text,
            "Sicherung einlesen fehlgeschlagen! Der aktuelle Datenbestand wird weiterhin verwendet.");
  EXPECT_EQ(Person(), "Aktuell");
}

TEST_F(ManualBackupTest, FilesThatAreNoBackupOfThisProgram) {
  const std::string text = Elsewhere() + "/notiz.db";
  std::ofstream(text) << "Das ist keine Datenbank, nur Text.";
  const std::string foreign = Elsewhere() + "/fremd.db";
  {
    TSQL other;
    ASSERT_TRUE(other.Open(foreign));
    ASSERT_GE(other.Exec("CREATE TABLE Kunden (Name text)"), 0);
  }
  fs::create_symlink(DatabasePath(), Elsewhere() + "/link.db");
  struct Case {
    std::string source;
    int32_t code;
    const char* text;
  };
  const Case cases[] = {
      {text, kRestoreVersionUnreadable,
       "Die VUMO Version, mit der die zu importierende Datenbank erstellt wurde, kann nicht ermittelt "
       "werden. Ein "
       "Import dieser Datenbank ist nicht möglich.\nSicherung einlesen fehlgeschlagen!"},
      {foreign, kRestoreVersionUnreadable, nullptr},
      {DatabasePath(), kRestoreIsDatabase,
       "Sie können die VUMO Datenbank nicht auf sich selbst zurückschreiben. Sicherung einlesen "
       "fehlgeschlagen!"},
      {Elsewhere() + "/link.db", kRestoreIsDatabase, nullptr},
      {folder.Dir() + "/DB/./VUMO.db", kRestoreIsDatabase, nullptr},
      {"", kRestoreNoSource, "Keine Datei zum Zurücklesen angegeben.\nSicherung einlesen fehlgeschlagen!"},
      {Elsewhere() + "/fehlt.db", kRestoreSourceMissing,
       "Die gewählte Sicherungsdatei existiert nicht oder ist nicht lesbar.\nSicherung einlesen "
       "fehlgeschlagen!"},
  };
  const std::string before = ReadAll(DatabasePath());
  const std::string textBytes = ReadAll(text), foreignBytes = ReadAll(foreign);
  for (const Case& c : cases) {
    responder.Clear();
    EXPECT_EQ(RestoreDatabase(c.source, true), c.code) << c.source;
    ASSERT_EQ(responder.Boxes().size(), 1u) << c.source;
    EXPECT_EQ(responder.Boxes()[0].kind, mtError);
    if (c.text) {
      EXPECT_EQ(responder.Boxes()[0].text, c.text);
    }
    ExpectConnectionOnTheDatabase();
  }
  EXPECT_EQ(ReadAll(DatabasePath()), before);
  // Read only: the chosen files are as they were, and no file appeared beside them.
  EXPECT_EQ(ReadAll(text), textBytes);
  EXPECT_EQ(ReadAll(foreign), foreignBytes);
  EXPECT_FALSE(fs::exists(Elsewhere() + "/fehlt.db"));
}

// A backup that would spoil the database is refused before anything is
// replaced, each for its reason: the live database stays byte for byte, the
// chosen file and what lies beside it too, and no copy of either is left.
TEST_F(ManualBackupTest, BackupsThatWouldSpoilTheDatabaseAreRefused) {
  struct Case {
    const char* name;
    std::function<std::string()> make;
    int32_t code;
    std::string text;
  };
  // A backup of this version changed by sql.
  const auto changed = [this](const std::string& sql) {
    return [this, sql] {
      const std::string path = MakeBackup("5.8.0.0");
      ExecRaw(path, sql);
      return path;
    };
  };
  // A copy taken while sql was in the write-ahead log only, the log beside it.
  const auto inTheLog = [this](const std::string& sql) { return [this, sql] { return CopyWithLog(sql); }; };
  const std::string foreign = "Die Sicherung enthält Teile, die nicht zu VUMO gehören: ";
  const std::string recursive =
      "WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n) SELECT '5.8.0.0' AS DBVersion FROM n";
  const Case cases[] = {
      {"a damaged page",
       [this] {
         const std::string path = MakeBackup("5.8.0.0");
         DamageDatabaseFile(path);
         return path;
       },
       kRestoreBackupDamaged, "Die gewählte Sicherungsdatei ist beschädigt."},
      {"only the configuration with the right version",
       [this] {
         const std::string path = Elsewhere() + "/nur-konfiguration.db";
         ExecRaw(path,
                 "CREATE TABLE VUMOConfiguration (DBVersion char(10)); "
                 "INSERT INTO VUMOConfiguration VALUES ('5.8.0.0')");
         return path;
       },
       kRestoreBackupIncomplete,
       "Die gewählte Sicherungsdatei ist keine vollständige VUMO Datenbank, es fehlen: "},
      {"a table without one of its columns", changed("ALTER TABLE AUs DROP COLUMN Guideline"),
       kRestoreBackupIncomplete,
       "Die gewählte Sicherungsdatei ist keine vollständige VUMO Datenbank, es fehlen: AUs.Guideline."},
      {"a trigger", changed("CREATE TRIGGER wipe AFTER INSERT ON Persons BEGIN DELETE FROM AUs; END"),
       kRestoreForeignParts, foreign + "der Trigger \"wipe\"."},
      {"a trigger only in the write-ahead log",
       inTheLog("CREATE TRIGGER wipe AFTER INSERT ON AUs BEGIN DELETE FROM Persons; END"),
       kRestoreForeignParts, foreign + "der Trigger \"wipe\"."},
      {"a trigger in an older backup, found before its conversion",
       [this] {
         const std::string path = Elsewhere() + "/alt-mit-trigger.db";
         WriteVersion490Database(path);
         ExecRaw(path, "CREATE TRIGGER wipe AFTER UPDATE ON VUMOConfiguration BEGIN DELETE FROM AUs; END");
         return path;
       },
       kRestoreForeignParts, foreign + "der Trigger \"wipe\"."},
      {"an added table", changed("CREATE TABLE Fremd (x)"), kRestoreForeignParts,
       foreign + "die Tabelle \"Fremd\"."},
      {"an added view", changed("CREATE VIEW Fremdsicht AS SELECT * FROM AUs"), kRestoreForeignParts,
       foreign + "die Sicht \"Fremdsicht\"."},
      {"a view for a table", changed("DROP TABLE Persons; CREATE VIEW Persons AS SELECT 1 AS ID"),
       kRestoreNotATable, "In der Sicherung ist \"Persons\" keine Tabelle, sondern eine Sicht."},
      {"a configuration that is a recursive view",
       changed("DROP TABLE VUMOConfiguration; CREATE VIEW VUMOConfiguration AS " + recursive),
       kRestoreNotATable, "In der Sicherung ist \"VUMOConfiguration\" keine Tabelle, sondern eine Sicht."},
      {"a view of ours with another query",
       changed("DROP VIEW viewVehicleVin; CREATE VIEW viewVehicleVin AS " + recursive), kRestoreTableDiffers,
       "In der Sicherung ist die Sicht \"viewVehicleVin\" anders angelegt als in VUMO (andere Abfrage)."},
      {"a table that refuses every row",
       changed("UPDATE sqlite_master SET sql = substr(sql, 1, length(sql) - 2) || ', CHECK (0))' "
               "WHERE name = 'AUs'"),
       kRestoreTableDiffers,
       "In der Sicherung ist die Tabelle \"AUs\" anders angelegt als in VUMO (andere Spalten oder "
       "Bedingungen)."},
      {"an added column", changed("ALTER TABLE Persons ADD COLUMN Fremd text"), kRestoreTableDiffers,
       "In der Sicherung ist die Tabelle \"Persons\" anders angelegt"},
      {"an index of a foreign name", changed("CREATE INDEX AUs_extra ON AUs (AUDate)"), kRestoreForeignIndex,
       "Die Sicherung enthält den Index \"AUs_extra\", der nicht zu VUMO gehört."},
      {"two configuration rows", changed("INSERT INTO VUMOConfiguration SELECT * FROM VUMOConfiguration"),
       kRestoreConfigurationRows,
       "Die Konfiguration der Sicherung hat 2 Zeilen, eine VUMO Datenbank hat genau eine."},
      {"no place for the copy of the database",
       [this] {
         std::ofstream(folder.Dir() + "/Backups") << "eine Datei, kein Ordner";
         return MakeBackup("5.8.0.0");
       },
       kRestoreNoSafetyCopy,
       "Die aktuelle VUMO Datenbank konnte vor dem Einlesen der Sicherung nicht gesichert"},
  };
  const std::string before = ReadAll(DatabasePath());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    responder.Clear();
    const std::string backup = c.make();
    const std::string backupBytes = ReadAll(backup), logBytes = ReadAll(backup + "-wal");
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(RestoreDatabase(backup, true), c.code);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    ASSERT_EQ(responder.Boxes().size(), 1u);
    EXPECT_EQ(responder.Boxes()[0].kind, mtError);
    EXPECT_EQ(responder.Boxes()[0].text.rfind(c.text, 0), 0u) << responder.Boxes()[0].text;
    EXPECT_TRUE(ReadAll(DatabasePath()) == before) << "the database changed";
    EXPECT_TRUE(ReadAll(backup) == backupBytes) << "the backup changed";
    EXPECT_TRUE(ReadAll(backup + "-wal") == logBytes) << "the backup's log changed";
    EXPECT_TRUE(FilesNamed("VUMO_VorWiederherstellung_").empty());
    EXPECT_TRUE(FilesNamed("VUMO.dbi").empty());
    EXPECT_TRUE(FilesNamed(".vumo-").empty());
    EXPECT_EQ(Person(), "Aktuell");
    ExpectConnectionOnTheDatabase();
    fs::remove(folder.Dir() + "/Backups");
  }
}

// Long work run on a thread of its own, as the window runs it, and
// cancelled as soon as it says it does cancelAt (never when empty); the
// texts it said are kept.
struct TCancellingRunner {
  static inline std::string cancelAt;
  static inline bool cancelFirst = false;  // cancelled before it begins
  static inline std::vector<std::string> said;
  static void Run(TLongWork& work, const std::function<void()>& run) {
    if (cancelFirst) work.Cancel();
    std::atomic<bool> ended{false};
    std::thread worker([&] {
      run();
      ended = true;
    });
    std::string last;
    while (!ended) {
      const std::string text = work.Text();
      if (text != last) said.push_back(last = text);
      if (!cancelAt.empty() && text == cancelAt && !work.Cancelled()) work.Cancel();
      std::this_thread::yield();
    }
    worker.join();
  }
};

// No fixed time refuses a backup however long its checks take; the user's
// cancel, during the copy or in the middle of the check, leaves the
// database and the backup as they were and is told; the same restore
// without a cancel installs the backup.
TEST_F(ManualBackupTest, ACancelledRestoreChangesNothing) {
  const std::string backup = MakeBackup("5.8.0.0");
  ExecRaw(backup,
          "WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM n WHERE i < 200000) "
          "INSERT INTO Persons (ID, Lastname) SELECT i, hex(randomblob(16)) FROM n");
  const std::string before = ReadAll(DatabasePath()), backupBytes = ReadAll(backup);
  const TLongWorkRunner previous = SetLongWorkRunner(&TCancellingRunner::Run);
  for (const char* phase : {"Sicherung wird gelesen …", "Sicherung wird geprüft …"}) {
    SCOPED_TRACE(phase);
    responder.Clear();
    TCancellingRunner::cancelAt = phase;
    EXPECT_EQ(RestoreDatabase(backup, true), kRestoreCancelled);
    ASSERT_EQ(responder.Boxes().size(), 1u);
    EXPECT_EQ(responder.Boxes()[0].kind, mtInformation);
    EXPECT_EQ(responder.Boxes()[0].text, "Der Vorgang wurde abgebrochen.");
    EXPECT_TRUE(ReadAll(DatabasePath()) == before) << "the database changed";
    EXPECT_TRUE(ReadAll(backup) == backupBytes) << "the backup changed";
    EXPECT_TRUE(FilesNamed("VUMO_VorWiederherstellung_").empty());
    EXPECT_TRUE(FilesNamed("VUMO.dbi").empty());
    EXPECT_TRUE(FilesNamed(".vumo-").empty());
    ExpectConnectionOnTheDatabase();
  }
  responder.Clear();
  TCancellingRunner::cancelAt.clear();
  TCancellingRunner::said.clear();
  const std::string expected = DumpOf(backup);
  EXPECT_EQ(RestoreDatabase(backup, false), kRestoreDone);
  SetLongWorkRunner(previous);
  EXPECT_TRUE(responder.Boxes().empty());
  EXPECT_EQ(DumpOf(DatabasePath()), expected);
  EXPECT_TRUE(ReadAll(backup) == backupBytes);
  const std::vector<std::string> said = TCancellingRunner::said;
  for (const char* text :
       {"Sicherung wird gelesen …", "Sicherung wird geprüft …", "Aktuelle Datenbank wird gesichert …"})
    EXPECT_NE(std::find(said.begin(), said.end(), text), said.end()) << text;
  ExpectConnectionOnTheDatabase();
}

// A manual backup the user cancels leaves the file at the target as it was
// and is told; the database stays open and its last backup date unchanged.
TEST_F(ManualBackupTest, ACancelledBackupLeavesTheTargetAsItWas) {
  const std::string target = Elsewhere() + "/meine-sicherung.db";
  std::ofstream(target) << "alt";
  const TLongWorkRunner previous = SetLongWorkRunner(&TCancellingRunner::Run);
  TCancellingRunner::cancelFirst = true;
  const int32_t result = BackupDatabase(target);
  TCancellingRunner::cancelFirst = false;
  SetLongWorkRunner(previous);
  EXPECT_EQ(result, kManualBackupCancelled);
  ASSERT_EQ(responder.Boxes().size(), 1u);
  EXPECT_EQ(responder.Boxes()[0].kind, mtInformation);
  EXPECT_EQ(responder.Boxes()[0].text, "Der Vorgang wurde abgebrochen.");
  EXPECT_EQ(ReadAll(target), "alt");
  EXPECT_EQ(GetConfigValue("LastBackupDate"), "1899-12-30");
  ExpectConnectionOnTheDatabase();
}

// The header is read before a byte is copied: a file larger than the pages
// its header counts is refused and nothing is written beside the
// database.
TEST_F(ManualBackupTest, TheHeaderSaysHowMuchOfTheFileIsRead) {
  struct Case {
    const char* name;
    std::function<void(const std::string& path)> spoil;
    int32_t code;
  };
  const Case cases[] = {
      {"a sound database followed by 4 GB of nothing",
       [](const std::string& path) {
         fs::resize_file(path, fs::file_size(path) + (std::uintmax_t(4) << 30));
       },
       kRestoreSizeDisagrees},
      // What lies beside the file switches no check off, even when empty.
      {"the same with an empty journal beside it",
       [](const std::string& path) {
         fs::resize_file(path, fs::file_size(path) + (std::uintmax_t(4) << 30));
         std::ofstream(path + "-journal");
       },
       kRestoreSizeDisagrees},
      {"the same with an empty log beside it",
       [](const std::string& path) {
         fs::resize_file(path, fs::file_size(path) + (std::uintmax_t(4) << 30));
         std::ofstream(path + "-wal");
       },
       kRestoreSizeDisagrees},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    responder.Clear();
    const std::string backup = MakeBackup("5.8.0.0");
    c.spoil(backup);
    std::vector<std::string> dbBefore;
    for (const auto& entry : fs::directory_iterator(folder.Dir() + "/DB")) dbBefore.push_back(entry.path());
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(RestoreDatabase(backup, false), c.code);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    ASSERT_EQ(responder.Boxes().size(), 1u);
    EXPECT_EQ(responder.Boxes()[0].kind, mtError);
    EXPECT_EQ(
        responder.Boxes()[0].text.rfind("Die gewählte Sicherungsdatei ist größer, als ihr Inhalt angibt", 0),
        0u)
        << responder.Boxes()[0].text;
    std::vector<std::string> dbAfter;
    for (const auto& entry : fs::directory_iterator(folder.Dir() + "/DB")) dbAfter.push_back(entry.path());
    std::sort(dbBefore.begin(), dbBefore.end());
    std::sort(dbAfter.begin(), dbAfter.end());
    EXPECT_EQ(dbAfter, dbBefore) << "something was written beside the database";
    EXPECT_EQ(Person(), "Aktuell");
    ExpectConnectionOnTheDatabase();
    fs::remove(backup);
    fs::remove(backup + "-journal");
    fs::remove(backup + "-wal");
  }
}

// A header whose page count is not valid (its change counter is not its
// version-valid-for number, as an older engine left it) says nothing of the
// file's size: the file is judged where it lies, before a byte is copied
// beside the database, and only what lies past the last page a table, an
// index or the freelist uses is refused. A sound backup of that kind is
// restored with its free pages; padding behind its pages is refused at
// once, whatever lies beside the file, and so is a file whose pages cannot
// be walked.
TEST_F(ManualBackupTest, ARestoreJudgesAnInvalidPageCountByThePagesInUse) {
  // Some 1500 free pages at the end of the file, two trunks of the freelist.
  const auto freePagesAtTheEnd = [](const std::string& path) {
    ExecRaw(path,
            "CREATE TABLE Ballast (Value); WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
            "WHERE i < 1500) INSERT INTO Ballast SELECT zeroblob(3500) FROM n; DROP TABLE Ballast");
    TSQL file;
    std::string free;
    ASSERT_TRUE(file.OpenReadOnly(path));
    ASSERT_EQ(file.Exec("PRAGMA freelist_count"), 1);
    file.GetValue(0, 0, free);
    ASSERT_GT(std::stoi(free), 1100);
  };
  const auto padded = [](const std::string& path) {
    fs::resize_file(path, fs::file_size(path) + (std::uintmax_t(1) << 30));
  };
  struct Case {
    const char* name;
    std::function<void(const std::string& path)> make;
    int32_t code;
    const char* box;  // how the error box begins
  };
  const Case cases[] = {
      {"a sound backup", InvalidatePageCount, kRestoreDone, ""},
      {"a sound backup with free pages at its end",
       [&](const std::string& path) {
         freePagesAtTheEnd(path);
         InvalidatePageCount(path);
       },
       kRestoreDone, ""},
      {"a sound backup padded to 1 GB",
       [&](const std::string& path) {
         InvalidatePageCount(path);
         padded(path);
       },
       kRestoreSizeDisagrees, "Die gewählte Sicherungsdatei ist größer, als ihr Inhalt angibt"},
      {"free pages padded to 1 GB",
       [&](const std::string& path) {
         freePagesAtTheEnd(path);
         InvalidatePageCount(path);
         padded(path);
       },
       kRestoreSizeDisagrees, "Die gewählte Sicherungsdatei ist größer, als ihr Inhalt angibt"},
      {"padded, with an empty journal beside it",
       [&](const std::string& path) {
         InvalidatePageCount(path);
         padded(path);
         std::ofstream(path + "-journal");
       },
       kRestoreSizeDisagrees, "Die gewählte Sicherungsdatei ist größer, als ihr Inhalt angibt"},
      {"a freelist that goes round in circles",
       [&](const std::string& path) {
         freePagesAtTheEnd(path);
         std::ifstream in(path, std::ios::binary);
         char trunk[4];
         in.seekg(32);
         in.read(trunk, 4);
         const std::uint32_t page = (std::uint32_t(static_cast<unsigned char>(trunk[0])) << 24) |
                                    (std::uint32_t(static_cast<unsigned char>(trunk[1])) << 16) |
                                    (std::uint32_t(static_cast<unsigned char>(trunk[2])) << 8) |
                                    std::uint32_t(static_cast<unsigned char>(trunk[3]));
         ASSERT_GT(page, 0u);
         // The first trunk names itself as the next.
         Patch(path, std::size_t(page - 1) * 4096, std::string(trunk, 4));
         InvalidatePageCount(path);
       },
       kRestoreBackupDamaged, "Die gewählte Sicherungsdatei ist beschädigt"},
  };
  ASSERT_EQ(QueryText("PRAGMA page_size"), "4096");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    responder.Clear();
    const std::string backup = MakeBackup("5.8.0.0");
    c.make(backup);
    TSQL::THeaderSize header;
    ASSERT_TRUE(TSQL::ReadHeaderSize(backup, header));
    ASSERT_FALSE(header.countValid);
    std::string freePages;
    {
      TSQL file;
      ASSERT_TRUE(file.OpenReadOnly(backup));
      if (file.Exec("PRAGMA freelist_count") == 1) file.GetValue(0, 0, freePages);
    }
    int copySteps = 0;
    TSQL::CopyStep = [&copySteps] { ++copySteps; };
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(RestoreDatabase(backup, false), c.code);
    const auto took = std::chrono::steady_clock::now() - started;
    TSQL::CopyStep = nullptr;
    if (c.code == kRestoreDone) {
      EXPECT_TRUE(responder.Boxes().empty());
      EXPECT_EQ(PersonIn(DatabasePath()), "Gesichert");
      TSQL restored;
      ASSERT_TRUE(restored.OpenReadOnly(DatabasePath()));
      std::string kept;
      if (restored.Exec("PRAGMA freelist_count") == 1) restored.GetValue(0, 0, kept);
      EXPECT_EQ(kept, freePages);
      fs::remove(KeptCopy());
    } else {
      EXPECT_LT(took, std::chrono::seconds(2));
      EXPECT_EQ(copySteps, 0) << "something was copied beside the database";
      ASSERT_EQ(responder.Boxes().size(), 1u);
      EXPECT_EQ(responder.Boxes()[0].kind, mtError);
      EXPECT_EQ(responder.Boxes()[0].text.rfind(c.box, 0), 0u) << responder.Boxes()[0].text;
      EXPECT_TRUE(FilesNamed(".vumo-").empty());
      EXPECT_EQ(Person(), "Aktuell");
    }
    ExpectConnectionOnTheDatabase();
    for (const char* beside : {"", "-journal", "-wal"}) fs::remove(backup + beside);
    // The next case restores over the current database again.
    ASSERT_TRUE(TDBToolkit().Exec("UPDATE Persons SET Lastname = 'Aktuell' WHERE ID = 1"));
  }
}

// A chosen file, or what lies beside it, that grows while it is copied is
// refused once it passes its size at the check, whatever lies beside it and
// whatever its header says: nothing is installed, nothing is left beside
// the database.
TEST_F(ManualBackupTest, ARestoreRefusesAFileThatGrowsWhileItIsCopied) {
  struct Case {
    const char* name;
    std::function<std::string()> make;  // the chosen file
    const char* grows;                  // what grows: "" the file, or what lies beside it
  };
  const Case cases[] = {
      {"nothing beside it", [this] { return MakeBackup("5.8.0.0"); }, ""},
      {"a page count the header does not keep up",
       [&] {
         const std::string path = MakeBackup("5.8.0.0");
         InvalidatePageCount(path);
         return path;
       },
       ""},
      {"an empty journal beside it",
       [this] {
         const std::string path = MakeBackup("5.8.0.0");
         std::ofstream(path + "-journal");
         return path;
       },
       ""},
      {"a log beside it", [this] { return CopyWithLog("UPDATE Persons SET Lastname = 'Im Protokoll'"); }, ""},
      {"its log", [this] { return CopyWithLog("UPDATE Persons SET Lastname = 'Im Protokoll'"); }, "-wal"},
  };
  const std::string before = ReadAll(DatabasePath());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    responder.Clear();
    checkedDump.clear();
    const std::string backup = c.make();
    const std::string growing = backup + c.grows;
    // Whole pages of nothing, 64 MB of them, as the engine would count them.
    bool grown = false;
    TSQL::CopyStep = [&] {
      if (!std::exchange(grown, true)) fs::resize_file(growing, fs::file_size(growing) + (64u << 20));
    };
    const auto started = std::chrono::steady_clock::now();
    const int32_t result = RestoreDatabase(backup, true);
    TSQL::CopyStep = nullptr;
    EXPECT_TRUE(grown);
    EXPECT_EQ(result, kRestoreSizeDisagrees);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(5));
    ASSERT_EQ(responder.Boxes().size(), 1u);
    EXPECT_EQ(responder.Boxes()[0].kind, mtError);
    EXPECT_EQ(responder.Boxes()[0].text.rfind(
                  "Die gewählte Sicherungsdatei ist während des Einlesens größer geworden als bei ihrer "
                  "Prüfung",
                  0),
              0u)
        << responder.Boxes()[0].text;
    EXPECT_TRUE(ReadAll(DatabasePath()) == before) << "the database changed";
    EXPECT_TRUE(FilesNamed("VUMO_VorWiederherstellung_").empty());
    EXPECT_TRUE(FilesNamed("VUMO.dbi").empty());
    EXPECT_TRUE(FilesNamed(".vumo-").empty());
    EXPECT_EQ(Person(), "Aktuell");
    ExpectConnectionOnTheDatabase();
    for (const char* beside : {"", "-journal", "-wal"}) fs::remove(backup + beside);
  }
}

// A backup larger than the free space of the database's folder is refused
// before a byte is copied (the folder on a small tmpfs).
TEST_F(ManualBackupTest, ABackupLargerThanTheFreeSpaceIsRefused) {
  const std::string dbFolder = folder.Dir() + "/DB";
  const std::string kept = Elsewhere() + "/db-kept";
  DBConnection->Close();
  fs::create_directory(kept);
  for (const auto& entry : fs::directory_iterator(dbFolder))
    fs::copy(entry.path(), kept / entry.path().filename());
  if (mount("tmpfs", dbFolder.c_str(), "tmpfs", 0, "size=4m") != 0) {
    ASSERT_TRUE(DBConnection->Open(DatabasePath()));
    GTEST_SKIP() << "no tmpfs can be mounted here: " << std::strerror(errno);
  }
  struct TUnmount {
    std::string at;
    ~TUnmount() {
      if (DBConnection) DBConnection->Close();
      umount2(at.c_str(), MNT_DETACH);
    }
  } unmount{dbFolder};
  for (const auto& entry : fs::directory_iterator(kept))
    fs::copy(entry.path(), fs::path(dbFolder) / entry.path().filename());
  ASSERT_TRUE(DBConnection->Open(DatabasePath()));
  const std::string backup = MakeBackup("5.8.0.0");
  ExecRaw(backup,
          "WITH RECURSIVE n(i) AS (SELECT 2 UNION ALL SELECT i + 1 FROM n WHERE i < 150000) "
          "INSERT INTO Persons (ID, Lastname) SELECT i, hex(randomblob(16)) FROM n");
  ASSERT_GT(fs::file_size(backup), FreeSpace(dbFolder));
  const std::string before = ReadAll(DatabasePath());
  EXPECT_EQ(RestoreDatabase(backup, true), kRestoreNoSpace);
  ASSERT_EQ(responder.Boxes().size(), 1u);
  EXPECT_EQ(responder.Boxes()[0].text.rfind("Im Ordner der Datenbank", 0), 0u) << responder.Boxes()[0].text;
  EXPECT_TRUE(ReadAll(DatabasePath()) == before);
  EXPECT_TRUE(FilesNamed("VUMO.dbi").empty());
  ExpectConnectionOnTheDatabase();
}

// What is installed is the checked copy: the backup with what its log
// holds, in rollback-journal mode.
TEST_F(ManualBackupTest, ABackupIsInstalledExactlyAsChecked) {
  struct Case {
    const char* name;
    std::function<std::string()> make;
    std::string person;
  };
  const Case cases[] = {
      {"with changes in the write-ahead log beside it",
       [this] { return CopyWithLog("UPDATE Persons SET Lastname = 'Im Protokoll'"); }, "Im Protokoll"},
      {"as it is", [this] { return MakeBackup("5.8.0.0"); }, "Gesichert"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    responder.Clear();
    const std::string backup = c.make();
    const std::string backupBytes = ReadAll(backup), logBytes = ReadAll(backup + "-wal");
    const std::string expected = checkedDump.empty() ? DumpOf(backup) : checkedDump;
    EXPECT_EQ(RestoreDatabase(backup, false), kRestoreDone);
    EXPECT_TRUE(responder.Boxes().empty());
    EXPECT_EQ(Person(), c.person);
    folder.CloseConnection();
    EXPECT_EQ(DumpOf(DatabasePath()), expected);
    const std::string header = ReadAll(DatabasePath()).substr(18, 2);
    EXPECT_EQ(header, std::string("\x01\x01")) << "the database is in rollback-journal mode";
    for (const char* beside : {"-wal", "-shm", "-journal"}) EXPECT_FALSE(fs::exists(DatabasePath() + beside));
    EXPECT_TRUE(ReadAll(backup) == backupBytes) << "the backup changed";
    EXPECT_TRUE(ReadAll(backup + "-wal") == logBytes) << "the backup's log changed";
    EXPECT_TRUE(FilesNamed(".vumo-").empty());
    folder.OpenConnection();
    checkedDump.clear();
  }
}

// What the lists, a search and the stock book show of the database: the AU
// and GAP/GSP lists' totals, the AU list searched by the plate "KP 5", the
// vehicles of the VIN "WKP5VIN0000000005" as the GAP/GSP entry looks for
// them, the stock of glue seals and of GAP/GSP seals.
std::string Figures() {
  std::string figures;
  TAUList au;
  std::vector<TAURow> auRows;
  figures += "AUs " + std::string(au.Load(TDBToolkit(), {}, 0, auRows) ? std::to_string(au.Total()) : "-");
  TGAPList gap;
  std::vector<TGAPRow> gapRows;
  figures +=
      ", GAP " + std::string(gap.Load(TDBToolkit(), {}, 0, gapRows) ? std::to_string(gap.Total()) : "-");
  TAUList searched;
  searched.Search("KP 5", 1 << 5);
  figures +=
      ", KP 5 " +
      std::string(searched.Load(TDBToolkit(), {}, 1 << 5, auRows) ? std::to_string(searched.Total()) : "-");
  std::vector<TVehicle> vehicles;
  figures += ", VIN " + std::string(TAUToolkit().FindVehiclesByVINPattern(&vehicles, "", "WKP5VIN0000000005",
                                                                          "", "", "", -1, "", -1, "")
                                        ? std::to_string(vehicles.size())
                                        : "-");
  int64_t stock = 0;
  figures += ", glue " +
             std::string(TBIToolkit().GetCurrentInventory(TGlueBadge(), stock) ? std::to_string(stock) : "-");
  figures += ", GAP seals " +
             std::string(TBIToolkit().GetCurrentInventory(TGAPBadge(), stock) ? std::to_string(stock) : "-");
  return figures;
}

// As the records give them: 30 AUs, the last of the vehicle "KP 5", three
// inspections, a receipt of 40 glue seals and no GAP/GSP seal.
constexpr const char* kRecordFigures = "AUs 30, GAP 3, KP 5 1, VIN 1, glue 40, GAP seals 0";

// A backup of this version with the records of kRecordFigures and what the
// program derives from them, made by the program; spoil then changes the
// file with the engine itself, its schema writable.
std::string BackupWithDerivedData(const std::string& path, const std::function<std::string()>& spoil) {
  const auto exec = [&path](const std::string& sql) {
    TSQL backup;
    EXPECT_TRUE(backup.Open(path));
    EXPECT_GE(backup.Exec(sql), 0) << sql << ": " << backup.LastErrorMessage();
  };
  exec(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 29) "
      "INSERT INTO Vehicle (ID, LicensePlate, KBA2, KBA3, VehicleGroupID) SELECT i, 'HH-N ' || i, '0603', "
      "'123', 2 FROM n; "
      "INSERT INTO VINs (id_vehicle, vin, type) SELECT ID, 'WHHN' || ID || 'VIN', 1 FROM Vehicle; "
      "INSERT INTO AUs (VehicleID, InspectorID, AUDate, Deleted, IncompleteMask) SELECT ID, 1, "
      "'2019-01-' || substr('0' || ID, -2), 0, 0 FROM Vehicle; "
      "INSERT INTO GAP (VehicleID, InspectorID, GAPDate, Deleted) SELECT ID, 1, '2019-02-01', 0 FROM Vehicle "
      "WHERE ID <= 3; "
      "INSERT INTO BadgesInventory (BadgeTypeID, Count, BadgeDate, BadgeReasonID, Deleted) VALUES (3, 40, "
      "'2019-01-05', 11, 0)");
  {
    TSQL backup;
    EXPECT_TRUE(backup.Open(path));
    EXPECT_TRUE(CreateLookupIndexes(backup, MissingLookupIndexes(backup)));
    EXPECT_TRUE(LayInLookupStatistics(backup));
  }
  // The vehicle "KP 5", its VIN and its AU, with every table kept in step.
  exec(
      "INSERT INTO Vehicle (ID, LicensePlate, KBA2, KBA3, VehicleGroupID) VALUES (30, 'KP 5', '0603', '123', "
      "2); INSERT INTO VINs (id_vehicle, vin, type) VALUES (30, 'WKP5VIN0000000005', 1); "
      "INSERT INTO AUs (VehicleID, InspectorID, AUDate, Deleted, IncompleteMask) VALUES (30, 1, "
      "'2019-01-30', "
      "0, 0)");
  ExecRaw(path, spoil());
  return path;
}

// The triggers' statements of the tables kept in step, as the file holds them.
std::vector<std::string> TriggersOf(const std::string& path, const std::string& table) {
  TSQL file;
  std::vector<std::string> made;
  EXPECT_TRUE(file.OpenReadOnly(path));
  const int32_t rows =
      file.ExecBound("SELECT sql FROM sqlite_master WHERE type = 'trigger' AND name LIKE ?", {table + "%"});
  for (int32_t row = 0; row < rows; ++row) {
    std::string sql;
    file.GetValue(0, row, sql);
    made.push_back(sql);
  }
  return made;
}

// Whatever a backup holds under the names of what the program derives from
// the records, a restore drops it from its copy before anything else: the
// backup's records are installed as they are and nothing under those names,
// the lists, searches and stock figures read the records until the start's
// job has made it anew from them, and after that they agree as well.
TEST_F(ManualBackupTest, RestoreBringsNoDerivedDataWhateverTheBackupKeeps) {
  const std::string searchTriggers =
      "DROP TRIGGER vumo_idx_search_Vehicle_inserted; "
      "DROP TRIGGER vumo_idx_search_VINs_inserted";
  struct Case {
    const char* name;
    // The SQL that spoils the backup; given its path.
    std::function<std::string(const std::string& path)> spoil;
  };
  const Case cases[] = {
      {"counts poisoned",
       [](const std::string&) {
         return "UPDATE vumo_idx_count_AUs SET Records = Records + 5000; "
                "UPDATE vumo_idx_count_AUs_Status SET Records = Records + 5000; "
                "UPDATE vumo_idx_count_GAP SET Records = Records + 5000; "
                "UPDATE vumo_idx_count_GAP_Status SET Records = Records + 5000";
       }},
      {"sums poisoned",
       [](const std::string&) {
         return "DELETE FROM vumo_idx_sum_BadgesInventory; INSERT INTO vumo_idx_sum_BadgesInventory (Kind, "
                "Stock, Odd, Records) VALUES (3, 777, 0, 1), (5, 777, 0, 1)";
       }},
      {"search tables missing a vehicle and its VIN",
       [&](const std::string& path) {
         // The vehicle "KP 5" is entered again with the search tables'
         // triggers gone, and they are put back as they were.
         std::string sql =
             "DELETE FROM AUs WHERE VehicleID = 30; DELETE FROM VINs WHERE id_vehicle = 30; "
             "DELETE FROM Vehicle WHERE ID = 30; " +
             searchTriggers +
             "; INSERT INTO Vehicle (ID, LicensePlate, KBA2, KBA3, VehicleGroupID) VALUES (30, 'KP "
             "5', '0603', '123', 2); INSERT INTO VINs (id_vehicle, vin, type) VALUES (30, "
             "'WKP5VIN0000000005', 1); INSERT INTO AUs (VehicleID, InspectorID, AUDate, Deleted, "
             "IncompleteMask) VALUES (30, 1, '2019-01-30', 0, 0)";
         for (const char* table : {"vumo_idx_search_Vehicle_inserted", "vumo_idx_search_VINs_inserted"})
           for (const std::string& trigger : TriggersOf(path, table)) sql += "; " + trigger;
         return sql;
       }},
      {"a search table's engine table of another shape",
       [](const std::string&) {
         return "DROP TABLE vumo_idx_search_Vehicle; CREATE TABLE vumo_idx_search_Vehicle_data (Fremd text)";
       }},
      {"a search table whose settings name version 99",
       [](const std::string&) {
         return "UPDATE vumo_idx_search_Vehicle_config SET v = 99 WHERE k = 'version'";
       }},
      {"a virtual table of a module no program has",
       [](const std::string&) {
         return "INSERT INTO sqlite_master (type, name, tbl_name, rootpage, sql) VALUES ('table', "
                "'vumo_idx_search_Fremd', 'vumo_idx_search_Fremd', 0, 'CREATE VIRTUAL TABLE "
                "vumo_idx_search_Fremd USING fremdmodul(Kennzeichen)')";
       }},
      {"a kept table's trigger of another text inside a string",
       [](const std::string& path) {
         std::string sql = "DROP TRIGGER vumo_idx_sum_BadgesInventory_inserted; ";
         for (std::string trigger : TriggersOf(path, "vumo_idx_sum_BadgesInventory_inserted")) {
           const size_t at = trigger.find("'integer'");
           EXPECT_NE(at, std::string::npos);
           sql += trigger.replace(at, 9, "'inte ger'") + "; ";
         }
         // Booked through that trigger: counted as no plain count.
         return sql +
                "INSERT INTO BadgesInventory (BadgeTypeID, Count, BadgeDate, BadgeReasonID, Deleted) VALUES "
                "(5, "
                "0, '2019-01-06', 11, 0)";
       }},
      {"a kept table and a search table's trigger made otherwise",
       [](const std::string&) {
         return "DROP TABLE vumo_idx_count_AUs; CREATE TABLE vumo_idx_count_AUs (AUDate date, Records "
                "integer); INSERT INTO vumo_idx_count_AUs VALUES ('2019-01-01', 5000); "
                "DROP TRIGGER vumo_idx_search_Vehicle_inserted; CREATE TRIGGER "
                "vumo_idx_search_Vehicle_inserted "
                "AFTER INSERT ON Vehicle BEGIN DELETE FROM AUs; END; CREATE TRIGGER vumo_idx_wipe AFTER "
                "UPDATE "
                "ON Persons BEGIN DELETE FROM AUs; END; CREATE VIEW vumo_idx_Sicht AS SELECT * FROM AUs; "
                "CREATE TRIGGER Fremd AFTER INSERT ON vumo_idx_count_GAP BEGIN DELETE FROM AUs; END";
       }},
      {"lookup indexes made otherwise",
       [](const std::string&) {
         return "DROP INDEX vumo_idx_AUs_AUDate; CREATE INDEX vumo_idx_AUs_AUDate ON AUs (AUDate) WHERE "
                "Deleted = 0; CREATE UNIQUE INDEX vumo_idx_Persons_Lastname ON Persons (Lastname)";
       }},
      {"the planner's statistics of another shape",
       [](const std::string&) {
         return "DELETE FROM sqlite_stat1; INSERT INTO sqlite_stat1 VALUES ('AUs', 'vumo_idx_AUs_AUDate', '1 "
                "1')";
       }},
  };
  const std::string plain = Elsewhere() + "/ohne.db";
  fs::copy_file(MakeBackup("5.8.0.0"), plain);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    responder.Clear();
    const std::string backup = Elsewhere() + "/abgeleitet.db";
    fs::copy_file(plain, backup, fs::copy_options::overwrite_existing);
    BackupWithDerivedData(backup, [&] { return c.spoil(backup); });
    const std::string records = DumpOf(backup, true), backupBytes = ReadAll(backup);
    ASSERT_EQ(RestoreDatabase(backup, false), kRestoreDone)
        << (responder.Boxes().empty() ? "" : responder.Boxes()[0].text);
    EXPECT_TRUE(responder.Boxes().empty());
    EXPECT_TRUE(ReadAll(backup) == backupBytes) << "the backup changed";
    EXPECT_EQ(DumpOf(DatabasePath(), true), records);
    EXPECT_EQ(QueryText("SELECT group_concat(name) FROM sqlite_master WHERE name LIKE 'vumo\\_idx\\_%' "
                        "ESCAPE '\\' OR name LIKE 'sqlite\\_stat%' ESCAPE '\\'"),
              "");
    // The running program's lists read the records until the job has run.
    EXPECT_TRUE(TablesInPlace(*DBConnection).empty());
    EXPECT_FALSE(SearchTablesInPlace(*DBConnection));
    EXPECT_EQ(Figures(), kRecordFigures);
    // The start's job finds all of it missing and makes it from the rows.
    ASSERT_TRUE(CreateLookupIndexes(*DBConnection, MissingLookupIndexes(*DBConnection)));
    ASSERT_TRUE(LayInLookupStatistics(*DBConnection));
    EXPECT_TRUE(MissingLookupIndexes(*DBConnection).empty());
    EXPECT_TRUE(SearchTablesInPlace(*DBConnection));
    EXPECT_EQ(Figures(), kRecordFigures);
    ExpectConnectionOnTheDatabase();
  }
}

// An older backup that carries what a program derived goes through its
// conversion as the same backup without it does.
TEST_F(ManualBackupTest, RestoreOfAnOlderBackupWithDerivedDataConvertsAsWithout) {
  WriteVehicleCatalogue(folder.Dir() + "/DB", SmallVehicleCatalogue());
  const auto restored = [this](const std::string& backup) {
    responder.Clear();
    responder.Answer(mrOk);
    EXPECT_EQ(RestoreDatabase(backup, false), kRestoreDone)
        << (responder.Boxes().empty() ? "" : responder.Boxes().back().text);
    return DumpOf(DatabasePath());
  };
  const std::string plain = Elsewhere() + "/alt.db", derived = Elsewhere() + "/alt-abgeleitet.db";
  WriteVersion490Database(plain);
  WriteVersion490Database(derived);
  {
    // What the program makes of the old schema, and what it would keep of
    // the new one.
    TSQL backup;
    ASSERT_TRUE(backup.Open(derived));
    (void)CreateLookupIndexes(backup, MissingLookupIndexes(backup));
    ASSERT_TRUE(LayInLookupStatistics(backup));
  }
  ExecRaw(
      derived,
      "CREATE TABLE IF NOT EXISTS vumo_idx_count_AUs (AUDate date, Deleted integer, IncompleteMask integer, "
      "Records integer NOT NULL); CREATE TRIGGER vumo_idx_old_changed AFTER UPDATE ON AUs BEGIN "
      "UPDATE vumo_idx_count_AUs SET Records = Records + 1 WHERE IncompleteMask IS new.IncompleteMask; "
      "END; INSERT INTO sqlite_master (type, name, tbl_name, rootpage, sql) VALUES ('table', "
      "'vumo_idx_search_Fremd', 'vumo_idx_search_Fremd', 0, 'CREATE VIRTUAL TABLE vumo_idx_search_Fremd "
      "USING fremdmodul(x)')");
  const std::string expected = restored(plain);
  EXPECT_EQ(restored(derived), expected);
  EXPECT_EQ(Person(), "Mustermann");
  ExpectConnectionOnTheDatabase();
}

// A table the factory database lacks is looked for once the backup has its
// conversion: the older database is converted, then refused.
TEST_F(ManualBackupTest, AnAddedTableInAnOlderBackupIsRefusedAfterItsConversion) {
  const std::string backup = Elsewhere() + "/alt-mit-tabelle.db";
  WriteVersion490Database(backup);
  ExecRaw(backup, "CREATE TABLE Fremd (x)");
  WriteVehicleCatalogue(folder.Dir() + "/DB", SmallVehicleCatalogue());
  responder.Answer(mrOk);
  const std::string before = ReadAll(DatabasePath());
  EXPECT_EQ(RestoreDatabase(backup, true), kRestoreForeignParts);
  ASSERT_FALSE(responder.Boxes().empty());
  EXPECT_EQ(responder.Boxes().back().text.rfind(
                "Die Sicherung enthält Teile, die nicht zu VUMO gehören: die Tabelle \"Fremd\".", 0),
            0u);
  EXPECT_TRUE(ReadAll(DatabasePath()) == before) << "the database changed";
  EXPECT_FALSE(fs::exists(DatabasePath() + "i"));
  EXPECT_FALSE(fs::exists(DatabasePath() + "i-journal"));
  EXPECT_EQ(Person(), "Aktuell");
  EXPECT_EQ(GetConfigValue("TABFileDir"), QueryText("SELECT TABFileDir FROM VUMOConfiguration"));
  ExpectConnectionOnTheDatabase();
}

// A restore or a copy cut short by the end of the process leaves its
// temporary files; the next start removes them.
TEST_F(ManualBackupTest, LeftoversOfAnEarlierProcessGoAtTheNextStart) {
  const auto backdate = [](const std::string& path) {
    const auto old = fs::file_time_type::clock::now() - std::chrono::hours(1);
    fs::last_write_time(path, old);
  };
  const std::string leftovers[] = {
      DatabasePath() + "i", DatabasePath() + "i-journal", folder.Dir() + "/DB/.vumo-write-Ab12Cd",
      folder.Dir() + "/Backups/.vumo-write-Xy34Zw", Elsewhere() + "/.vumo-write-Qr56St"};
  fs::create_directories(folder.Dir() + "/Backups");
  ASSERT_TRUE(SetConfigValue("BackupDir", Elsewhere()));
  for (const std::string& path : leftovers) {
    std::ofstream(path) << "halb geschrieben";
    backdate(path);
  }
  // The folder a restore folds its private copy in, with what it held.
  const std::string folding = folder.Dir() + "/DB/.vumo-restore-Ab12Cd";
  fs::create_directory(folding);
  std::ofstream(folding + "/backup.db-wal") << "Protokoll";
  const std::string other = folder.Dir() + "/DB/Notiz.txt";
  std::ofstream(other) << "bleibt";
  // A link under such a name is a member's, put where the folder of a
  // restore was: the link goes, nothing behind it.
  const std::string own = Elsewhere() + "/eigen";
  fs::create_directory(own);
  std::ofstream(own + "/backup.db") << "bleibt auch";
  const std::string link = folder.Dir() + "/DB/.vumo-restore-Lk78Mn";
  fs::create_directory_symlink(own, link);
  // The folder of a restore that a member moved to another name goes by the
  // mark it carries; a folder of the user's own without it stays.
  const std::string moved = folder.Dir() + "/DB/beiseite";
  fs::create_directory(moved);
  fs::permissions(moved, fs::perms::owner_all);
  std::ofstream(moved + "/.vumo-private");
  std::ofstream(moved + "/VUMO.dbi") << "Kopie";
  const std::string unmarked = folder.Dir() + "/DB/Privat";
  fs::create_directory(unmarked);
  fs::permissions(unmarked, fs::perms::owner_all);
  std::ofstream(unmarked + "/Notiz.txt") << "bleibt";
  RemoveLeftoverWriteFiles();
  EXPECT_FALSE(fs::exists(folding));
  EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
  EXPECT_FALSE(fs::exists(moved));
  EXPECT_EQ(ReadAll(unmarked + "/Notiz.txt"), "bleibt");
  EXPECT_EQ(ReadAll(own + "/backup.db"), "bleibt auch");
  for (const std::string& path : leftovers) EXPECT_FALSE(fs::exists(path)) << path;
  EXPECT_TRUE(fs::exists(other));
  ExpectConnectionOnTheDatabase();
}

// The temporary copy is made in a private folder of its own, so a folder
// under the old conversion copy's name beside the database stops nothing.
TEST_F(ManualBackupTest, AFolderUnderTheOldConversionCopysNameStopsNothing) {
  const std::string backup = MakeBackup("5.8.0.0");
  fs::create_directory(DatabasePath() + "i");
  EXPECT_EQ(RestoreDatabase(backup, true), kRestoreDone);
  EXPECT_TRUE(fs::is_directory(DatabasePath() + "i"));
  EXPECT_TRUE(FilesNamed(".vumo-").empty());
  EXPECT_EQ(Person(), "Gesichert");
  ExpectConnectionOnTheDatabase();
}

// What stands at the chosen name or beside it (its journal, its log) and is
// no regular file is named in the box: a link, wherever it points, a pipe,
// a folder. Nothing is read through it, nothing is copied, and the
// database stays as it was.
TEST_F(ManualBackupTest, ARestoreNamesWhatIsNoFileAtTheChosenPathOrBesideIt) {
  const std::string backup = MakeBackup("5.8.0.0");
  const std::string elsewhere = folder.Dir() + "/fremd.db";
  fs::copy_file(backup, elsewhere);
  const std::string missing =
      "Die gewählte Sicherungsdatei existiert nicht oder ist nicht lesbar.\nSicherung einlesen "
      "fehlgeschlagen!";
  const std::string keeps =
      " Ein Import dieser Datenbank ist nicht möglich.\nEs wurde keine Rücksicherung durchgeführt. Der "
      "aktuelle Datenbestand wird weiterhin verwendet.";
  const auto link = [&](const std::string& at) { fs::create_symlink(elsewhere, at); };
  const auto pipe = [](const std::string& at) { ASSERT_EQ(mkfifo(at.c_str(), 0644), 0); };
  const auto folderAt = [](const std::string& at) { fs::create_directory(at); };
  const std::string chosen = Elsewhere() + "/gewählt.db";
  struct Case {
    const char* name;
    std::string at;  // where it stands
    std::function<void(const std::string&)> place;
    int32_t code;
    std::string text;
  };
  const Case cases[] = {
      {"a link to a backup at the chosen name", chosen, link, kRestoreSourceMissing,
       "Die gewählte Datei \"" + chosen + "\" ist ein Verweis auf \"" + elsewhere +
           "\", keine gewöhnliche Datei.\n" + missing},
      {"a pipe at the chosen name", chosen, pipe, kRestoreSourceMissing,
       "Die gewählte Datei \"" + chosen + "\" ist eine Pipe (FIFO), keine gewöhnliche Datei.\n" + missing},
      {"a folder at the chosen name", chosen, folderAt, kRestoreSourceMissing,
       "Die gewählte Datei \"" + chosen + "\" ist ein Ordner, keine gewöhnliche Datei.\n" + missing},
      {"a link beside as the journal", chosen + "-journal", link, kRestoreBesideNotRegular,
       "Neben der gewählten Sicherungsdatei steht \"" + chosen + "-journal\", ein Verweis auf \"" +
           elsewhere + "\", keine gewöhnliche Datei." + keeps},
      {"a pipe beside as the log", chosen + "-wal", pipe, kRestoreBesideNotRegular,
       "Neben der gewählten Sicherungsdatei steht \"" + chosen +
           "-wal\", eine Pipe (FIFO), keine gewöhnliche Datei." + keeps},
      {"a pipe beside as the journal", chosen + "-journal", pipe, kRestoreBesideNotRegular,
       "Neben der gewählten Sicherungsdatei steht \"" + chosen +
           "-journal\", eine Pipe (FIFO), keine gewöhnliche Datei." + keeps},
      {"a folder beside as the log", chosen + "-wal", folderAt, kRestoreBesideNotRegular,
       "Neben der gewählten Sicherungsdatei steht \"" + chosen +
           "-wal\", ein Ordner, keine gewöhnliche Datei." + keeps},
  };
  const std::string before = ReadAll(DatabasePath());
  const std::string elsewhereBytes = ReadAll(elsewhere);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    responder.Clear();
    if (c.at != chosen) fs::copy_file(backup, chosen);
    c.place(c.at);
    EXPECT_EQ(RestoreDatabase(chosen, true), c.code);
    ASSERT_EQ(responder.Boxes().size(), 1u);
    EXPECT_EQ(responder.Boxes()[0].kind, mtError);
    EXPECT_EQ(responder.Boxes()[0].text, c.text);
    EXPECT_TRUE(ReadAll(DatabasePath()) == before) << "the database changed";
    EXPECT_TRUE(ReadAll(elsewhere) == elsewhereBytes);
    EXPECT_TRUE(FilesNamed(".vumo-").empty());
    EXPECT_EQ(Person(), "Aktuell");
    ExpectConnectionOnTheDatabase();
    fs::remove_all(chosen);
    fs::remove_all(c.at);
  }
}

// Another member of the group plants a link on the way to the chosen file,
// before the user picks it: at the folder the chosen file is in, or at a
// folder two levels up, pointing into the user's own folder where a file of
// the chosen name waits. The restore reads nothing through it and the
// backup writes nothing there; the box names the link.
TEST_F(ManualBackupTest, APlantedLinkOnTheChosenPathIsRefusedBeforeAnythingIsReadOrWritten) {
  const std::string home = folder.Dir() + "/home";
  fs::create_directories(home + "/Unter");
  fs::permissions(home, fs::perms::owner_all);
  const std::string secret = MakeBackup("5.8.0.0", "Geheim");
  for (const char* at : {"/Sicherung.db", "/Unter/Sicherung.db"}) fs::copy_file(secret, home + at);
  fs::remove(secret);
  const auto homeNow = [&] {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(home))
      files[entry.path()] = entry.is_regular_file() ? ReadAll(entry.path()) : "folder";
    return files;
  };
  const auto homeBefore = homeNow();
  // The group's folder, as installed, with the member's link in it.
  fs::permissions(Elsewhere(), fs::perms::owner_all | fs::perms::group_all | fs::perms::set_gid);
  const std::string planted = Elsewhere() + "/usb";
  fs::create_directory_symlink(home, planted);
  const std::string line = PlantedLinkText(planted);
  const std::string before = ReadAll(DatabasePath());
  for (const char* below : {"/Sicherung.db", "/Unter/Sicherung.db"}) {
    SCOPED_TRACE(below);
    const std::string chosen = planted + below;
    responder.Clear();
    EXPECT_EQ(RestoreDatabase(chosen, true), kRestoreSourceMissing);
    ASSERT_EQ(responder.Boxes().size(), 1u);
    EXPECT_EQ(responder.Boxes()[0].text,
              line +
                  "\nDie gewählte Sicherungsdatei existiert nicht oder ist nicht lesbar.\nSicherung einlesen "
                  "fehlgeschlagen!");
    EXPECT_EQ(Person(), "Aktuell");
    responder.Clear();
    EXPECT_EQ(BackupDatabase(chosen), kManualBackupRefusedTarget);
    ASSERT_EQ(responder.Boxes().size(), 1u);
    EXPECT_EQ(responder.Boxes()[0].text, line + "\nDatensicherung fehlgeschlagen!");
    EXPECT_TRUE(homeNow() == homeBefore) << "the user's folder changed";
    EXPECT_TRUE(ReadAll(DatabasePath()) == before) << "the database changed";
    EXPECT_EQ(GetConfigValue("LastBackupDate"), "1899-12-30");
    EXPECT_TRUE(FilesNamed(".vumo-").empty());
    ExpectConnectionOnTheDatabase();
  }
  // The installation's own link (one that stands where only root or this
  // user changes anything) leads there.
  fs::create_directory_symlink(home, folder.Dir() + "/Eigener");
  EXPECT_EQ(RestoreDatabase(folder.Dir() + "/Eigener/Unter/Sicherung.db", false), kRestoreDone);
  EXPECT_EQ(Person(), "Geheim");
}

// Another member of the group swaps, at each step of the copy, a folder the
// restore works in for a link to the user's own folder, where the
// restore's own names wait: the restore's private folder beside the
// database (as the chosen backup has a journal beside it, or not), or the
// group's folder the chosen backup lies in. The restore works on in the
// folders it opened and installs the chosen backup; the user's folder is
// neither read nor changed, and the private folder moved away goes, with
// the link put in its place.
TEST_F(ManualBackupTest, ARestoreWhoseFoldersAMemberSwapsForALinkReachesNothingOutside) {
  if (!CanActAsOtherUser()) GTEST_SKIP() << "only root can act as a second user here";
  const std::string db = folder.Dir() + "/DB";
  const std::string shared = Elsewhere() + "/Gruppe";
  const std::string home = folder.Dir() + "/home";
  fs::create_directories(home);
  fs::permissions(home, fs::perms::owner_all);
  // The user's own database under every name the restore uses.
  const std::string secret = MakeBackup("5.8.0.0", "Geheim");
  for (const char* name : {"backup.db", "VUMO.dbi", "Sicherung-5.8.0.0.db"})
    fs::copy_file(secret, home + "/" + name);
  std::ofstream(home + "/backup.db-journal");
  fs::remove(secret);
  const auto homeNow = [&] {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(home)) files[entry.path()] = ReadAll(entry.path());
    return files;
  };
  const auto homeBefore = homeNow();
  // The group's folders, as installed; the other user is the member.
  fs::permissions(folder.Dir(), fs::perms::others_exec, fs::perm_options::add);
  fs::permissions(db, fs::perms::all);
  fs::create_directory(shared);
  fs::permissions(shared, fs::perms::all);
  fs::permissions(Elsewhere(), fs::perms::all);
  struct Case {
    const char* name;
    bool journal;        // an empty journal beside the chosen backup
    std::string parent;  // where the swapped folder is
    const char* prefix;  // its name's beginning
  };
  const Case cases[] = {{"the private folder, read in place", false, db, ".vumo-restore-"},
                        {"the private folder, folded", true, db, ".vumo-restore-"},
                        {"the chosen backup's folder, read in place", false, Elsewhere(), "Gruppe"},
                        {"the chosen backup's folder, folded", true, Elsewhere(), "Gruppe"}};
  const auto makeBackup = [&](bool journal) {
    const std::string path = shared + "/Sicherung-5.8.0.0.db";
    fs::rename(MakeBackup("5.8.0.0", "Gesichert"), path);
    fs::remove(path + "-journal");
    if (journal) std::ofstream(path + "-journal");
    return path;
  };
  for (const Case& c : cases) {
    const std::string moved = c.parent + "/beiseite";
    const auto swap = [&] {
      return AsOtherUser([&] {
        for (const auto& entry : fs::directory_iterator(c.parent)) {
          const std::string name = entry.path().filename();
          if (name.rfind(c.prefix, 0) != 0 || fs::is_symlink(entry.path())) continue;
          return rename(entry.path().c_str(), moved.c_str()) == 0 &&
                 symlink(home.c_str(), entry.path().c_str()) == 0;
        }
        return false;
      });
    };
    // The steps of one copy, counted once without a swap.
    int steps = 0;
    TSQL::CopyStep = [&] { ++steps; };
    ASSERT_EQ(RestoreDatabase(makeBackup(c.journal), false), kRestoreDone) << c.name;
    ASSERT_GT(steps, 1);
    for (int at = 0; at < steps; ++at) {
      SCOPED_TRACE(std::string(c.name) + ", swapped at step " + std::to_string(at));
      responder.Clear();
      ASSERT_TRUE(TDBToolkit().Exec("UPDATE Persons SET Lastname = 'Aktuell' WHERE ID = 1"));
      const std::string backup = makeBackup(c.journal);
      int step = 0;
      bool swapped = false;
      TSQL::CopyStep = [&] {
        if (step++ == at) swapped = swap();
      };
      EXPECT_EQ(RestoreDatabase(backup, false), kRestoreDone);
      TSQL::CopyStep = nullptr;
      EXPECT_TRUE(swapped);
      EXPECT_EQ(Person(), "Gesichert");
      EXPECT_TRUE(homeNow() == homeBefore) << "the user's folder changed";
      if (c.parent == db) {
        EXPECT_FALSE(fs::exists(moved)) << "the restore left its folder";
        for (const auto& entry : fs::directory_iterator(c.parent))
          EXPECT_FALSE(fs::is_symlink(entry.path())) << "the member's link stayed: " << entry.path();
      } else {
        for (const auto& entry : fs::directory_iterator(c.parent))
          if (fs::is_symlink(entry.path())) fs::remove(entry.path());
        fs::rename(moved, shared);
      }
      EXPECT_TRUE(FilesNamed(".vumo-").empty());
    }
  }
}

// A backup in the database's place on which the database then does not open
// has changed the database: the closing box says so, and where the database
// it replaced is kept, whole.
TEST_F(ManualBackupTest, AnInstalledBackupOnWhichTheDatabaseDoesNotOpenIsToldAsInstalled) {
  const std::string backup = MakeBackup("5.8.0.0");
  std::optional<TPermissionBitsHold> bits;
  RestoreInstalled = [&] {
    bits.emplace();
    fs::permissions(DatabasePath(), fs::perms::none);
  };
  const int32_t result = RestoreDatabase(backup, true);
  const bool held = bits && bits->Held();
  bits.reset();
  RestoreInstalled = nullptr;
  fs::permissions(DatabasePath(), fs::perms::owner_read | fs::perms::owner_write);
  ASSERT_TRUE(held) << "the database's place must refuse the reopen";
  EXPECT_EQ(result, kRestoreInstalledNotReopened);
  ASSERT_EQ(responder.Boxes().size(), 1u);
  EXPECT_EQ(responder.Boxes()[0].kind, mtError);
  EXPECT_EQ(responder.Boxes()[0].text,
            "Sicherung eingelesen, die VUMO Datenbank lässt sich danach aber nicht öffnen. Die bisherige "
            "Datenbank liegt in \"" +
                KeptCopy() + "\".\r\n\r\nBitte starten Sie VUMO neu.");
  EXPECT_EQ(PersonIn(DatabasePath()), "Gesichert");
  EXPECT_EQ(PersonIn(KeptCopy()), "Aktuell");
  EXPECT_FALSE(fs::exists(DatabasePath() + "i"));
}

TEST_F(ManualBackupTest, RestoreCommandWarnsBeforeItReplaces) {
  const std::string backup = MakeBackup("5.8.0.0");
  // Cancelled warning: nothing happens.
  responder.AnswerFile(backup);
  responder.Answer(mrCancel);
  EXPECT_EQ(RestoreDatabaseCommand(), kBackupCommandCancelled);
  ASSERT_EQ(responder.Boxes().size(), 2u);
  EXPECT_EQ(responder.Boxes()[0].kind, mtWarning);
  EXPECT_EQ(responder.Boxes()[0].buttons, mbOKCancel);
  EXPECT_EQ(responder.Boxes()[0].text,
            "Warnung! Der aktuelle Datenbestand wird durch das Zurücklesen der Sicherung unwiderruflich "
            "gelöscht!\nSind Sie absolut sicher, dass Sie diesen Vorgang durchführen möchten?");
  EXPECT_EQ(responder.Boxes()[1].kind, mtInformation);
  EXPECT_EQ(responder.Boxes()[1].text, "Der Vorgang wurde abgebrochen.");
  EXPECT_EQ(Person(), "Aktuell");

  responder.Clear();
  responder.AnswerFile(backup);
  responder.Answer(mrOk);
  EXPECT_EQ(RestoreDatabaseCommand(), kRestoreDone);
  ASSERT_EQ(responder.Files().size(), 1u);
  EXPECT_FALSE(responder.Files()[0].info.save);
  ASSERT_EQ(responder.Boxes().size(), 2u);
  EXPECT_FALSE(responder.Boxes()[0].waitCursor);
  EXPECT_EQ(responder.Boxes()[1].text,
            "Sicherung erfolgreich eingelesen.\r\n\r\nBitte starten Sie VUMO neu.");
  EXPECT_FALSE(responder.Boxes()[1].waitCursor) << "the wait window shows the restore, not the hourglass";
  EXPECT_FALSE(WaitCursorShown());
  EXPECT_EQ(Person(), "Gesichert");

  // A cancelled picker is told too.
  responder.Clear();
  EXPECT_EQ(RestoreDatabaseCommand(), kBackupCommandCancelled);
  ASSERT_EQ(responder.Boxes().size(), 1u);
  EXPECT_EQ(responder.Boxes()[0].text, "Der Vorgang wurde abgebrochen.");
}

}  // namespace
