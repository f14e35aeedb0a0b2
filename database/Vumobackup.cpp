#include "Vumobackup.h"

#include <algorithm>
#include <vector>

#include "AppPaths.h"
#include "DateTime.h"
#include "FileSystem.h"
#include "Sqlclass.h"
#include "Strings.h"
#include "Tvumoconfiguration.h"

namespace {

// BackupDir when it names an existing folder, else the program folder's
// "\Backups" when that exists; false when neither does.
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

// Opens the global connection on the database file and reads its schema, so
// a file that is no database does not pass as reopened.
bool ReopenDatabase(const std::string& databasePath) {
  return DBConnection->Open(databasePath) &&
         DBConnection->Exec("SELECT COUNT(*) FROM sqlite_master") >= 0;
}

}  // namespace

std::string AutoBackupFileName(TDateTime localTime) {
  return kAutoBackupPrefix + FormatDateTime("yyyy-mm-dd-hh-nn-ss", localTime) + ".db";
}

void PruneAutoBackups(const std::string& folder) {
  std::vector<std::string> names;
  for (const TFindEntry& entry : FindFiles(folder, std::string(kAutoBackupPrefix) + "*.db"))
    if (!entry.IsDirectory) names.push_back(entry.Name);
  if (names.size() <= static_cast<size_t>(kAutoBackupsKept)) return;
  // The time stamp in the name makes name order creation order.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return AnsiUpperCase(a) < AnsiUpperCase(b);
  });
  const size_t surplus = names.size() - kAutoBackupsKept;
  for (size_t i = 0; i < surplus; ++i) DeleteFile(JoinPath(folder, names[i]));
}

int32_t BackupToDirectory(std::string& backupPath, const std::string& fileName) {
  const std::string databasePath = GetDatabasePath();
  std::string folder;
  if (!FindBackupFolder(folder)) return kBackupNoFolder;
  PruneAutoBackups(folder);
  const std::string target =
      JoinPath(folder, fileName.empty() ? AutoBackupFileName(Now()) : fileName);

  if (DBConnection) DBConnection->Close();
  const bool copied = CopyFile(databasePath, target, false);
  const bool reopened = !DBConnection || ReopenDatabase(databasePath);

  backupPath = target;
  if (!copied) return kBackupCopyFailed;
  return reopened ? kBackupDone : kBackupReopenFailed;
}
