#pragma once
// The first steps of the data start-up: the search for set-aside AU records,
// the import folder from the registry and the version check with its
// pre-upgrade backup and schema upgrade. The restore of a
// backup uses CheckIncompleteAUs as well.
#include <atomic>
#include <cstdint>
#include <string>

#include "Qvversion.h"

class TSQL;

// Results of CheckDatabaseVersion, passed on by InitConfiguration.
constexpr int32_t kDBVersionCurrent = 0;
// The upgrade ran, but the stored version is still not the program's.
constexpr int32_t kDBVersionUpgradeIncomplete = -5;
// The database is newer than the program; nothing was changed.
constexpr int32_t kDBVersionNewer = -6;
// The stored version is empty, unreadable or 0.0.0.0.
constexpr int32_t kDBVersionUnreadable = -7;
// The pre-upgrade backup could not be written, so the older database was not
// upgraded; the user has been told and the start ends.
constexpr int32_t kDBVersionBackupFailed = -10;

// Whether a non-deleted AU record carries the set-aside bit 0x2000000 of
// IncompleteMask; the AU list shows one more control then. The start's
// deferred check sets it from its own thread.
extern std::atomic<bool> HasIncompleteAUs;

// The search behind HasIncompleteAUs on the given connection; a failing
// query counts as no match. It reads every AU, so the start runs it after
// the main window shows (TDeferredDatabaseCheck).
bool FindIncompleteAUs(TSQL& connection);

// Sets HasIncompleteAUs by FindIncompleteAUs on DBConnection.
void CheckIncompleteAUs();

// The inbox folder of the device software (registry value AwnFilesInbox)
// replaces TABFileDir whenever it names an existing folder. False when the
// registry key cannot be opened.
bool ReadRegistryImportDir();

// "VUMO_PreUpgrade_" + major + "." + minor + ".db" of the database's version.
std::string PreUpgradeBackupName(const qvt::QVVersion& databaseVersion);

// Whether CheckDatabaseVersion would back up and upgrade: the stored
// DBVersion is valid and older than the program's major.minor.
bool DatabaseUpgradeDue();

// Compares DBVersion with the program's major.minor. An older database is
// backed up (PreUpgradeBackupName) and upgraded; when the backup fails, an
// error box says so and nothing is upgraded. Returns one of the codes above.
[[nodiscard]] int32_t CheckDatabaseVersion();

// The pre-upgrade backup of the last CheckDatabaseVersion when its upgrade
// did not finish; empty otherwise. The start's message names it.
const std::string& LastPreUpgradeBackup();
