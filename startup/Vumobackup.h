#pragma once
// Whole-file copies of the database: the automatic and pre-upgrade backups
// into the backup folder. The global connection is closed around every copy
// and open on the database file again when a copy function returns.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

#include "DateTime.h"

class TSQL;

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
// Added to an automatic backup's name until its copy has passed the check.
inline constexpr const char* kUncheckedSuffix = ".pruefung";

// Results of WriteAutomaticBackup besides those above: the copy was deleted,
// because a write went into the database while it was copied, or because
// the copy fails the engine's quick check.
constexpr int32_t kBackupWrittenInto = -4;
constexpr int32_t kBackupCopyUnsound = -5;

// The automatic backups of a folder that the pruning after a new one keeps.
constexpr int kAutoBackupsKept = 10;

// The backup folder: BackupDir when set and existing, else the program
// folder's "\Backups" when that exists (never created); false when neither
// does. It reads the configuration map: the main thread's.
bool FindBackupFolder(std::string& folder);

// Copies the database file into the backup folder under fileName, or under
// "VUMO_AutoBackup_" + local time "yyyy-mm-dd-hh-nn-ss" + ".db" when
// fileName is empty. An existing file of that name is replaced
// (WriteOutputFile as a backup: never a file of the database's folder, never
// a link, pipe or folder there). Nothing is pruned. backupPath receives the target, also when the copy
// failed; it stays as it was when there is no backup folder. copied, when given, counts the bytes copied so
// far. It closes and reopens the global connection: no other thread may use that connection while it runs.
[[nodiscard]] int32_t BackupToDirectory(std::string& backupPath, const std::string& fileName,
                                        std::atomic<std::uint64_t>* copied = nullptr);

// What the thread that makes the automatic backup shares with the one that
// watches it.
class TAutoBackupControl {
 public:
  std::atomic<std::uint64_t> copied{0};  // bytes of the copy so far
  // Called on the backup's thread once the copy is written, before it is
  // judged; for tests.
  std::function<void()> written;
  // From any thread: the copy stops, the check of the copy is broken off,
  // and what was written is deleted.
  void Cancel();
  bool Cancelled() const { return cancelled_; }

 private:
  friend int32_t WriteAutomaticBackup(const std::string&, const std::string&, std::string&,
                                      TAutoBackupControl&);
  std::atomic<bool> cancelled_{false};
  std::mutex mutex_;  // guards reading_
  TSQL* reading_ = nullptr;
};

// The automatic backup of the database at databasePath into folder
// (FindBackupFolder), for a thread beside the program's own use of the
// database: the global connection is neither used nor closed. The copy
// counts only when no write went into the database while it was copied and
// it passes the engine's quick check; only then does it get its name
// (until then the name + kUncheckedSuffix) and are the folder's automatic
// backups pruned to the kAutoBackupsKept newest. A copy that does not count,
// or one broken off, is deleted. backupPath receives the target.
[[nodiscard]] int32_t WriteAutomaticBackup(const std::string& databasePath, const std::string& folder,
                                           std::string& backupPath, TAutoBackupControl& control);

// Deletes the temporary files a copy left in the database's folder and the
// backup folders when an earlier process died in it (RemoveStaleWriteFiles),
// and the private folder of a restore of this user that did not end, with
// what it held (and the conversion copy beside the database an earlier
// version left).
void RemoveLeftoverWriteFiles();

// Deletes all but the kAutoBackupsKept newest automatic backups of folder
// (names compared without regard to case, oldest first). Folders and other files are left
// alone; a file that cannot be deleted is skipped.
void PruneAutoBackups(const std::string& folder);

// The automatic backup name for the local time value.
std::string AutoBackupFileName(TDateTime localTime);

// Manual backup and restore --------------------------------------------------

// Results of BackupDatabase.
constexpr int32_t kManualBackupDone = 0;
constexpr int32_t kManualBackupIsDatabase = -1;  // the target is the database file itself
constexpr int32_t kManualBackupNoDatabase = -2;  // the database path is empty
constexpr int32_t kManualBackupNoTarget = -3;    // the target path is empty
constexpr int32_t kManualBackupCopyFailed = -4;  // copy failed (or the database did not reopen)
// The target is a file of the database's folder or no regular file (RefusedOutputFile).
constexpr int32_t kManualBackupRefusedTarget = -5;
// The user cancelled the copy; a file at the target is as it was.
constexpr int32_t kManualBackupCancelled = -6;

