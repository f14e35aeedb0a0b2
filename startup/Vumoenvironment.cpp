#include "Vumoenvironment.h"

#include <fcntl.h>
#include <unistd.h>

#include <exception>
#include <string>

#include "AppPaths.h"
#include "FileSystem.h"
#include "Sqlclass.h"
#include "Strings.h"
#include "Tdbtoolkit_old.h"
#include "Tperson.h"
#include "Tvumoconfiguration.h"

bool DBDirWritable = false;
bool ImportDirWritable = false;
bool BackupDirAccessible = false;

namespace {

// The import folder the last check looked at, as typed and as resolved.
std::string checkedTyped;
std::string checkedResolved;

const char* const kProbeName = "__write_.chk";

// Creates, closes and deletes a probe file. The probe is created only as a
// new file and never through a link: whatever lies under its name in a shared
// folder (a crash's leftover, a planted link) is removed first, and a link
// that reappears makes the probe fail instead of truncating another file.
bool ProbeWritable(const std::string& path) {
  DeleteFile(path);
  const int fd = OpenFile(path, O_RDWR | O_CREAT | O_EXCL, 0600);
  if (fd < 0) return false;
  const bool closed = close(fd) == 0;
  return DeleteFile(path) && closed;
}

std::string ValueOf(const AnsiStringHash& configuration, const std::string& key) {
  const auto it = configuration.find(key);
  return it == configuration.end() ? std::string() : it->second;
}

// Persons holds rows (deleted ones count) but no default inspector loads: 0x08;
// no rows or no count: 0x10.
int32_t InspectorFindings(bool& readFailed) {
  if (DBConnection) DBConnection->ClearFault();  // the start tells a lock by it
  switch (FindInspector(true)) {
    case TFound::Failed:
      readFailed = true;
      return kEnvNoInspector;
    case TFound::None:
      return kEnvNoInspector;
    case TFound::Some:
      break;
  }
  TFound found = TFound::None;
  try {
    found = FindUsableDefaultInspector();
  } catch (const std::exception&) {
    // a row that does not read is no inspector to work with
  }
  switch (found) {
    case TFound::Some:
      return 0;
    case TFound::Failed:
      readFailed = true;
      break;
    case TFound::None:
      break;
  }
  return kEnvNoDefaultInspector;
}

}  // namespace

bool IsForbiddenImportDir(const std::string& importDir) {
  const std::string real = ResolvedThroughOwnLinks(importDir);
  if (real.empty()) return false;
  if (real == "/" || NameOf(real) == "FAILED") return true;
  for (const char* own : {"", "\\DB", "\\Backups", "\\Reports", "\\Icons"})
    if (IsSameFile(real, JoinPath(GetAppDir(), own))) return true;
  return false;
}

std::string CheckedImportDir(const std::string& typed) {
  return typed == checkedTyped && !checkedResolved.empty() ? checkedResolved : typed;
}

int32_t GetEnvironmentProblems() {
  bool readFailed = false;
  return GetEnvironmentProblems(readFailed);
}

int32_t GetEnvironmentProblems(bool& readFailed) {
  readFailed = false;
  int32_t mask = 0;
  // A copy, so looking keys up adds none to the shared map.
  const AnsiStringHash configuration = ConfigMap;
  const bool importOn = (StrToIntDef(ValueOf(configuration, "AUImport"), 0) & 1) != 0;
  const std::string importDir = ValueOf(configuration, "TABFileDir");

  if (importOn && !DirectoryExists(importDir)) mask |= kEnvImportDirMissing;
  if (!DirectoryExists(ValueOf(configuration, "BackupDir"))) mask |= kEnvBackupDirMissing;
  BackupDirAccessible = (mask & kEnvBackupDirMissing) == 0;

  const std::string databasePath = GetDatabasePath();
  const bool dbDirOk = ProbeWritable(JoinPath(GetAppDir(), std::string("\\DB\\") + kProbeName)) &&
                       FileExists(databasePath) && !FileIsReadOnly(databasePath);
  if (!dbDirOk) mask |= kEnvDBDirNotWritable;
  DBDirWritable = dbDirOk;

  if (importOn) {
    // Without its folder the import falls back to "\ZQTAB". Reached through
    // the installation's own links (a mount, a link the administrator set)
    // it is the folder they lead to; a link a member could have planted is
    // refused.
    const bool missing = (mask & kEnvImportDirMissing) != 0;
    const std::string typed = missing ? JoinPath(GetAppDir(), "\\ZQTAB") : importDir;
    const std::string resolved = ResolvedThroughOwnLinks(typed);
    const bool importOk = !resolved.empty() && (missing || !IsForbiddenImportDir(resolved)) &&
                          ProbeWritable(JoinPath(resolved, kProbeName));
    if (!importOk) mask |= kEnvImportDirNotWritable;
    ImportDirWritable = importOk;
    checkedTyped = typed;
    checkedResolved = importOk ? resolved : std::string();
  }

  mask |= InspectorFindings(readFailed);

  // The temporary copy of an interrupted restore.
  const std::string restoreLeftover = databasePath + "i";
  if (FileExists(restoreLeftover)) DeleteFile(restoreLeftover);
  return mask;
}

TFound FindUsableDefaultInspector() {
  if (const TFound any = FindInspector(); any != TFound::Some) return any;
  if (const TFound marked = FindDefaultInspector(); marked != TFound::Some) return marked;
  TPerson person;
  const TLoadResult loaded = person.LoadDefault();
  if (loaded.IsFailed()) return TFound::Failed;
  return loaded && person.ID != 0 ? TFound::Some : TFound::None;
}

bool hasDefaultInspector() { return FindUsableDefaultInspector() == TFound::Some; }
