#include "Vumobackup.h"

#include <algorithm>
#include <map>
#include <regex>
#include <set>
#include <vector>

#include "AppPaths.h"
#include "DateTime.h"
#include "FileSystem.h"
#include "Qvversion.h"
#include "Sqlclass.h"
#include "Strings.h"
#include "Tvumoconfiguration.h"
#include "Tvumoupdater.h"
#include "UserInterface.h"
#include "Vumoinit.h"

namespace {

// Opens the global connection on the database file and reads its schema, so
// a file that is no database does not pass as reopened.
bool ReopenDatabase(const std::string& databasePath) {
  return DBConnection->Open(databasePath) && DBConnection->Exec("SELECT COUNT(*) FROM sqlite_master") >= 0;
}

// The database's data version as this connection sees it: it changes with
// every commit of any other connection. False when it cannot be read.
bool ReadDataVersion(TSQL& connection, std::string& version) {
  if (connection.Exec("PRAGMA data_version") != 1) return false;
  connection.GetValue(0, 0, version);
  return true;
}

}  // namespace

bool FindBackupFolder(std::string& folder) {
  const std::string configured = GetConfigValue("BackupDir");
  if (!configured.empty() && DirectoryExists(configured)) {
    folder = configured;
    return true;
  }
  const std::string fallback = JoinPath(GetAppDir(), "\\Backups");
  if (DirectoryExists(fallback)) {
    folder = fallback;
    return true;
  }
  return false;
}

std::string AutoBackupFileName(TDateTime localTime) {
  return kAutoBackupPrefix + FormatDateTime("yyyy-mm-dd-hh-nn-ss", localTime) + ".db";
}

void PruneAutoBackups(const std::string& folder) {
  std::vector<std::string> names;
  for (const TFindEntry& entry : FindFiles(folder, std::string(kAutoBackupPrefix) + "*.db"))
    if (!entry.IsDirectory) names.push_back(entry.Name);
  if (names.size() <= static_cast<size_t>(kAutoBackupsKept)) return;
  // The time stamp in the name makes name order creation order.
  std::sort(names.begin(), names.end(),
            [](const std::string& a, const std::string& b) { return AnsiUpperCase(a) < AnsiUpperCase(b); });
  const size_t surplus = names.size() - kAutoBackupsKept;
  for (size_t i = 0; i < surplus; ++i) DeleteFile(JoinName(folder, names[i]));
}

void RemoveLeftoverWriteFiles() {
  // The conversion copy of a restore that did not end, with its journal.
  const std::string conversion = GetDatabasePath() + "i";
  DeleteFile(conversion + "-journal");
  DeleteFile(conversion);
  RemoveStaleWriteFiles(JoinPath(GetAppDir(), "\\DB"));
  RemoveStaleWriteFiles(JoinPath(GetAppDir(), "\\Backups"));
  std::string folder;
  if (FindBackupFolder(folder)) RemoveStaleWriteFiles(folder);
}

int32_t BackupToDirectory(std::string& backupPath, const std::string& fileName,
                          std::atomic<std::uint64_t>* copied) {
  const std::string databasePath = GetDatabasePath();
  std::string folder;
  if (!FindBackupFolder(folder)) return kBackupNoFolder;
  const std::string target = JoinPath(folder, fileName.empty() ? AutoBackupFileName(Now()) : fileName);

  if (DBConnection) DBConnection->Close();
  const bool written = CopyFile(databasePath, target, false, copied);
  const bool reopened = !DBConnection || ReopenDatabase(databasePath);

  backupPath = target;
  if (!written) return kBackupCopyFailed;
  return reopened ? kBackupDone : kBackupReopenFailed;
}

void TAutoBackupControl::Cancel() {
  const std::lock_guard<std::mutex> lock(mutex_);
  cancelled_ = true;
  if (reading_) reading_->Interrupt();
}

