#include "Vumobackup.h"

#include <algorithm>
#include <cctype>
#include <chrono>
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
#include "Tvumoindexes.h"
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

// The private folder a restore checks and converts its copy of the backup in.
constexpr const char* kRestoreFolderPrefix = ".vumo-restore-";

}  // namespace

bool FindBackupFolder(std::string& folder) {
  const std::string configured = GetConfigValue("BackupDir");
  if (!configured.empty() && DirectoryExists(configured)) {
    folder = configured;
    // Its backups are replaced by backups only.
    AddBackupFolder(folder);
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
  TPrivateFolder::RemoveLeftovers(JoinPath(GetAppDir(), "\\DB"), kRestoreFolderPrefix);
  RemoveStaleWriteFiles(JoinPath(GetAppDir(), "\\Backups"));
  std::string folder;
  if (FindBackupFolder(folder)) {
    RemoveStaleWriteFiles(folder);
    // Automatic backups whose check a process did not live to end.
    for (const TFindEntry& entry : FindFiles(folder, std::string(kAutoBackupPrefix) + "*" + kUncheckedSuffix))
      if (!entry.IsDirectory && !entry.IsLink) DeleteFile(JoinName(folder, entry.Name));
  }
}

int32_t BackupToDirectory(std::string& backupPath, const std::string& fileName,
                          std::atomic<std::uint64_t>* copied) {
  const std::string databasePath = GetDatabasePath();
  std::string folder;
  if (!FindBackupFolder(folder)) return kBackupNoFolder;
  const std::string target = JoinPath(folder, fileName.empty() ? AutoBackupFileName(Now()) : fileName);

  if (DBConnection) DBConnection->Close();
  const bool written = WriteOutputFile(target, TOutputKind::Backup, [&databasePath, copied](int out) {
    return CopyFileInto(databasePath, out, copied);
  });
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
  // Until it has passed its check the copy has a name no start counts as a
  // backup, so a process ended meanwhile costs no good old one.
  const std::string unchecked = target + kUncheckedSuffix;
  // No lock is held while the file is copied, so the user's saves go on; a
  // commit meanwhile shows in the data version, and that copy is not kept.
  TSQL source;
  std::string before, after;
  if (!source.OpenReadOnly(databasePath) || !ReadDataVersion(source, before)) return kBackupCopyFailed;
  const bool written = WriteOutputFile(unchecked, TOutputKind::Backup, [&databasePath, &control](int out) {
    return CopyFileInto(databasePath, out, &control.copied, &control.cancelled_);
  });
  if (!written) return kBackupCopyFailed;
  if (control.written) control.written();
  const bool unchanged = ReadDataVersion(source, after) && after == before;
  source.Close();
  if (!unchanged || control.Cancelled()) {
    DeleteFile(unchecked);
    return unchanged ? kBackupCopyFailed : kBackupWrittenInto;
  }

  TSQL copy;
  TSQL::TCheck check = TSQL::TCheck::Damaged;
  bool opened = false;
  {
    const std::lock_guard<std::mutex> lock(control.mutex_);
    opened = !control.cancelled_ && copy.OpenReadOnly(unchecked);
    if (opened) control.reading_ = &copy;
  }
  if (opened) check = copy.CheckDatabase();
  {
    const std::lock_guard<std::mutex> lock(control.mutex_);
    control.reading_ = nullptr;
  }
  copy.Close();
  if (check != TSQL::TCheck::Sound) {
    DeleteFile(unchecked);
    return control.Cancelled() ? kBackupCopyFailed : kBackupCopyUnsound;
  }
  if (!RenameOver(unchecked, target)) {
    DeleteFile(unchecked);
    return kBackupCopyFailed;
  }
  // Only a good new backup may cost an old one.
  PruneAutoBackups(folder);
  return kBackupDone;
}

// Manual backup and restore --------------------------------------------------

namespace {

constexpr const char* kCancelledText = "Der Vorgang wurde abgebrochen.";
// What the wait window says while a copy or check runs.
constexpr const char* kReadingText = "Sicherung wird gelesen …";
constexpr const char* kCheckingText = "Sicherung wird geprüft …";
constexpr const char* kKeepingText = "Aktuelle Datenbank wird gesichert …";
constexpr const char* kBackingUpText = "Datensicherung wird geschrieben …";
constexpr const char* kNotPossible = " Ein Import dieser Datenbank ist nicht möglich.";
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

// Dialog start folder: BackupDir when it names an existing folder.
std::string BackupStartFolder() {
  const std::string configured = GetConfigValue("BackupDir");
  return !configured.empty() && DirectoryExists(configured) ? configured : std::string();
}

std::string Quoted(const std::string& text) { return "\"" + text + "\""; }

// The user's cancel of one restore's checks: every statement of theirs
// breaks off then, and the restore ends with nothing changed.
class TCheckStop {
 public:
  explicit TCheckStop(TLongWork& work) : work(work) {}
  void Bound(TSQL& reader) {
    reader.SetProgressHandler(1000, [this] { return work.Cancelled(); });
  }
  bool Expired() const { return work.Cancelled(); }
  TLongWork& work;
};

// The outcome of a check: kRestoreDone when it passes, else the refusal's
// code and its box.
struct TVerdict {
  int32_t code = kRestoreDone;
  std::string text;
  bool Passed() const { return code == kRestoreDone; }
};

TVerdict Refusal(int32_t code, const std::string& text) { return {code, text + kRestoreKeepsData}; }

// The user cancelled: told as such, not as a refusal.
TVerdict Stopped() { return {kRestoreCancelled, ""}; }

const std::string kDamagedText =
    "Die gewählte Sicherungsdatei ist beschädigt. Ein Import dieser Datenbank ist nicht möglich.";
const std::string kSourceUnreadableText =
    "Die gewählte Sicherungsdatei existiert nicht oder ist nicht lesbar.\nSicherung einlesen fehlgeschlagen!";

const std::string kVersionUnreadableText =
    "Die VUMO Version, mit der die zu importierende Datenbank erstellt wurde, kann nicht "
    "ermittelt werden. Ein Import dieser Datenbank ist nicht möglich.\nSicherung "
    "einlesen fehlgeschlagen!";

// SQL text as the engine keeps it, compared without regard to quotes around
// names, letter case outside literals and spacing: an upgraded database and
// a new one read alike.
std::string NormalisedSql(const std::string& sql) {
  const auto punctuation = [](char c) { return c == '(' || c == ')' || c == ','; };
  std::string out;
  bool blank = false, literal = false;
  for (const char c : sql) {
    if (literal) {
      out += c;
      if (c == '\'') literal = false;
      continue;
    }
    if (c == '"' || c == '`' || c == '[' || c == ']') continue;
    if (std::isspace(static_cast<unsigned char>(c))) {
      blank = true;
      continue;
    }
    if (blank && !out.empty() && !punctuation(out.back()) && !punctuation(c)) out += ' ';
    blank = false;
    if (c == '\'') literal = true;
    out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return out;
}

// One entry of a database's schema.
struct TSchemaObject {
  std::string type;  // table, view, index, trigger
  std::string name;  // as written
  std::string table;
  std::string sql;  // empty for the indexes a table's constraints make
};

// The schema of a database file, keyed by the upper-cased name (the engine
// does not tell case in names), with the columns of its tables (upper-cased
// name to name as written) and DBVersion.
struct TSchemaOf {
  std::map<std::string, TSchemaObject> objects;
  std::map<std::string, std::map<std::string, std::string>> columns;
  std::string version;
  bool Has(const std::string& name, const char* type) const {
    const auto found = objects.find(AnsiUpperCase(name));
    return found != objects.end() && found->second.type == type;
  }
};

// Reads the schema of the file at path, opened read-only, until cancelled;
// its configuration only when it is one table. mustBeSound: a damaged file
// says nothing.
bool ReadSchema(const std::string& path, TSchemaOf& schema, TCheckStop& stop, bool mustBeSound = false) {
  TSQL reader;
  if (!FileExists(path) || !reader.OpenReadOnly(path)) return false;
  stop.Bound(reader);
  if (mustBeSound && reader.CheckDatabase() != TSQL::TCheck::Sound) return false;
  const int32_t rows = reader.Exec("SELECT type, name, tbl_name, sql FROM sqlite_master");
  if (rows < 0) return false;
  for (int32_t row = 0; row < rows; ++row) {
    TSchemaObject object;
    reader.GetValue(0, row, object.type);
    reader.GetValue(1, row, object.name);
    reader.GetValue(2, row, object.table);
    reader.GetValue(3, row, object.sql);
    schema.objects[AnsiUpperCase(object.name)] = object;
  }
  for (const auto& [key, object] : schema.objects) {
    if (object.type != "table") continue;
    const int32_t count = reader.ExecBound("SELECT name FROM pragma_table_info(?)", {object.name});
    if (count < 0) return false;
    auto& columns = schema.columns[key];
    for (int32_t row = 0; row < count; ++row) {
      std::string column;
      reader.GetValue(0, row, column);
      columns.emplace(AnsiUpperCase(column), column);
    }
  }
  if (schema.Has("VUMOConfiguration", "table") && reader.Exec("SELECT DBVersion FROM VUMOConfiguration") > 0)
    reader.GetValue(0, 0, schema.version);
  return !stop.Expired();
}

// The schema a database of version has: the factory database's when it is of
// that version, else the current database's when that is of that version and
// sound (a damaged one says nothing); false when neither is.
bool ReferenceSchema(const std::string& version, TSchemaOf& reference, TCheckStop& stop) {
  const qvt::QVVersion wanted{qvt::QVStringA(version)};
  const std::string databasePath = GetDatabasePath();
  for (const std::string& path : {GetFactoryDatabasePath(), databasePath}) {
    TSchemaOf schema;
    if (ReadSchema(path, schema, stop, path == databasePath) &&
        qvt::QVVersion(qvt::QVStringA(schema.version)) == wanted) {
      reference = std::move(schema);
      return true;
    }
  }
  return false;
}

// A version as this program writes it: four numbers, none with a leading zero.
bool IsFourPartVersion(const std::string& text) {
  static const std::regex pattern(R"((0|[1-9][0-9]{0,4})(\.(0|[1-9][0-9]{0,4})){3})");
  return std::regex_match(text, pattern);
}

std::string Joined(const std::vector<std::string>& parts) {
  std::string text;
  for (size_t i = 0; i < parts.size() && i < 5; ++i) text += (i ? ", " : "") + parts[i];
  if (parts.size() > 5) text += " und weitere";
  return text;
}

// Neither the factory database nor the current one says what a database of
// ours holds.
TVerdict NoReference() {
  return Refusal(kRestoreNoReference, "Die Sicherung kann nicht geprüft werden: Die VUMO Werksdatenbank " +
                                          Quoted(GetFactoryDatabasePath()) +
                                          " fehlt oder hat nicht die Version der Sicherung.");
}

TVerdict ForeignParts(const std::string& what) {
  return Refusal(kRestoreForeignParts,
                 "Die Sicherung enthält Teile, die nicht zu VUMO gehören: " + what + ".");
}

TVerdict NotATable(const TSchemaObject& object) {
  return Refusal(kRestoreNotATable,
                 "In der Sicherung ist " + Quoted(object.name) + " keine Tabelle, sondern " +
                     (object.type == "view" ? "eine Sicht" : "ein " + object.type) + "." + kNotPossible);
}

// Which of a backup's parts no database of any version of this program has:
// a trigger (ours, those of the tables kept in step, went with what the
// program derives) or a view ours does not have (its text is compared at the
// program's version); a view under one of our tables' names is no table.
TVerdict TriggersAndViews(const TSchemaOf& candidate, const TSchemaOf& ours) {
  for (const auto& [key, object] : candidate.objects)
    if (object.type == "trigger") return ForeignParts("der Trigger " + Quoted(object.name));
  for (const auto& [key, object] : candidate.objects) {
    if (object.type != "view" || ours.Has(object.name, "view")) continue;
    if (ours.Has(object.name, "table")) return NotATable(object);
    return ForeignParts("die Sicht " + Quoted(object.name));
  }
  return {};
}

// One row in the configuration, as a database of this program has; the
// table must have been found to be a table.
TVerdict ConfigurationRows(TSQL& reader, TCheckStop& stop) {
  const int32_t rows = reader.Exec("SELECT COUNT(*) FROM VUMOConfiguration");
  std::string count;
  if (rows == 1) reader.GetValue(0, 0, count);
  if (stop.Expired()) return Stopped();
  if (rows != 1 || count == "0") return {kRestoreVersionUnreadable, kVersionUnreadableText};
  if (count != "1")
    return Refusal(kRestoreConfigurationRows, "Die Konfiguration der Sicherung hat " + count +
                                                  " Zeilen, eine VUMO Datenbank hat genau eine." +
                                                  kNotPossible);
  return {};
}

// Drops from the private copy whatever the program derives from the records
// (DropDerivedData) before anything else is done with it: the start makes
// it anew from the rows, whatever the backup held under its names. False
// when that failed or was cancelled.
bool DropDerivedDataOf(const std::string& candidatePath, TCheckStop& stop) {
  TSQL copy;
  if (!copy.Open(candidatePath)) return false;
  stop.Bound(copy);
  return DropDerivedData(copy) && !stop.Expired();
}

// The checks a backup of any version must pass before anything is done
// with it, on the private copy: every page sound, a configuration of one
// row in one table with a version of four numbers, no trigger and no view.
// version gets the backup's version.
TVerdict CheckAnyVersion(const std::string& candidatePath, std::string& version, TCheckStop& stop) {
  TSQL reader;
  if (!reader.OpenReadOnly(candidatePath)) return {kRestoreVersionUnreadable, kVersionUnreadableText};
  stop.Bound(reader);
  // The whole check reads the pages once and, for the indexes, about once
  // more; the user's cancel breaks it off wherever it is.
  const TEntryLook look = LookAt(candidatePath);
  stop.work.Say(kCheckingText, look.size > 0 ? 2 * static_cast<std::uint64_t>(look.size) : 0);
  stop.work.SetInterrupt([&reader] { reader.Interrupt(); });
  const TSQL::TCheck check = reader.CheckDatabase(true, stop.work.done);
  stop.work.SetInterrupt({});
  if (stop.Expired()) return Stopped();
  // A right version text says nothing of the pages behind it.
  switch (check) {
    case TSQL::TCheck::Sound:
      break;
    case TSQL::TCheck::NoDatabase:
      return {kRestoreVersionUnreadable, kVersionUnreadableText};
    default:
      return Refusal(
          kRestoreBackupDamaged,
          "Die gewählte Sicherungsdatei ist beschädigt. Ein Import dieser Datenbank ist nicht möglich.");
  }
  TSchemaOf candidate;
  if (!ReadSchema(candidatePath, candidate, stop))
    return stop.Expired() ? Stopped() : TVerdict{kRestoreVersionUnreadable, kVersionUnreadableText};
  // Nothing of the configuration is read before it is known to be a table.
  const auto configuration = candidate.objects.find("VUMOCONFIGURATION");
  if (configuration == candidate.objects.end()) return {kRestoreVersionUnreadable, kVersionUnreadableText};
  if (configuration->second.type != "table") return NotATable(configuration->second);
  // Which views and tables a database of ours has: the factory database's,
  // else the current database's when it is sound.
  TSchemaOf ours;
  if (!ReadSchema(GetFactoryDatabasePath(), ours, stop) && !ReadSchema(GetDatabasePath(), ours, stop, true))
    return stop.Expired() ? Stopped() : NoReference();
  if (TVerdict found = TriggersAndViews(candidate, ours); !found.Passed()) return found;
  if (TVerdict rows = ConfigurationRows(reader, stop); !rows.Passed()) return rows;
  if (reader.Exec("SELECT DBVersion FROM VUMOConfiguration") != 1)
    return stop.Expired() ? Stopped() : TVerdict{kRestoreVersionUnreadable, kVersionUnreadableText};
  reader.GetValue(0, 0, version);
  if (!IsFourPartVersion(version))
    return {kRestoreVersionEmpty,
            "Die VUMO Version, mit der die zu importierende Datenbank erstellt wurde, ist "
            "ungültig. Ein Import dieser Datenbank ist nicht möglich.\nSicherung einlesen "
            "fehlgeschlagen!"};
  return {};
}

// The checks at the program's database version, on the private copy
// without what the program derives: the schema is the factory database's of
// that version (else the current database's) without what it derives, table
// for table as it is written, with no other table, view, trigger or index
// than those, the engine's own tables and the configuration an upgrade keeps
// of before 5.4; and the configuration holds one row.
TVerdict CheckProgramVersion(const std::string& candidatePath, TCheckStop& stop) {
  TSchemaOf candidate;
  TSQL reader;
  if (!ReadSchema(candidatePath, candidate, stop) || !reader.OpenReadOnly(candidatePath))
    return stop.Expired() ? Stopped() : TVerdict{kRestoreVersionUnreadable, kVersionUnreadableText};
  stop.Bound(reader);
  TSchemaOf reference;
  if (!ReferenceSchema(candidate.version, reference, stop)) {
    if (stop.Expired()) return Stopped();
    return NoReference();
  }
  // Missing parts first: they tell an incomplete file.
  const auto ownTable = [](const std::string& key) {
    return key.rfind("SQLITE_", 0) != 0 && key != "VUMOCONFIGURATION_TEMP";
  };
  std::vector<std::string> missing;
  for (const auto& [key, object] : reference.objects) {
    if ((object.type != "table" && object.type != "view") || !ownTable(key)) continue;
    if (IsDerivedDataName(object.name)) continue;  // made by the start, from the rows
    const auto found = candidate.objects.find(key);
    if (found == candidate.objects.end()) {
      missing.push_back(object.name);
      continue;
    }
    if (object.type == "table" && found->second.type != "table") return NotATable(found->second);
    for (const auto& [columnKey, column] : reference.columns[key])
      if (!candidate.columns[key].count(columnKey)) missing.push_back(object.name + "." + column);
  }
  if (!missing.empty())
    return Refusal(kRestoreBackupIncomplete,
                   "Die gewählte Sicherungsdatei ist keine vollständige VUMO Datenbank, es fehlen: " +
                       Joined(missing) + ".\nEin Import dieser Datenbank ist nicht möglich.");
  for (const auto& [key, object] : candidate.objects) {
    if (object.type == "trigger") return ForeignParts("der Trigger " + Quoted(object.name));
    if ((object.type != "table" && object.type != "view") || !ownTable(key)) continue;
    const auto ours = reference.objects.find(key);
    if (ours == reference.objects.end())
      return ForeignParts((object.type == "view" ? "die Sicht " : "die Tabelle ") + Quoted(object.name));
    if (ours->second.type != object.type || NormalisedSql(object.sql) != NormalisedSql(ours->second.sql))
      return Refusal(kRestoreTableDiffers,
                     "In der Sicherung ist " +
                         std::string(object.type == "view" ? "die Sicht " : "die Tabelle ") +
                         Quoted(object.name) + " anders angelegt als in VUMO (" +
                         (object.type == "view" ? "andere Abfrage" : "andere Spalten oder Bedingungen") +
                         ")." + kNotPossible);
  }
  for (const auto& [key, object] : candidate.objects) {
    // The indexes of a table's own constraints go with its text.
    if (object.type != "index" || object.sql.empty()) continue;
    const auto ours = reference.objects.find(key);
    const bool known = ours != reference.objects.end() && ours->second.type == "index" &&
                       NormalisedSql(ours->second.sql) == NormalisedSql(object.sql);
    if (!known) {
      if (stop.Expired()) return Stopped();
      return Refusal(kRestoreForeignIndex, "Die Sicherung enthält den Index " + Quoted(object.name) +
                                               ", der nicht zu VUMO gehört." + kNotPossible);
    }
  }
  return ConfigurationRows(reader, stop);
}

// The bytes of a regular file; 0 when it cannot be told.
std::uint64_t BytesOf(const std::string& path) {
  const TEntryLook look = LookAt(path);
  return look.size > 0 ? static_cast<std::uint64_t>(look.size) : 0;
}

// Keeps the database file about to be replaced in the backup folder of its
// own configuration (the program folder's "\Backups" is made when there is
// none), at keptAt; the copy runs beside the window. The connection is
// closed when it returns. Failed (its box shown) when no whole copy was
// written; Cancelled when the user broke the copy off (nothing is kept).
enum class TKept { Kept, Failed, Cancelled };
TKept KeepReplacedDatabase(const AnsiStringHash& configuration, std::string& keptAt) {
  const std::string name = kBeforeRestorePrefix + FormatDateTime("yyyy-mm-dd-hh-nn-ss", Now()) + ".db";
  // After a conversion the map holds the backup's configuration.
  AnsiStringHash current = configuration;
  ConfigMap.swap(current);
  std::string folder;
  bool found = FindBackupFolder(folder);
  if (!found && CreateDir(JoinPath(GetAppDir(), "\\Backups"))) found = FindBackupFolder(folder);
  ConfigMap.swap(current);
  Connection().Close();
  bool written = false;
  TLongWork work;
  if (found) {
    keptAt = JoinPath(folder, name);
    const std::string databasePath = GetDatabasePath();
    RunLongWork(work, [&] {
      work.Say(kKeepingText, BytesOf(databasePath));
      // A damaged database is copied as it is.
      written = WriteOutputFile(keptAt, TOutputKind::Backup, [&](int out) {
        return CopyFileInto(databasePath, out, &work.done, &work.CancelledFlag());
      });
    });
  }
  if (work.Cancelled() && !written) return TKept::Cancelled;
  if (written) return TKept::Kept;
  ShowError("Die aktuelle VUMO Datenbank konnte vor dem Einlesen der Sicherung nicht gesichert werden" +
            (!found ? std::string(" (kein Backupverzeichnis).") : " nach \"" + keptAt + "\".") +
            kRestoreKeepsData);
  return TKept::Failed;
}

// Puts the checked copy in the database's place, the very file: what lies
// beside the database of the file it replaces (a journal, a log) goes
// first, so the engine applies nothing of it to the new one.
bool InstallCheckedCopy(const std::string& candidatePath, const std::string& databasePath) {
  for (const char* beside : {"-journal", "-wal", "-shm"}) {
    DeleteFile(databasePath + beside);
    if (EntryKind(databasePath + beside) != TEntryKind::Missing) return false;
  }
  return RenameOver(candidatePath, databasePath);
}

// Converts the private copy with the schema upgrader; the connection is
// closed when it returns. False with the verdict of the failure; its box is
// shown already.
bool ConvertCopy(const std::string& candidatePath, const qvt::QVVersion& program, TVerdict& verdict) {
  if (!Connection().Open(candidatePath) || !ReloadConfiguration()) {
    Connection().Close();
    verdict = Refusal(kRestoreTemporaryConfiguration,
                      "Die VUMO Konfiguration aus der Sicherungsdatei kann nicht eingelesen "
                      "werden. Konvertierung fehlgeschlagen!");
    return false;
  }
  TVUMOUpdater updater;
  const int applied = updater.Run();
  if (!updater.success) {
    Connection().Close();
    verdict = Refusal(kRestoreUpgradeFailed,
                      "Der Aktualisierungsvorgang der zu importierenden Datenbank auf die "
                      "aktuelle VUMO Programmversion schlug fehl.");
    return false;
  }
  if (applied > 0)
    ShowInformation("Information:\nEs wurden " + std::to_string(applied) +
                    " Updates auf der zu importierenden Datenbank durchgeführt.");
  ReloadConfiguration();
  const qvt::QVVersion converted{qvt::QVStringA(GetConfigValue("DBVersion"))};
  Connection().Close();
  if (converted != qvt::QVVersion(program.Major(), program.Minor(), 0, 0)) {
    verdict = {kRestoreFailed,
               "Die zu importierende Datenbank konnte nicht auf die aktuelle Programmversion "
               "aktualisiert werden."};
    return false;
  }
  return true;
}

// What stands beside the chosen file name in folder (its journal, its log)
// is a regular file or nothing: anything else (a link, a pipe, a folder) is
// named, and nothing is read.
TVerdict BesideVerdict(const TFolder& folder, const std::string& name, const std::string& source) {
  for (const char* part : {"-journal", "-wal"}) {
    const TEntryKind kind = folder.Look(name + part).kind;
    if (kind == TEntryKind::Missing || kind == TEntryKind::Regular) continue;
    return Refusal(kRestoreBesideNotRegular, "Neben der gewählten Sicherungsdatei steht " +
                                                 Quoted(source + part) + ", " +
                                                 WhatStandsAt(folder.EntryPath(name + part)) +
                                                 ", keine gewöhnliche Datei." + kNotPossible);
  }
  return {};
}

// What the chosen file holds, against its size and the free space of the
// database's folder, before a byte is copied: a file larger than its pages
// holds what no database of ours has, whatever lies beside it. Where its
// header keeps their number, the header says how many; where it does not
// (an older engine's file), the file is judged where it lies, beside the
// window and read-only: its pages end with the last one that a table, an
// index or the freelist uses. The copy, and where something lies beside
// the file the private copies the engine folds it in, must fit. bounds
// gets the sizes measured here, beyond which nothing is copied.
TVerdict CheckSourceSize(const std::string& source, const std::string& databasePath,
                         TSQL::TCopyBounds& bounds) {
  const auto sizeOf = [](const std::string& path) {
    const TEntryLook look = LookAt(path);
    return look.kind == TEntryKind::Regular ? static_cast<std::uint64_t>(look.size) : 0;
  };
  bounds = {sizeOf(source), sizeOf(source + "-journal"), sizeOf(source + "-wal")};
  const bool beside = LookAt(source + "-wal").kind != TEntryKind::Missing ||
                      LookAt(source + "-journal").kind != TEntryKind::Missing;
  // No database's header: the checks say what it is.
  TSQL::THeaderSize header;
  if (TSQL::ReadHeaderSize(source, header)) {
    std::uint64_t pages = static_cast<std::uint64_t>(header.pageCount) * header.pageSize;
    if (!header.countValid) {
      TSQL::TInUse measured = TSQL::TInUse::Failed;
      TLongWork judging;
      RunLongWork(judging, [&] {
        judging.Say(kCheckingText);
        measured = TSQL::MeasureInUse(source, pages, &judging.CancelledFlag());
      });
      if (judging.Cancelled()) return Stopped();
      switch (measured) {
        case TSQL::TInUse::Measured:
          break;
        case TSQL::TInUse::Cancelled:
          return Stopped();
        case TSQL::TInUse::NoDatabase:
          return {kRestoreVersionUnreadable, kVersionUnreadableText};
        case TSQL::TInUse::Damaged:
          return Refusal(kRestoreBackupDamaged, kDamagedText);
        case TSQL::TInUse::Failed:
          return {kRestoreSourceMissing, kSourceUnreadableText};
      }
    }
    if (bounds.source > pages)
      return Refusal(kRestoreSizeDisagrees,
                     "Die gewählte Sicherungsdatei ist größer, als ihr Inhalt angibt (" +
                         std::to_string(bounds.source) + " statt " + std::to_string(pages) + " Bytes)." +
                         kNotPossible);
  }
  const std::uint64_t needed = beside ? 2 * (bounds.source + bounds.journal + bounds.wal) : bounds.source;
  const int64_t free = FreeSpace(FolderOf(databasePath));
  if (free >= 0 && needed > static_cast<std::uint64_t>(free))
    return Refusal(kRestoreNoSpace, "Im Ordner der Datenbank " + Quoted(FolderOf(databasePath)) +
                                        " ist nicht genug Platz für die Sicherung (" +
                                        std::to_string(needed / (1024 * 1024) + 1) + " MB nötig, " +
                                        std::to_string(free / (1024 * 1024)) + " MB frei)." + kNotPossible);
  return {};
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
  if (const std::string refused = RefusedOutputFile(target, TOutputKind::Backup); !refused.empty()) {
    ShowError(refused + "\nDatensicherung fehlgeschlagen!");
    return kManualBackupRefusedTarget;
  }

  Connection().Close();
  std::string refusal;
  bool copied = false;
  TLongWork work;
  RunLongWork(work, [&] {
    work.Say(kBackingUpText, BytesOf(databasePath));
    copied = WriteOutputFile(
        target, TOutputKind::Backup,
        [&](int out) { return CopyFileInto(databasePath, out, &work.done, &work.CancelledFlag()); },
        &refusal);
  });
  const bool reopened = ReopenDatabase(databasePath);
  // A cancel that came after the whole copy came too late.
  if (work.Cancelled() && !copied) {
    ShowInformation(kCancelledText);
    return kManualBackupCancelled;
  }
  if (!refusal.empty()) {
    ShowError(refusal + "\nDatensicherung fehlgeschlagen!");
    return kManualBackupRefusedTarget;
  }
  if (!copied || !reopened) {
    ShowError("Datensicherung fehlgeschlagen!");
    return kManualBackupCopyFailed;
  }
  SetConfigValue("LastBackupDate", FormatDateTime("yyyy-mm-dd", Date()));
  ShowInformation("Datensicherung erfolgreich durchgeführt.");
  return kManualBackupDone;
}

namespace {

// RestoreDatabase; preUpgrade: the backup goes on directly at the program's
// database version rather than at the current database's. keptAt receives
// where the replaced database was kept.
int32_t Restore(const std::string& source, bool showResult, bool preUpgrade, std::string& keptAt) {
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
  // The chosen file is reached through its folder, opened once here by the
  // one rule (FileSystem.h): the check, the copy and what lies beside the
  // file are all read in that folder, whatever another member renames or
  // links in its place later, and a link a member put on the way before is
  // refused with nothing read.
  const std::string missingText =
      "Die gewählte Sicherungsdatei existiert nicht oder ist nicht lesbar.\nSicherung "
      "einlesen fehlgeschlagen!";
  TFolder chosenFolder;
  const TFolder::EOpen opened = chosenFolder.Open(FolderOf(source));
  if (opened == TFolder::EOpen::PlantedLink) {
    ShowError(PlantedLinkText(chosenFolder.PlantedLink()) + "\n" + missingText);
    return kRestoreSourceMissing;
  }
  const std::string name = NameOf(source);
  const std::string chosen = chosenFolder.EntryPath(name);
  const TEntryKind kind = opened == TFolder::EOpen::Opened && IsPlainName(name) ? chosenFolder.Look(name).kind
                                                                                : TEntryKind::Missing;
  if (kind != TEntryKind::Regular) {
    ShowError((kind == TEntryKind::Missing ? std::string()
                                           : "Die gewählte Datei " + Quoted(source) + " ist " +
                                                 WhatStandsAt(chosen) + ", keine gewöhnliche Datei.\n") +
              missingText);
    return kRestoreSourceMissing;
  }
  if (TVerdict beside = BesideVerdict(chosenFolder, name, source); !beside.Passed()) {
    ShowError(beside.text);
    return beside.code;
  }
  TSQL::TCopyBounds bounds;
  if (TVerdict size = CheckSourceSize(chosen, databasePath, bounds); !size.Passed()) {
    if (size.code == kRestoreCancelled)
      ShowInformation(kCancelledText);
    else
      ShowError(size.text);
    return size.code;
  }

  // From here on every return has the connection open on the database file.
  // What is checked, converted and installed is one private copy of the
  // backup with what its journal or log holds: the chosen file is only read.
  // The copy lies in a folder beside the database that only this user
  // enters, reached through its held descriptor: another member of the
  // group can neither swap it nor make the restore read or delete anything
  // else through it. The folder goes on every return.
  Connection().Close();
  TPrivateFolder privateFolder;
  const bool folderMade = privateFolder.Make(FolderOf(databasePath), kRestoreFolderPrefix);
  const std::string candidate =
      privateFolder.EntryPath(databasePath.substr(databasePath.rfind('/') + 1) + "i");
  // Told and ended: the copy goes, the database is open again, and after a
  // conversion its own configuration is loaded again.
  const auto refuse = [&](const TVerdict& verdict, bool reload) {
    Connection().Close();
    DeleteFile(candidate);
    DeleteFile(candidate + "-journal");
    const bool reopened = ReopenDatabase(databasePath);
    if (reload && reopened) ReloadConfiguration();
    if (verdict.code == kRestoreCancelled) ShowInformation(kCancelledText);
    if (!verdict.text.empty()) ShowError(verdict.text);
    return verdict.code;
  };
  // The copy and every check run beside the window; the user may cancel
  // until the checked copy is put in place.
  TSQL::TFoldedCopy copied = TSQL::TFoldedCopy::Failed;
  TVerdict checked;
  std::string backupVersion;
  TLongWork reading;
  RunLongWork(reading, [&] {
    if (!folderMade) return;
    // Where something lies beside it, the engine folds a private copy.
    const bool beside = EntryKind(chosen + "-wal") != TEntryKind::Missing ||
                        EntryKind(chosen + "-journal") != TEntryKind::Missing;
    reading.Say(kReadingText, (beside ? 2 : 1) * (bounds.source + bounds.journal + bounds.wal));
    copied = TSQL::CopyFolded(chosen, candidate, bounds, &reading.done, &reading.CancelledFlag());
    if (copied != TSQL::TFoldedCopy::Copied) return;
    TCheckStop stop(reading);
    const bool dropped = DropDerivedDataOf(candidate, stop);
    checked = CheckAnyVersion(candidate, backupVersion, stop);
    // A file the checks pass keeps nothing under the program's names.
    if (checked.Passed() && !dropped)
      checked = stop.Expired() ? Stopped()
                               : Refusal(kRestoreNoTemporaryCopy,
                                         "Aus der Kopie der Sicherung lassen sich die Zähler, Summen und "
                                         "Suchtabellen nicht entfernen, die VUMO aus den Daten neu bildet.");
  });
  if (reading.Cancelled()) return refuse(Stopped(), false);
  switch (copied) {
    case TSQL::TFoldedCopy::Copied:
      break;
    case TSQL::TFoldedCopy::Cancelled:
      return refuse(Stopped(), false);
    case TSQL::TFoldedCopy::NoDatabase:
      return refuse({kRestoreVersionUnreadable, kVersionUnreadableText}, false);
    case TSQL::TFoldedCopy::Damaged:
      return refuse(Refusal(kRestoreBackupDamaged,
                            "Die gewählte Sicherungsdatei ist beschädigt. Ein Import "
                            "dieser Datenbank ist nicht möglich."),
                    false);
    case TSQL::TFoldedCopy::TooLarge:
      return refuse(Refusal(kRestoreSizeDisagrees,
                            "Die gewählte Sicherungsdatei ist während des Einlesens größer geworden als bei "
                            "ihrer Prüfung (" +
                                std::to_string(bounds.source) + " Bytes)." + kNotPossible),
                    false);
    case TSQL::TFoldedCopy::Failed:
      return refuse(Refusal(kRestoreNoTemporaryCopy,
                            "Anlegen einer temporären Kopie der Sicherung nicht möglich. Sicherung einlesen "
                            "fehlgeschlagen!"),
                    false);
  }

  if (!checked.Passed()) return refuse(checked, false);

  const bool direct = backupVersion ==
                      (preUpgrade ? qvt::QVVersion(program.Major(), program.Minor(), 0, 0).ToString().StdStr()
                                  : currentVersion);
  if (!direct) {
    // The upgrade only goes up, to the version of this program's database:
    // any version above that is of a newer program.
    const qvt::QVVersion backup{qvt::QVStringA(backupVersion)};
    if (backup > qvt::QVVersion(program.Major(), program.Minor(), 0, 0))
      return refuse({kRestoreBackupNewer,
                     "Die zu importierende Datensicherung ist mit einer neueren als die momentan "
                     "installierte VUMO Version erstellt worden.\nSie benötigen mindestens VUMO in "
                     "Version " +
                         backupVersion +
                         " um diese Sicherung einzulesen.\nEs wurde keine Rücksicherung durchgeführt. Der "
                         "aktuelle Datenbestand wird weiterhin verwendet."},
                    false);
    ReopenDatabase(databasePath);
    const int answer = MessageDlg(
        "Sie möchten eine VUMO Datenbank importieren, die mit einer anderen Version von VUMO "
        "erstellt wurde.\nAktuelle VUMO Datenbank Version: " +
            currentVersion + "\nZu importierende Datenbank Version: " + backupVersion +
            "\n\nDie Datenbank muss zur Verwendung mit dieser VUMO Version konvertiert "
            "werden.\nMöchten Sie diesen Vorgang durchführen?",
        mtConfirmation, mbOKCancel);
    if (answer != mrOk) {
      refuse({}, false);
      ShowInformation(kCancelledText);
      return kRestoreDeclined;
    }
    Connection().Close();
    TVerdict failed;
    if (!ConvertCopy(candidate, program, failed)) {
      if (failed.code != kRestoreFailed) return refuse(failed, true);
      // The converted version is not the program's: told, then the closing box.
      refuse(failed, true);
      if (showResult)
        ShowError("Sicherung einlesen fehlgeschlagen! Der aktuelle Datenbestand wird weiterhin verwendet.");
      CheckIncompleteAUs();
      return kRestoreFailed;
    }
  }
  TLongWork checking;
  RunLongWork(checking, [&] {
    checking.Say(kCheckingText);
    TCheckStop stop(checking);
    checked = CheckProgramVersion(candidate, stop);
  });
  if (checking.Cancelled()) return refuse(Stopped(), !direct);
  if (!checked.Passed()) return refuse(checked, !direct);
  switch (KeepReplacedDatabase(configuration, keptAt)) {
    case TKept::Kept:
      break;
    case TKept::Cancelled:
      keptAt.clear();
      return refuse(Stopped(), !direct);
    case TKept::Failed:
      keptAt.clear();
      return refuse({kRestoreNoSafetyCopy, ""}, !direct);
  }

  const bool installed = InstallCheckedCopy(candidate, databasePath);
  DeleteFile(candidate);
  DeleteFile(candidate + "-journal");
  if (installed && RestoreInstalled) RestoreInstalled();
  const bool reopened = ReopenDatabase(databasePath);
  // After a conversion the map holds the backup's configuration: load the
  // database's own, converted or current.
  if (!direct && reopened) ReloadConfiguration();
  if (installed && !reopened) {
    // The backup is in place: saying the data stayed as it was would be
    // false. Told whatever the caller shows, as only here is known where the
    // replaced database went.
    ShowError(
        "Sicherung eingelesen, die VUMO Datenbank lässt sich danach aber nicht öffnen. Die bisherige "
        "Datenbank liegt in \"" +
        keptAt + "\".\r\n\r\nBitte starten Sie VUMO neu.");
    CheckIncompleteAUs();
    return kRestoreInstalledNotReopened;
  }
  const bool restored = installed && reopened;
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

}  // namespace

std::function<void()> RestoreInstalled;

int32_t RestoreDatabase(const std::string& source, bool showResult) {
  std::string keptAt;
  return Restore(source, showResult, false, keptAt);
}

int32_t RestorePreUpgradeBackup(const std::string& source, std::string& keptAt) {
  keptAt.clear();
  return Restore(source, false, true, keptAt);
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
  return RestoreDatabase(source, true);
}
