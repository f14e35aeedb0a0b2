#pragma once
#include <string>
// The environment check after the data start-up: can the program work in its
// folders, and are inspectors recorded? One bit per finding.
#include <cstdint>

#include "Tperson.h"

// Findings of GetEnvironmentProblems.
constexpr int32_t kEnvDBDirNotWritable = 0x01;
constexpr int32_t kEnvImportDirMissing = 0x02;
constexpr int32_t kEnvBackupDirMissing = 0x04;
constexpr int32_t kEnvNoDefaultInspector = 0x08;
constexpr int32_t kEnvNoInspector = 0x10;
// Also set for an import folder the import must not work in: the root, the
// program folder, its DB, Backups, Reports or Icons, or a FAILED folder.
constexpr int32_t kEnvImportDirNotWritable = 0x20;

// A folder the import must not work in: it would create FAILED and its claim
// folder there and move files about among the program's own. The root, the
// program folder, its DB, Backups, Reports and Icons, and a FAILED folder;
// links followed.
bool IsForbiddenImportDir(const std::string& importDir);

// Whether the database folder took a probe file at the last check.
extern bool DBDirWritable;
// Whether the import folder took a probe file at the last check with the AU
// import switched on; other checks leave it as it was.
extern bool ImportDirWritable;
// Whether BackupDir named an existing folder at the last check.
extern bool BackupDirAccessible;

// The folder the import works in for the import folder typed (TABFileDir,
// or the "\ZQTAB" it falls back to): the one the last check reached through
// the installation's links (ResolvedThroughOwnLinks) when that check looked
// at the same text, else typed itself, which the import opens by the same
// rule. The configuration keeps typed.
std::string CheckedImportDir(const std::string& typed);

// Checks the folders (a probe file "__write_.chk" in the database folder and,
// with the AU import on, in the import folder) and the inspectors, sets the
// flags above and removes a restore's leftover temporary database. Never
// throws; 0 means no finding.
[[nodiscard]] int32_t GetEnvironmentProblems();
// As above; readFailed tells whether a read of the inspectors failed, so
// that 0x08 and 0x10 say nothing of what is stored.
[[nodiscard]] int32_t GetEnvironmentProblems(bool& readFailed);

// Whether Persons holds a non-deleted row and a default inspector with a
// non-zero ID can be loaded (Some), none (None), or a read failed (Failed).
// Throws as TPerson's load does. Needs no window, so the start-up and the
// inspector list share it.
TFound FindUsableDefaultInspector();
// FindUsableDefaultInspector gives Some.
bool hasDefaultInspector();