int32_t WriteAutomaticBackup(const std::string& databasePath, const std::string& folder,
                             std::string& backupPath, TAutoBackupControl& control) {
  const std::string target = JoinPath(folder, AutoBackupFileName(Now()));
  backupPath = target;
  // No lock is held while the file is copied, so the user's saves go on; a
  // commit meanwhile shows in the data version, and that copy is not kept.
  TSQL source;
  std::string before, after;
  if (!source.OpenReadOnly(databasePath) || !ReadDataVersion(source, before)) return kBackupCopyFailed;
  if (!CopyFile(databasePath, target, false, &control.copied, &control.cancelled_)) return kBackupCopyFailed;
  if (control.written) control.written();
  const bool unchanged = ReadDataVersion(source, after) && after == before;
  source.Close();
  if (!unchanged || control.Cancelled()) {
    DeleteFile(target);
    return unchanged ? kBackupCopyFailed : kBackupWrittenInto;
  }

  TSQL copy;
  TSQL::TCheck check = TSQL::TCheck::Damaged;
  bool opened = false;
  {
    const std::lock_guard<std::mutex> lock(control.mutex_);
    opened = !control.cancelled_ && copy.OpenReadOnly(target);
    if (opened) control.reading_ = &copy;
  }
  if (opened) check = copy.CheckDatabase();
  {
    const std::lock_guard<std::mutex> lock(control.mutex_);
    control.reading_ = nullptr;
  }
  copy.Close();
  if (check != TSQL::TCheck::Sound) {
    DeleteFile(target);
    return control.Cancelled() ? kBackupCopyFailed : kBackupCopyUnsound;
  }
  // Only a good new backup may cost an old one.
  PruneAutoBackups(folder);
  return kBackupDone;
}

// Manual backup and restore --------------------------------------------------

