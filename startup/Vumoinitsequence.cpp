#include "Vumoinitsequence.h"

#include <unistd.h>

#include <utility>

#include "AppPaths.h"
#include "FileSystem.h"
#include "FormatSettings.h"
#include "Sqlclass.h"
#include "Tvumoconfiguration.h"
#include "Vumobackup.h"
#include "Vumobadgemigration.h"
#include "Vumoenvironment.h"
#include "Vumoinit.h"

namespace {

const qvt::QVVersion kProgramVersion(5, 8, 38, 0);

TFirstStartInspectorDialog& FirstStartDialog() {
  static TFirstStartInspectorDialog dialog;
  return dialog;
}

void DropConnection() {
  delete DBConnection;
  DBConnection = nullptr;
}

// The connection stays open on a damaged database, and ConfigMap holds at
// least a DBVersion, which a restore compares with the backup's.
int32_t DamagedDatabase() {
  if (!LoadConfiguration() || GetConfigValue("DBVersion").empty())
    ConfigMap["DBVersion"] =
        qvt::QVVersion(kProgramVersion.Major(), kProgramVersion.Minor(), 0, 0).ToString().StdStr();
  return kInitConfigDamaged;
}

// A read of our own tables failed, or the configuration has no row: the
// file is damaged, never empty, unless another program holds it (the start
// may then be tried again).
int32_t FailedRead() {
  const int32_t fault = DBConnection->FaultCode() & 0xff;
  ConfigInitialized = false;
  if (fault != 5 && fault != 6) return DamagedDatabase();  // SQLITE_BUSY, SQLITE_LOCKED
  DropConnection();
  return kInitConfigLocked;
}

// The check at opening; full reads every page, else only the header and the
// schema are read here and the rest after the main window shows.
int32_t CheckOpenedDatabase(bool full) {
  switch (full ? DBConnection->CheckDatabase() : DBConnection->CheckHeaderAndSchema()) {
    case TSQL::TCheck::Sound:
    case TSQL::TCheck::NoDatabase:  // the configuration query tells that one
      return kInitConfigReady;
    case TSQL::TCheck::Locked:
      DropConnection();
      return kInitConfigLocked;
    case TSQL::TCheck::Damaged:
    case TSQL::TCheck::Interrupted:  // nothing breaks this connection off
      break;
  }
  return DamagedDatabase();
}

// The form reads and writes dates as stored, so the date settings are those
// of the main window while it is open, and the caller's again afterwards.
bool ShowFirstStartDialog() {
  const TDateFormatScope dates('-', "yyyy/mm/dd");
  const TFirstStartInspectorDialog& dialog = FirstStartDialog();
  return dialog && dialog();
}

// What the opened file is, before any of its pages is read: ours (an SQLite
// database with the configuration table), none of ours (zero bytes, random
// bytes, zeros, a destroyed header, another program's database), or locked
// by another program, or not readable now (an I/O error, no rights).
enum class TDatabaseShape { Ours, NotOurs, Locked, Unreadable };

TDatabaseShape DatabaseShape() {
  DBConnection->ClearFault();
  const int32_t rows = DBConnection->Exec(
      "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = 'VUMOConfiguration'");
  if (rows < 0) {
    const int32_t fault = DBConnection->FaultCode() & 0xff;
    DBConnection->ClearFault();
    switch (fault) {
      case 0:   // refused as a statement: the file is no database of ours
      case 11:  // SQLITE_CORRUPT
      case 26:  // SQLITE_NOTADB
        return TDatabaseShape::NotOurs;
      case 5:  // SQLITE_BUSY
      case 6:  // SQLITE_LOCKED
        return TDatabaseShape::Locked;
      default:
        return TDatabaseShape::Unreadable;
    }
  }
  std::string count;
  DBConnection->GetValue(0, 0, count);
  return count == "1" ? TDatabaseShape::Ours : TDatabaseShape::NotOurs;
}

}  // namespace

TFirstStartInspectorDialog SetFirstStartInspectorDialog(TFirstStartInspectorDialog dialog) {
  return std::exchange(FirstStartDialog(), std::move(dialog));
}

int32_t InitSequence(int32_t& detail) {
  const int32_t configuration = InitConfiguration();
  if (configuration != kInitConfigReady) {
    detail = configuration;
    return kInitSequenceConfigFailed;
  }
  bool readFailed = false;
  const int32_t problems = GetEnvironmentProblems(readFailed);
  if (readFailed) {
    detail = FailedRead();
    return kInitSequenceConfigFailed;
  }
  if (problems != 0) {
    detail = problems;
    return kInitSequenceEnvironment;
  }
  return kInitSequenceReady;
}