// Results of RestoreDatabase.
constexpr int32_t kRestoreDone = 0;
constexpr int32_t kRestoreIsDatabase = -1;  // the chosen file is the database file itself
constexpr int32_t kRestoreNoDatabase = -2;  // the database path is empty
constexpr int32_t kRestoreNoSource = -3;    // the chosen path is empty
// The chosen file does not exist, is no regular file or is reached through
// a link others could have put on its path.
constexpr int32_t kRestoreSourceMissing = -4;
constexpr int32_t kRestoreVersionUnreadable = -5;  // no database of this program
constexpr int32_t kRestoreVersionEmpty = -6;
constexpr int32_t kRestoreBackupNewer = -7;  // written by a newer program
constexpr int32_t kRestoreDeclined = -8;     // the user declined the conversion
constexpr int32_t kRestoreNoTemporaryCopy = -9;
constexpr int32_t kRestoreTemporaryConfiguration = -10;
constexpr int32_t kRestoreUpgradeFailed = -11;
// The converted version is not the program's, or the checked copy could not
// be put in the database's place; nothing was changed.
constexpr int32_t kRestoreFailed = -12;
// The backup fails the engine's integrity check (a damaged page, a file cut
// short); nothing was changed.
constexpr int32_t kRestoreBackupDamaged = -13;
// The backup (after its conversion) lacks tables or columns that a database
// of its version has; nothing was changed.
constexpr int32_t kRestoreBackupIncomplete = -14;
// The database about to be replaced could not be kept in the backup folder
// first; nothing was changed.
constexpr int32_t kRestoreNoSafetyCopy = -15;

// The backup holds a trigger, a view, or (after its conversion) a table
// that no database of this program has; nothing was changed.
constexpr int32_t kRestoreForeignParts = -16;
// One of the program's tables is something else in the backup (a view).
constexpr int32_t kRestoreNotATable = -17;
// One of the program's tables has other columns or constraints.
constexpr int32_t kRestoreTableDiffers = -18;
// The backup holds an index the program does not make.
constexpr int32_t kRestoreForeignIndex = -19;
// The backup's configuration has more than one row.
constexpr int32_t kRestoreConfigurationRows = -20;
// Code -21 was the refusal of checks that took long; none are refused for it.
// No database of the backup's version to compare its schema with (neither
// the factory database nor the current one).
constexpr int32_t kRestoreNoReference = -22;
// The checked copy is in the database's place, but the database does not
// open on it: the database was changed, and the one it replaced is kept in
// the backup folder.
constexpr int32_t kRestoreInstalledNotReopened = -23;

// The user cancelled the copy or the checks; nothing was changed.
constexpr int32_t kRestoreCancelled = -24;
// The chosen file is larger than the pages its header counts, or, where
// the header does not keep that count, than its last page the engine finds
// in use (nothing was copied), or it, or what lies beside it, grew past its
// size at the check while it was copied (nothing was installed).
constexpr int32_t kRestoreSizeDisagrees = -25;
// The chosen file would not fit in the free space of the database's
// folder; nothing was copied.
constexpr int32_t kRestoreNoSpace = -26;
// Beside the chosen file (its "-journal" or "-wal") stands something that
// is no regular file (a link, a pipe, a folder); nothing was read.
constexpr int32_t kRestoreBesideNotRegular = -27;

// Name prefix of the copy a restore keeps of the database it replaces.
inline constexpr const char* kBeforeRestorePrefix = "VUMO_VorWiederherstellung_";

// The menu commands' result when the user cancelled before anything ran.
constexpr int32_t kBackupCommandCancelled = 1;

