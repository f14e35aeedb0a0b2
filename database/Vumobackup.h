#pragma once
// Whole-file copies of the database: the automatic and pre-upgrade backups
// into the backup folder. The global connection is closed around every copy
// and open on the database file again when a copy function returns.
#include <cstdint>
#include <string>

#include "DateTime.h"

// Results of BackupToDirectory.
constexpr int32_t kBackupDone = 0;
constexpr int32_t kBackupCopyFailed = -1;
constexpr int32_t kBackupNoFolder = -2;
// The copy was written, but the database could not be opened again after it
// (a failure, never a successful backup).
constexpr int32_t kBackupReopenFailed = -3;

// Name prefixes of the backups this unit writes.
inline constexpr const char* kAutoBackupPrefix = "VUMO_AutoBackup_";
inline constexpr const char* kPreUpgradeBackupPrefix = "VUMO_PreUpgrade_";

// The automatic backups of a folder that survive the pruning before a backup.
constexpr int kAutoBackupsKept = 9;

// Copies the database file into the backup folder (BackupDir when set and
// existing, else the program folder's "\Backups" when that exists; never
// created) under fileName, or under "VUMO_AutoBackup_" + local time
// "yyyy-mm-dd-hh-nn-ss" + ".db" when fileName is empty. An existing file of
// that name is replaced. The folder's automatic backups are pruned first.
// backupPath receives the target, also when the copy failed; it stays as it
// was when there is no backup folder.
int32_t BackupToDirectory(std::string& backupPath, const std::string& fileName);

// Deletes all but the nine newest automatic backups of folder (names compared
// without regard to case, oldest first). Folders and other files are left
// alone; a file that cannot be deleted is skipped.
void PruneAutoBackups(const std::string& folder);

// The automatic backup name for the local time value.
std::string AutoBackupFileName(TDateTime localTime);