int32_t InitConfiguration() {
  if (ConfigInitialized) return kInitConfigReady;
  ProgramVersion = kProgramVersion;
  // The upgrade, here or in a later restore, needs the record classes.
  InstallRecordUpgradeServices();

  const std::string databasePath = GetDatabasePath();
  // A user outside the group may not look into the data folder: what is
  // there is unknown, and no first start.
  if (!MayEnterFolder(FolderOf(databasePath))) return kInitConfigOpenFailed;
  // Only where nothing stands is the start a first start.
  const bool firstStart = EntryKind(databasePath) == TEntryKind::Missing;
  // A link is not followed either: another member of the group may have
  // put it there.
  if (!firstStart && EntryKind(databasePath) != TEntryKind::Regular) return kInitConfigNotAFile;
  if (firstStart) {
    // Whole or not at all under the real name: a start that dies in the copy
    // leaves only the temporary file, which the next first start replaces.
    const std::string factoryPath = GetFactoryDatabasePath();
    const std::string temporary = databasePath + ".tmp";
    DeleteFile(temporary);
    if (!FileExists(factoryPath) || !CopyFile(factoryPath, temporary, true)) return kInitConfigNoDatabase;
    if (MoveFile(temporary, databasePath) != TMoveResult::Moved) {
      DeleteFile(temporary);
      return kInitConfigNoDatabase;
    }
  }

  delete DBConnection;
  DBConnection = new TSQL;
  if (!DBConnection->Open(databasePath)) {
    DropConnection();
    return kInitConfigOpenFailed;
  }
  switch (DatabaseShape()) {
    case TDatabaseShape::Ours:
      break;
    case TDatabaseShape::Locked:
      DropConnection();
      return kInitConfigLocked;
    case TDatabaseShape::NotOurs:
      return DamagedDatabase();
    case TDatabaseShape::Unreadable:
      DropConnection();
      return kInitConfigOpenFailed;
  }
  if (const int32_t opened = CheckOpenedDatabase(false); opened != kInitConfigReady) return opened;
  DBConnection->ClearFault();
  if (!LoadConfiguration()) return FailedRead();
  // A copy cut short by the end of an earlier process leaves its temporary file.
  RemoveLeftoverWriteFiles();
  // An upgrade writes into the file: a damaged one is found before it.
  if (DatabaseUpgradeDue()) {
    if (const int32_t checked = CheckOpenedDatabase(true); checked != kInitConfigReady) return checked;
  }
  // The search for set-aside AUs reads every AU: the deferred check runs it
  // once the main window shows.
  ConfigInitialized = true;

  if (firstStart) {
    // The folders the settings name, and the import's FAILED, may not have
    // come with the program: without them the first start would report its
    // own folders missing and could make no backup.
    for (const char* sub : {"\\Backups", "\\ZQTAB", "\\ZQTAB\\FAILED"}) {
      const std::string path = JoinPath(GetAppDir(), sub);
      if (!DirectoryExists(path)) CreateDir(path);
    }
    SetConfigValue("BackupDir", JoinPath(GetAppDir(), "\\Backups"));
    SetConfigValue("TABFileDir", JoinPath(GetAppDir(), "\\ZQTAB"));
  }
  ReadRegistryImportDir();

  const int32_t result = CheckDatabaseVersion();
  // The user has been told; the start ends before anything is written into
  // the database that could not be saved.
  if (result == kDBVersionBackupFailed) return result;
  // An upgrade that stopped part-way leaves a schema between two versions:
  // no record is read from it (a column may be missing), and the start's box
  // names the backup made before it.
  if (result == kDBVersionUpgradeIncomplete) return result;

  if (!firstStart) {
    DBConnection->ClearFault();
    switch (FindUsableDefaultInspector()) {
      case TFound::Some:
        return result;
      case TFound::Failed:
        return FailedRead();
      case TFound::None:
        break;
    }
  }
  if (!ShowFirstStartDialog()) return kInitConfigDialogNotConfirmed;
  ReloadConfiguration();
  return result;
}

std::string RefusedDatabaseAccess(int32_t code) {
  const std::string databasePath = GetDatabasePath();
  const std::string folder = FolderOf(databasePath);
  if (code == kInitConfigOpenFailed) {
    if (std::string refused = RefusedByPermissions(folder, X_OK); !refused.empty()) return refused;
    return RefusedByPermissions(databasePath, R_OK);
  }
  // A first start copies the factory file into the folder.
  if (code == kInitConfigNoDatabase && FileExists(GetFactoryDatabasePath())) {
    if (std::string refused = RefusedByPermissions(folder, W_OK | X_OK); !refused.empty()) return refused;
    return RefusedByPermissions(GetFactoryDatabasePath(), R_OK);
  }
  return "";
}