namespace {

constexpr const char* kCancelledText = "Der Vorgang wurde abgebrochen.";
constexpr const char* kForeignPartsText = "Die Sicherung enthält Teile, die nicht zu VUMO gehören.";
constexpr const char* kRestoreKeepsData =
    "\nEs wurde keine Rücksicherung durchgeführt. Der aktuelle Datenbestand wird weiterhin "
    "verwendet.";

void ShowError(const std::string& text) { MessageDlg(text, mtError, mbOK); }
void ShowInformation(const std::string& text) { MessageDlg(text, mtInformation, mbOK); }

// The global connection, which the restore closes and opens again.
TSQL& Connection() {
  if (!DBConnection) DBConnection = new TSQL;
  return *DBConnection;
}

// DBVersion of the backup's own configuration, with the backup opened
// read-only; false when the file is no database of this program. The
// connection is closed afterwards.
bool ReadBackupVersion(const std::string& source, std::string& version) {
  TDBRowList rows;
  const bool read = Connection().OpenReadOnly(source) &&
                    TDBToolkit().Select("SELECT DBVersion FROM VUMOConfiguration", rows);
  Connection().Close();
  if (!read) return false;
  version = rows.front()["DBVersion"];
  return true;
}

// Dialog start folder: BackupDir when it names an existing folder.
std::string BackupStartFolder() {
  const std::string configured = GetConfigValue("BackupDir");
  return !configured.empty() && DirectoryExists(configured) ? configured : std::string();
}

// Tables and views with their columns, keyed by the upper-cased name (SQLite
// does not tell case in names) and holding the name as written, and
// DBVersion; read with the file opened read-only.
struct TSchemaOf {
  struct TTable {
    std::string name;
    std::map<std::string, std::string> columns;
  };
  std::map<std::string, TTable> tables;
  std::string version;
};

bool ReadSchema(const std::string& path, TSchemaOf& schema, bool mustBeSound = false) {
  TSQL reader;
  if (!FileExists(path) || !reader.OpenReadOnly(path)) return false;
  if (mustBeSound && reader.CheckDatabase() != TSQL::TCheck::Sound) return false;
  const int32_t tables = reader.Exec(
      "SELECT name FROM sqlite_master WHERE type IN ('table', 'view') AND name NOT LIKE 'sqlite\\_%' "
      "ESCAPE '\\'");
  if (tables < 0) return false;
  std::vector<std::string> names;
  for (int32_t row = 0; row < tables; ++row) {
    std::string name;
    reader.GetValue(0, row, name);
    names.push_back(name);
  }
  for (const std::string& name : names) {
    const int32_t count = reader.ExecBound("SELECT name FROM pragma_table_info(?)", {name});
    if (count < 0) return false;
    TSchemaOf::TTable& table = schema.tables[AnsiUpperCase(name)];
    table.name = name;
    for (int32_t row = 0; row < count; ++row) {
      std::string column;
      reader.GetValue(0, row, column);
      table.columns.emplace(AnsiUpperCase(column), column);
    }
  }
  if (reader.Exec("SELECT DBVersion FROM VUMOConfiguration") > 0) reader.GetValue(0, 0, schema.version);
  return true;
}

// The schema a database of version has: the factory database's when it is of
// that version, else the current database's when that is of that version and
// sound (a damaged one says nothing); false when neither is.
bool ReferenceSchema(const std::string& version, const std::string& databasePath, TSchemaOf& reference) {
  const qvt::QVVersion wanted{qvt::QVStringA(version)};
  for (const std::string& path : {GetFactoryDatabasePath(), databasePath}) {
    TSchemaOf schema;
    if (ReadSchema(path, schema, path == databasePath) &&
        qvt::QVVersion(qvt::QVStringA(schema.version)) == wanted) {
      reference = std::move(schema);
      return true;
    }
  }
  return false;
}

// What candidate lacks of the schema of its version ("AUs", "Vehicle.VIN"),
// the first few joined by ", "; empty when nothing is missing or nothing is
// known of that version.
std::string MissingSchemaParts(const std::string& candidatePath, const std::string& databasePath) {
  TSchemaOf candidate, reference;
  if (!ReadSchema(candidatePath, candidate)) return "VUMOConfiguration";
  if (!ReferenceSchema(candidate.version, databasePath, reference)) return std::string();
  std::vector<std::string> missing;
  for (const auto& [key, table] : reference.tables) {
    const auto found = candidate.tables.find(key);
    if (found == candidate.tables.end()) {
      missing.push_back(table.name);
      continue;
    }
    for (const auto& [columnKey, column] : table.columns)
      if (!found->second.columns.count(columnKey)) missing.push_back(table.name + "." + column);
  }
  std::string text;
  for (size_t i = 0; i < missing.size() && i < 5; ++i) text += (i ? ", " : "") + missing[i];
  if (missing.size() > 5) text += " und weitere";
  return text;
}

// A version as this program writes it: four numbers, none with a leading zero.
bool IsFourPartVersion(const std::string& text) {
  static const std::regex pattern(R"((0|[1-9][0-9]{0,4})(\.(0|[1-9][0-9]{0,4})){3})");
  return std::regex_match(text, pattern);
}

// Whether the database at path holds what no database of this program has: a
// trigger (ours have none) or, with tables, a table or view the factory
// database lacks (the engine's own sqlite_* tables aside, and the one an
// upgraded database keeps of its old configuration). Indexes are not looked
// at: the start makes its own where they are missing. True as well when the
// file cannot be read.
bool HoldsForeignParts(const std::string& path, bool tables) {
  TSQL reader;
  if (!reader.OpenReadOnly(path)) return true;
  const int32_t triggers = reader.Exec("SELECT name FROM sqlite_master WHERE type = 'trigger'");
  if (triggers != 0) return true;
  if (!tables) return false;
  // The factory database, else the current one when it is a sound one of ours.
  TSchemaOf factory;
  const auto ours = [&factory](const std::string& path, bool mustBeSound) {
    factory = TSchemaOf();
    return ReadSchema(path, factory, mustBeSound) && factory.tables.count("VUMOCONFIGURATION") > 0;
  };
  if (!ours(GetFactoryDatabasePath(), false) && !ours(GetDatabasePath(), true))
    return false;  // nothing to compare with
  const int32_t count = reader.Exec(
      "SELECT name FROM sqlite_master WHERE type IN ('table', 'view') AND name NOT LIKE 'sqlite\\_%' "
      "ESCAPE '\\'");
  if (count < 0) return true;
  for (int32_t row = 0; row < count; ++row) {
    std::string name;
    reader.GetValue(0, row, name);
    const std::string key = AnsiUpperCase(name);
    if (key != "VUMOCONFIGURATION_TEMP" && !factory.tables.count(key)) return true;
  }
  return false;
}

void ShowForeignParts() { ShowError(std::string(kForeignPartsText) + kRestoreKeepsData); }

void ShowIncomplete(const std::string& missing) {
  ShowError("Die gewählte Sicherungsdatei ist keine vollständige VUMO Datenbank, es fehlen: " + missing +
            ".\nEin Import dieser Datenbank ist nicht möglich." + kRestoreKeepsData);
}

// Keeps the database file about to be replaced in the backup folder of its
// own configuration (the program folder's "\Backups" is made when there is
// none). The connection is closed when it returns; false when no whole copy
// was written.
bool KeepReplacedDatabase(const AnsiStringHash& configuration) {
  const std::string name = kBeforeRestorePrefix + FormatDateTime("yyyy-mm-dd-hh-nn-ss", Now()) + ".db";
  std::string keptAt;
  // After a conversion the map holds the backup's configuration.
  AnsiStringHash current = configuration;
  ConfigMap.swap(current);
  int32_t result = BackupToDirectory(keptAt, name);
  if (result == kBackupNoFolder && CreateDir(JoinPath(GetAppDir(), "\\Backups")))
    result = BackupToDirectory(keptAt, name);
  ConfigMap.swap(current);
  Connection().Close();
  // A damaged database is copied as it is, though it does not reopen.
  if (result == kBackupDone || result == kBackupReopenFailed) return true;
  ShowError(
      "Die aktuelle VUMO Datenbank konnte vor dem Einlesen der Sicherung nicht gesichert werden" +
      (result == kBackupNoFolder ? std::string(" (kein Backupverzeichnis).") : " nach \"" + keptAt + "\".") +
      kRestoreKeepsData);
  return false;
}

// Converts the backup on the temporary copy and, when it reaches the
// program's major.minor, copies it over the database file. The connection is
// closed when it returns; code gets the failure's code.
bool ConvertAndRestore(const std::string& source, const std::string& databasePath,
                       const qvt::QVVersion& program, const AnsiStringHash& configuration, int32_t& code) {
  const std::string temporary = databasePath + "i";
  // A journal of an earlier, broken conversion must not be applied to the copy.
  DeleteFile(temporary + "-journal");
  if (!CopyFile(source, temporary, false)) {
    code = kRestoreNoTemporaryCopy;
    ShowError(std::string("Anlegen einer temporären Datenbank zur Konvertierung der Daten nicht "
                          "möglich. Konvertierung fehlgeschlagen!") +
              kRestoreKeepsData);
    return false;
  }
  const auto dropTemporary = [&temporary] {
    Connection().Close();
    DeleteFile(temporary);
    DeleteFile(temporary + "-journal");
  };

  if (!Connection().Open(temporary) || !ReloadConfiguration()) {
    dropTemporary();
    code = kRestoreTemporaryConfiguration;
    ShowError(std::string("Die VUMO Konfiguration aus der Sicherungsdatei kann nicht eingelesen "
                          "werden. Konvertierung fehlgeschlagen!") +
              kRestoreKeepsData);
    return false;
  }

  TVUMOUpdater updater;
  const int applied = updater.Run();
  if (!updater.success) {
    dropTemporary();
    code = kRestoreUpgradeFailed;
    ShowError(std::string("Der Aktualisierungsvorgang der zu importierenden Datenbank auf die "
                          "aktuelle VUMO Programmversion schlug fehl.") +
              kRestoreKeepsData);
    return false;
  }
  if (applied > 0)
    ShowInformation("Information:\nEs wurden " + std::to_string(applied) +
                    " Updates auf der zu importierenden Datenbank durchgeführt.");

  ReloadConfiguration();
  const qvt::QVVersion converted{qvt::QVStringA(GetConfigValue("DBVersion"))};
  Connection().Close();

  bool copied = false;
  code = kRestoreFailed;
  if (converted != qvt::QVVersion(program.Major(), program.Minor(), 0, 0)) {
    ShowError(
        "Die zu importierende Datenbank konnte nicht auf die aktuelle Programmversion "
        "aktualisiert werden.");
  } else if (const std::string missing = MissingSchemaParts(temporary, databasePath); !missing.empty()) {
    code = kRestoreBackupIncomplete;
    ShowIncomplete(missing);
  } else if (HoldsForeignParts(temporary, true)) {
    code = kRestoreForeignParts;
    ShowForeignParts();
  } else if (!KeepReplacedDatabase(configuration)) {
    code = kRestoreNoSafetyCopy;
  } else {
    copied = CopyFile(temporary, databasePath, false);
  }
  dropTemporary();
  return copied;
}

}  // namespace

