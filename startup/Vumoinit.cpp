/*
 * Brings the import folder setting and the database version in line with the installed program at
 * start-up, and searches for set-aside AU records. The version check reloads the configuration,
 * compares the stored DBVersion with the program's major.minor and lets the updater run on an
 * older database only after a backup succeeded. The backup's path stays in a function-local
 * static, through which a caller can still name it after an upgrade that did not finish.
 * ProgramVersion must be set beforehand, as the target version is built from it.
 */
#include "Vumoinit.h"

#include "Aubits.h"
#include "FileSystem.h"
#include "Registry.h"
#include "Tdbtoolkit_old.h"
#include "Tvumoconfiguration.h"
#include "Tvumoupdater.h"
#include "UserInterface.h"
#include "Vumobackup.h"

std::atomic<bool> HasIncompleteAUs = false;

namespace {

std::string& PreUpgradeBackupPath() {
  static std::string path;
  return path;
}

qvt::QVVersion StoredDBVersion() { return qvt::QVVersion(qvt::QVStringA(GetConfigValue("DBVersion"))); }

void ShowBackupFailure(int32_t result, const std::string& backupPath) {
  std::string reason;
  if (result == kBackupNoFolder)
    reason = "Es ist kein Backupverzeichnis vorhanden.";
  else if (result == kBackupReopenFailed)
    reason =
        "Die Datenbank konnte nach dem Kopieren nach \"" + backupPath + "\" nicht wieder geöffnet werden.";
  else
    reason = "Die Datei \"" + backupPath + "\" konnte nicht geschrieben werden.";
  MessageDlg(
      "Vor dem Update der VUMO Datenbank auf die aktuelle Programmversion konnte keine "
      "Datensicherung angelegt werden.\n" +
          reason +
          "\n\nDie Datenbank wurde nicht aktualisiert. VUMO kann nicht gestartet werden.\n"
          "Bitte prüfen Sie das Backupverzeichnis und starten Sie VUMO erneut.",
      mtError, mbOK);
}

}  // namespace

bool FindIncompleteAUs(TSQL& connection) {
  // In the words of the hidden AUs' index, which holds every set-aside one:
  // the start reads those, not every AU of the history.
  return connection.Exec("SELECT ID FROM AUs WHERE IncompleteMask & " + std::to_string(imSetAside) +
                         " != 0 AND Deleted = 0 LIMIT 1") > 0;
}

void CheckIncompleteAUs() {
  // Cleared first, so without a connection the flag ends up false instead of keeping an earlier
  // answer.
  HasIncompleteAUs = false;
  if (DBConnection && FindIncompleteAUs(*DBConnection)) HasIncompleteAUs = true;
}

bool ReadRegistryImportDir() {
  TRegistry registry(HKEY_LOCAL_MACHINE);
  if (!registry.OpenKeyReadOnly(kVumoRegistryKey)) return false;
  const std::string inbox = registry.ReadString("AwnFilesInbox");
  // Written only when it changes, so a start as any other writes nothing
  // into the file before its check has read it.
  if (!inbox.empty() && DirectoryExists(inbox) && GetConfigValue("TABFileDir") != inbox)
    SetConfigValue("TABFileDir", inbox);
  registry.CloseKey();
  return true;
}

std::string PreUpgradeBackupName(const qvt::QVVersion& databaseVersion) {
  return std::string(kPreUpgradeBackupPrefix) + std::to_string(databaseVersion.Major()) + "." +
         std::to_string(databaseVersion.Minor()) + ".db";
}

bool DatabaseUpgradeDue() {
  const qvt::QVVersion stored = StoredDBVersion();
  return stored.IsValid() && stored < qvt::QVVersion(ProgramVersion.Major(), ProgramVersion.Minor(), 0, 0);
}

const std::string& LastPreUpgradeBackup() { return PreUpgradeBackupPath(); }

int32_t CheckDatabaseVersion() {
  PreUpgradeBackupPath().clear();
  ReloadConfiguration();
  const qvt::QVVersion stored = StoredDBVersion();
  if (!stored.IsValid()) return kDBVersionUnreadable;
  const qvt::QVVersion target(ProgramVersion.Major(), ProgramVersion.Minor(), 0, 0);
  if (stored == target) return kDBVersionCurrent;
  if (stored > target) return kDBVersionNewer;

  // No upgrade of a database that could not be saved first.
  std::string backupPath;
  const int32_t backup = BackupToDirectory(backupPath, PreUpgradeBackupName(stored));
  // Set before the updater runs and cleared only after success, so the incomplete return below
  // leaves the path readable.
  PreUpgradeBackupPath() = backup == kBackupDone ? backupPath : std::string();
  if (backup != kBackupDone) {
    ShowBackupFailure(backup, backupPath);
    return kDBVersionBackupFailed;
  }
  TVUMOUpdater updater;
  updater.Run();
  ReloadConfiguration();
  // The reloaded DBVersion alone decides whether the upgrade finished; Run reports nothing here.
  if (StoredDBVersion() != target) return kDBVersionUpgradeIncomplete;
  PreUpgradeBackupPath().clear();
  return kDBVersionCurrent;
}