// Copies the database file to target (an existing file is replaced). Refuses
// the database file itself, decided on the resolved path, so another spelling
// of the same file is refused too, and what RefusedOutputFile refuses a
// backup (a backup of the backup folder may be replaced). The global connection is closed for the
// copy and open on the database file again when it returns. On success
// LastBackupDate becomes today ("yyyy-mm-dd"). The copy runs beside the
// window (RunLongWork); the user's cancel there leaves a file at target as
// it was, is told as "Der Vorgang wurde abgebrochen." and gives
// kManualBackupCancelled. Every outcome is told in a box.
[[nodiscard]] int32_t BackupDatabase(const std::string& target);

// Replaces the database file by the backup source. The chosen file and the
// files beside it are only read (regular files only, reached through the
// installation's own links alone; the box of a refusal names the link or
// what stands there):
// a private copy of the backup with what its journal or write-ahead log
// holds (TSQL::CopyFolded, "VUMO.dbi" in a folder ".vumo-restore-" + six
// characters beside the database that only this user enters, reached
// through its held descriptor) is checked, converted when older and
// installed, that very file. No copy writes more than the chosen file and
// what lies beside it measured at the check, nor more than the free space
// measured then. What
// the program derives from the records (DropDerivedData: the kept counts,
// sets and sums, the search tables, the lookup indexes, the planner's
// statistics) is dropped from the copy first, whatever the backup holds
// under those names; the start makes it anew from the rows, and until then
// the lists count and search the records. The installed file is the backup
// without it. The
// copy must pass the engine's integrity check and hold a configuration of
// one row in a table with a version of four numbers, and no trigger or
// view: the same version as the database goes on directly; a version above
// the program's database version (major.minor.0.0) is refused as newer; an
// older one is converted, after the user's confirmation, by the schema
// upgrader and goes on only when it reaches the program's major.minor. At
// that version its schema must be the factory database's of the version
// (else the current database's) without what the program derives: every
// table with its columns, written as there, and no other table, view or
// index than the engine's own and the old configuration an upgrade keeps.
// The header's size (where the header does not keep it, the end of the
// pages in use, judged in the file where it lies) and the free space are
// checked before a byte is copied; the copy and the checks run beside the window
// (RunLongWork), and the user's cancel there ends the restore with nothing
// changed (kRestoreCancelled). Before the
// database file is replaced it is kept in the backup folder as
// "VUMO_VorWiederherstellung_" + local time "yyyy-mm-dd-hh-nn-ss" + ".db"
// (the program folder's "\Backups" is made when there is no backup folder);
// then the checked copy is renamed over it. The database file is not
// touched on any other failure than kRestoreInstalledNotReopened, after
// which the connection is not usable; on every other return it is open on
// the database file again, and after a conversion ConfigMap holds the
// database's configuration. showResult: whether the closing success or
// failure box is shown (every other box always is, the box of
// kRestoreInstalledNotReopened too). Ends with
// CheckIncompleteAUs once the restore has run.
[[nodiscard]] int32_t RestoreDatabase(const std::string& source, bool showResult);

// Puts the pre-upgrade backup source back over a database that a newer
// program has changed, as RestoreDatabase does without its closing box: the
// backup of this program's database version goes on directly (whatever the
// current database's version), and it passes the same checks; the replaced
// database is kept in the backup folder first, and keptAt receives where
// (empty when it was not kept).
[[nodiscard]] int32_t RestorePreUpgradeBackup(const std::string& source, std::string& keptAt);

// Runs once a restore has put its checked copy in the database's place,
// before the database is opened on it again; for tests.
extern std::function<void()> RestoreInstalled;

// "VUMO-DB-Backup-" + the day as "yyyy-mm-dd" + ".db".
std::string ManualBackupFileName(TDateTime day);

// The main window's backup command: the configuration reloaded, a save
// picker proposing ManualBackupFileName(today), starting in BackupDir when
// that folder exists, then BackupDatabase beside the window. A cancelled
// picker is told as "Der Vorgang wurde abgebrochen." and gives
// kBackupCommandCancelled.
[[nodiscard]] int32_t BackupDatabaseCommand();

// The main window's restore command: the configuration reloaded, an open
// picker (starting as above), the warning that the current data will be
// replaced (OK and Cancel), then RestoreDatabase with the closing box under
// the wait window. Cancelling either is told as "Der Vorgang wurde
// abgebrochen." and gives kBackupCommandCancelled.
[[nodiscard]] int32_t RestoreDatabaseCommand();