std::string ManualBackupFileName(TDateTime day) {
  return "VUMO-DB-Backup-" + FormatDateTime("yyyy-mm-dd", day) + ".db";
}

int32_t BackupDatabase(const std::string& target) {
  const std::string databasePath = GetDatabasePath();
  if (IsSameFile(target, databasePath)) {
    ShowError(
        "Die aktuelle VUMO Datenbank darf nicht überschrieben werden.\nDatensicherung "
        "fehlgeschlagen!");
    return kManualBackupIsDatabase;
  }
  if (databasePath.empty()) {
    ShowError("Datenbank nicht auffindbar.\nDatensicherung fehlgeschlagen!");
    return kManualBackupNoDatabase;
  }
  if (target.empty()) {
    ShowError("Keine Datei für die Datensicherung angegeben.\nDatensicherung fehlgeschlagen!");
    return kManualBackupNoTarget;
  }
  if (const std::string refused = RefusedOutputFile(target); !refused.empty()) {
    ShowError(refused + "\nDatensicherung fehlgeschlagen!");
    return kManualBackupRefusedTarget;
  }

  Connection().Close();
  const bool copied = CopyFile(databasePath, target, false);
  const bool reopened = ReopenDatabase(databasePath);
  if (!copied || !reopened) {
    ShowError("Datensicherung fehlgeschlagen!");
    return kManualBackupCopyFailed;
  }
  SetConfigValue("LastBackupDate", FormatDateTime("yyyy-mm-dd", Date()));
  ShowInformation("Datensicherung erfolgreich durchgeführt.");
  return kManualBackupDone;
}

int32_t RestoreDatabase(const std::string& source, bool showResult) {
  const std::string programText =
      GetProgramVersion(1) + "." + GetProgramVersion(2) + "." + GetProgramVersion(3);
  const qvt::QVVersion program{qvt::QVStringA(programText)};
  const AnsiStringHash configuration = ConfigMap;
  const auto stored = configuration.find("DBVersion");
  const std::string currentVersion = stored == configuration.end() ? std::string() : stored->second;
  const std::string databasePath = GetDatabasePath();

  if (IsSameFile(source, databasePath)) {
    ShowError(
        "Sie können die VUMO Datenbank nicht auf sich selbst zurückschreiben. Sicherung "
        "einlesen fehlgeschlagen!");
    return kRestoreIsDatabase;
  }
  if (databasePath.empty()) {
    ShowError("Datenbank nicht auffindbar.\nSicherung einlesen fehlgeschlagen!");
    return kRestoreNoDatabase;
  }
  if (source.empty()) {
    ShowError("Keine Datei zum Zurücklesen angegeben.\nSicherung einlesen fehlgeschlagen!");
    return kRestoreNoSource;
  }
  if (!FileExists(source)) {
    ShowError(
        "Die gewählte Sicherungsdatei existiert nicht oder ist nicht lesbar.\nSicherung "
        "einlesen fehlgeschlagen!");
    return kRestoreSourceMissing;
  }

  // From here on every return has the connection open on the database file.
  Connection().Close();
  std::string backupVersion;
  if (!ReadBackupVersion(source, backupVersion)) {
    ReopenDatabase(databasePath);
    ShowError(
        "Die VUMO Version, mit der die zu importierende Datenbank erstellt wurde, kann nicht "
        "ermittelt werden. Ein Import dieser Datenbank ist nicht möglich.\nSicherung "
        "einlesen fehlgeschlagen!");
    return kRestoreVersionUnreadable;
  }
  if (!IsFourPartVersion(backupVersion)) {
    ReopenDatabase(databasePath);
    ShowError(
        "Die VUMO Version, mit der die zu importierende Datenbank erstellt wurde, ist "
        "ungültig. Ein Import dieser Datenbank ist nicht möglich.\nSicherung einlesen "
        "fehlgeschlagen!");
    return kRestoreVersionEmpty;
  }
  // A right version text says nothing of the pages behind it.
  {
    TSQL reader;
    const bool sound = reader.OpenReadOnly(source) && reader.CheckDatabase(true) == TSQL::TCheck::Sound;
    reader.Close();
    if (!sound) {
      ReopenDatabase(databasePath);
      ShowError(std::string("Die gewählte Sicherungsdatei ist beschädigt. Ein Import dieser Datenbank ist "
                            "nicht möglich.") +
                kRestoreKeepsData);
      return kRestoreBackupDamaged;
    }
  }

  const bool direct = backupVersion == currentVersion;
  // A trigger would run inside the conversion already.
  if (HoldsForeignParts(source, direct)) {
    ReopenDatabase(databasePath);
    ShowForeignParts();
    return kRestoreForeignParts;
  }
  if (direct) {
    if (const std::string missing = MissingSchemaParts(source, databasePath); !missing.empty()) {
      ReopenDatabase(databasePath);
      ShowIncomplete(missing);
      return kRestoreBackupIncomplete;
    }
  }
  if (!direct) {
    // The upgrade only goes up, to the version of this program's database:
    // any version above that is of a newer program.
    const qvt::QVVersion backup{qvt::QVStringA(backupVersion)};
    if (backup > qvt::QVVersion(program.Major(), program.Minor(), 0, 0)) {
      ReopenDatabase(databasePath);
      ShowError(
          "Die zu importierende Datensicherung ist mit einer neueren als die momentan "
          "installierte VUMO Version erstellt worden.\nSie benötigen mindestens VUMO in "
          "Version " +
          backupVersion +
          " um diese Sicherung einzulesen.\nEs wurde keine Rücksicherung durchgeführt. Der "
          "aktuelle Datenbestand wird weiterhin verwendet.");
      return kRestoreBackupNewer;
    }
    ReopenDatabase(databasePath);
    const int answer = MessageDlg(
        "Sie möchten eine VUMO Datenbank importieren, die mit einer anderen Version von VUMO "
        "erstellt wurde.\nAktuelle VUMO Datenbank Version: " +
            currentVersion + "\nZu importierende Datenbank Version: " + backupVersion +
            "\n\nDie Datenbank muss zur Verwendung mit dieser VUMO Version konvertiert "
            "werden.\nMöchten Sie diesen Vorgang durchführen?",
        mtConfirmation, mbOKCancel);
    if (answer != mrOk) {
      ShowInformation(kCancelledText);
      return kRestoreDeclined;
    }
    Connection().Close();
  }

  int32_t code = kRestoreFailed;
  bool restored = false;
  if (direct) {
    if (!KeepReplacedDatabase(configuration)) {
      ReopenDatabase(databasePath);
      return kRestoreNoSafetyCopy;
    }
    restored = CopyFile(source, databasePath, false);
  } else {
    restored = ConvertAndRestore(source, databasePath, program, configuration, code);
    if (code == kRestoreNoTemporaryCopy) {
      ReopenDatabase(databasePath);
      return code;
    }
  }

  const bool reopened = ReopenDatabase(databasePath);
  // After a conversion the map holds the backup's configuration: load the
  // database's own, converted or current.
  if (!direct && reopened) ReloadConfiguration();
  if (code == kRestoreTemporaryConfiguration || code == kRestoreUpgradeFailed ||
      code == kRestoreBackupIncomplete || code == kRestoreNoSafetyCopy || code == kRestoreForeignParts)
    return code;
  restored = restored && reopened;

  if (showResult) {
    if (restored)
      ShowInformation("Sicherung erfolgreich eingelesen.\r\n\r\nBitte starten Sie VUMO neu.");
    else
      ShowError(
          "Sicherung einlesen fehlgeschlagen! Der aktuelle Datenbestand wird weiterhin "
          "verwendet.");
  }
  CheckIncompleteAUs();
  return restored ? kRestoreDone : kRestoreFailed;
}

namespace {

constexpr const char* kBackupFilter = "Datenbankdateien (*.db);;Alle Dateien (*)";

}  // namespace

int32_t BackupDatabaseCommand() {
  ReloadConfiguration();
  TFileDialogInfo info;
  info.title = "Datensicherung speichern";
  info.folder = BackupStartFolder();
  info.fileName = ManualBackupFileName(Date());
  info.filter = kBackupFilter;
  info.defaultSuffix = "db";
  info.save = true;
  std::string target;
  if (!SelectFile(info, target)) {
    ShowInformation(kCancelledText);
    return kBackupCommandCancelled;
  }
  const TWaitCursor wait;
  ProcessMessages();
  return BackupDatabase(target);
}

int32_t RestoreDatabaseCommand() {
  ReloadConfiguration();
  TFileDialogInfo info;
  info.title = "Datensicherung einlesen";
  info.folder = BackupStartFolder();
  info.filter = kBackupFilter;
  std::string source;
  if (!SelectFile(info, source)) {
    ShowInformation(kCancelledText);
    return kBackupCommandCancelled;
  }
  if (MessageDlg("Warnung! Der aktuelle Datenbestand wird durch das Zurücklesen der Sicherung "
                 "unwiderruflich gelöscht!\nSind Sie absolut sicher, dass Sie diesen Vorgang "
                 "durchführen möchten?",
                 mtWarning, mbOKCancel) != mrOk) {
    ShowInformation(kCancelledText);
    return kBackupCommandCancelled;
  }
  const TWaitCursor wait;
  ProcessMessages();
  return RestoreDatabase(source, true);
}
