// The import run over the import folder and the import of one AU result file.
#include "Vumoimportfunctions.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <new>
#include <set>
#include <thread>

#include "AppPaths.h"
#include "DateTime.h"
#include "Exceptions.h"
#include "FileSystem.h"
#include "Protocoluploader.h"
#include "Strings.h"
#include "Tperson.h"
#include "Tvumoconfiguration.h"
#include "UserInterface.h"
#include "Vumoenvironment.h"
#include "Vumofunctions.h"

namespace {

// A check before the first file failed; its text goes to panel 1.
class EImportRefused : public Exception {
 public:
  using Exception::Exception;
};

std::string FileNameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

constexpr const char* kNotStored = " Der Datensatz wurde nicht gespeichert.";

std::string StatusLineText(int32_t code, int32_t mask, const std::string& name) {
  switch (code) {
    case 0:
      if (mask == 0) return "AU Datensatz aus Datei " + name + " wurde vollständig importiert.";
      return "AU Datensatz " + name +
             " benötigt Nachtrag: " + TAUToolkit::IncompleteMaskText(static_cast<uint32_t>(mask));
    case TAUToolkit::rcBadgeFailed:
      return name + ": Plakette konnte nicht zugewiesen werden!" + kNotStored;
    case TAUToolkit::rcVehicleFailed:
      return name + ": Messdaten konnten nicht angelegt werden!" + kNotStored;
    case TAUToolkit::rcAUFailed:
      return name + ": AU konnte nicht angelegt werden!" + kNotStored;
    case kImportGuidelineUnsupported:
      return name +
             ": Die Datei konnte nicht gelesen werden - Der angegebene Leitfaden wird nicht "
             "unterstützt!";
    case TAUToolkit::rcDuplicate:
      return name +
             ": Die zu Importierende AU existierte bereits! Das Duplikat wird nicht "
             "Importiert.";
    case kImportNameNotPlain:
      return name + ": Der Dateiname " + name +
             " enthält \"/\", \"\\\" oder \"..\" und wird nicht eingelesen.";
    case kImportBrokeReading:
      return name + ": VUMO wurde zweimal beendet, während die Datei " + name +
             " eingelesen wurde. Die Datei wird zur Prüfung beiseitegelegt.";
    case kImportInvalidTestDate:
      return name + ": Prüfdatum ungültig. Die Datei " + name + " wird nicht eingelesen.";
    case kImportNotRegular:
      return name + ": " + name +
             " ist keine gewöhnliche Datei (Verknüpfung, Pipe oder Gerät) und wird nicht "
             "eingelesen.";
    case kImportTooLarge:
      return name + ": Datei " + name + " ist zu groß (mehr als " +
             std::to_string(kImportMaxFileSize / (1024 * 1024)) + " MB) und wird nicht eingelesen.";
    case kImportMisshapen:
      return name + ": Datei " + name + " hat einen unzulässigen Aufbau (mehr als " +
             std::to_string(kAwnMaxAttributes) + " Attribute an einem Element) und wird nicht eingelesen.";
    case kImportTooMuchMarkup:
      return name + ": Datei " + name +
             " hat einen unzulässigen Aufbau (zu viele Elemente mit Tausenden von Attributen) und wird "
             "nicht eingelesen.";
    case kImportNoTestDate:
      return name + ": Prüfdatum fehlt. Die Datei " + name + " wird nicht eingelesen.";
    case kImportOutOfMemory:
      return name + ": Datei " + name +
             " kann nicht eingelesen werden, der Arbeitsspeicher reicht dafür nicht aus.";
    case kImportNotOpened:
      return name + ": Aus Datei " + name + " kann nicht gelesen werden.";
    case kImportUnknownSize:
      return name + ": Datei " + name + " besitzt unbekannte Größe.";
    case kImportUnreadable:
      return name + ": Datei " + name + " kann nicht eingelesen werden.";
    case kImportReadOnly:
      return name + ": Datei " + name + " ist schreibgeschützt.";
    default:
      return name + ": Unbekannter Fehlercode: " + std::to_string(code);
  }
}

// The end of the note of a run the system broke off.
const std::string kBrokenOffNote =
    " AU Import abgebrochen; die Dateien bleiben im Importverzeichnis und werden beim nächsten Durchlauf "
    "eingelesen.";

// A database fault since the last look ends the file's import.
void ThrowOnDatabaseFault() {
  if (DBConnection && DBConnection->FaultCode() != 0) throw EImportSystemError(DBConnection->FaultText());
}

// A folder of the import that must be a real folder of its own (never a
// link out of the import folder), opened in parent; made when missing if
// create is set. Missing and not to be made: left closed.
void OpenSubFolder(TFolder& folder, const TFolder& parent, const std::string& name, const std::string& label,
                   bool create) {
  const TFolder::EOpen opened = folder.Open(parent, name, create);
  if (opened == TFolder::EOpen::Opened || (opened == TFolder::EOpen::Missing && !create)) return;
  throw EImportRefused("Der Ordner " + label + " im AU Importverzeichnis " +
                       (opened == TFolder::EOpen::NotFolder
                            ? "ist kein Verzeichnis, sondern eine Datei oder Verknüpfung"
                            : "kann nicht angelegt werden") +
                       ". AU Import nicht durchgeführt.");
}

// Back into the import folder, under its own name when that is free.
bool PutBack(const TFolder& from, const std::string& name, const TFolder& folder) {
  const TMoveResult r = from.Move(name, folder, name);
  if (r == TMoveResult::Moved) return true;
  return r == TMoveResult::TargetExists && from.MoveToFreeName(name, folder);
}

// The line of a file and the first error note of the run.
void ReportFile(IImportStatus& status, int32_t code, int32_t mask, int32_t auId, const std::string& name) {
  if (code != 0 && status.GetNoteText().empty())
    status.SetNoteText("Es sind Fehler beim AU Datenimport aufgetreten.");
  std::unique_ptr<TMemStatusInfoBlock> info;
  if (code == 0 && auId > 0) info = std::make_unique<TMemStatusInfoBlock>(kStatusInfoImportedAU, auId);
  status.AddStatusLine(StatusLineText(code, mask, name), std::move(info));
  if (code == 0 && mask != 0 && status.GetNoteText().empty())
    status.SetNoteText("Mindestens ein importierter AU Datensatz benötigt Nachtrag!");
}

// A failed file into FAILED; one that cannot be moved there goes back into
// the import folder with its line, to be told again by every run.
void MoveToFailed(IImportStatus& status, const TFolder& source, const TFolder& folder, const TFolder& failed,
                  const std::string& name) {
  if (source.MoveToFreeName(name, failed)) return;
  if (&source != &folder) PutBack(source, name, folder);  // never left claimed
  status.AddStatusLine("Verschieben der Datei " + name + " schlug fehl.", nullptr);
}

// The import's own rules on an AU read from a file: the badge from 2010 on
// when AlwaysAssignAUBadge says so, and a pass after repair of the
// readiness alone is a pass. Throws EConvertError for a setting that is no
// number.
void ApplyImportRules(TAU& au) {
  if (au.PlateAssigned != 1 && au.AUDate >= EncodeDate(2010, 1, 1) &&
      StrToInt(GetConfigValue("AlwaysAssignAUBadge")) == 1)
    au.PlateAssigned = 1;
  if (au.AUResult == 2 &&
      (au.AUResultBitMask & ~uint32_t{rbFunctionCheck | rbUnnamed15 | rbOBDFailed}) == rbReadiness)
    au.AUResult = 1;
}

// Whether the AU of these bytes is stored already: a claimed file stored as
// failed that was a duplicate is deleted as the run deletes duplicates. A
// test that cannot be made ends the run; the file stays claimed for the next.
bool IsStoredDuplicate(const std::string& bytes) {
  TAUInfo info;
  try {
    if (!ReadAwnContent(bytes, &info)) return false;
  } catch (const std::exception&) {
    return false;  // out of memory too: the file's fault
  }
  DBConnection->ClearFault();
  // Judged as the insert judges it, so every column compares alike.
  TLoadResult inspector = TLoadResult::Loaded;
  try {
    ApplyImportRules(info.AU);
    uint32_t mask = TAUToolkit().ComputeIncompleteMask(info, &inspector);
    if (StrToInt(GetConfigValue("EnableGlueBadge")) & 2) mask |= imGlueBadgeMissing;
    info.AU.IncompleteMask = mask;
  } catch (const EConvertError& e) {
    throw EImportSystemError("Eine Einstellung oder ein gespeicherter Wert ist keine Zahl: " + e.Message());
  }
  // A duplicate is an AU of a stored vehicle: find that vehicle first, as the
  // insert does.
  TLoadResult read = inspector.IsFailed() ? TLoadResult::Failed : TLoadResult::Absent;
  if (!read.IsFailed() && info.AU.VehicleID == 0) read = info.Vehicle.FindDuplicate(info.AU.VehicleID);
  if (!read.IsFailed()) read = TAUToolkit().FindStoredDuplicate(info);
  if (read.IsFailed()) {
    ThrowOnDatabaseFault();
    throw EImportSystemError("Die gespeicherten AU Datensätze können nicht gelesen werden.");
  }
  return static_cast<bool>(read);
}

// A name the run reads as an AWN file: ".AWN" or ".awn" in it.
bool IsAwnName(const std::string& name) {
  return name.find(".AWN") != std::string::npos || name.find(".awn") != std::string::npos;
}

// The count a mark's text holds; none for anything else.
int32_t AttemptCountOf(const std::string& text) {
  int32_t count = 0;
  return TryStrToInt(text, count) && count > 0 ? count : 0;
}

int32_t ReadAttemptMarkIn(const TFolder& folder, const std::string& name) {
  TRegularFile file;
  std::string text;
  if (file.Open(folder, name) != TRegularFile::EOpen::Opened || file.Size() > 16 || !file.ReadAll(text))
    return 0;
  return AttemptCountOf(text);
}

// The readings counted for a claimed file in a folder of marks, under its
// mark's name or, as a program of an older version left it, its own.
int32_t ReadAttemptCount(const TFolder& attempts, const std::string& name) {
  if (!attempts.IsOpen()) return 0;
  return std::max(ReadAttemptMarkIn(attempts, AttemptMarkName(name)), ReadAttemptMarkIn(attempts, name));
}

void DeleteAttemptMarks(const TFolder& attempts, const std::string& name) {
  if (!attempts.IsOpen()) return;
  attempts.Delete(AttemptMarkName(name));
  attempts.Delete(name);
}

// A claimed file whose reading ended a program twice goes to FAILED unread,
// with its line.
void SetAsideBreaker(IImportStatus& status, const TFolder& claims, const TFolder& attempts,
                     const TFolder& folder, const TFolder& failed, const std::string& name) {
  ReportFile(status, kImportBrokeReading, 0, 0, name);
  DeleteAttemptMarks(attempts, name);
  MoveToFailed(status, claims, folder, failed, name);
}

// A file left in the claim folder by a run of this database that ended
// early: stored with exactly these bytes, it is done (deleted, or to FAILED
// when it was stored as a failure); otherwise nothing of it is stored and it
// stays claimed, with its attempt mark, to be imported first by this run
// (its names are returned), unless its reading has ended the program twice:
// then it goes to FAILED. A mark of no claim here is left from a reading
// whose file is settled and goes; one under the file's own name, as an
// older version names it, is named anew.
std::vector<std::string> SettleClaimed(IImportStatus& status, const TFolder& folder, const TFolder& claims,
                                       const TFolder& failed, const TFolder& attempts) {
  const std::vector<TFindEntry> entries = claims.Find("*");
  std::set<std::string> claimed;
  std::set<std::string> marks;
  for (const TFindEntry& entry : entries)
    if (!entry.IsDirectory || entry.IsLink) {
      claimed.insert(entry.Name);
      marks.insert(AttemptMarkName(entry.Name));
    }
  for (const TFindEntry& mark : attempts.Find("*")) {
    if (marks.count(mark.Name)) continue;
    if (claimed.count(mark.Name) &&
        attempts.Move(mark.Name, attempts, AttemptMarkName(mark.Name)) == TMoveResult::Moved)
      continue;
    attempts.Delete(mark.Name);
  }
  std::vector<std::string> unsettled;
  for (const TFindEntry& entry : entries) {
    if (entry.IsDirectory && !entry.IsLink) continue;  // the attempt marks
    const std::string& name = entry.Name;
    TRegularFile file;
    std::string bytes;
    ProtocolUploader::EStored stored = ProtocolUploader::EStored::None;
    if (file.Open(claims, name) == TRegularFile::EOpen::Opened &&
        static_cast<uint64_t>(file.Size()) <= kImportMaxFileSize && file.ReadAll(bytes)) {
      DBConnection->ClearFault();
      if (!ProtocolUploader().FindStored(ProtocolUploader::StoredName(name, 260), bytes, stored)) {
        ThrowOnDatabaseFault();
        throw EImportSystemError("Die Importprotokolle können nicht gelesen werden.");
      }
    }
    file.Close();
    switch (stored) {
      case ProtocolUploader::EStored::Imported:
        claims.Delete(name);
        DeleteAttemptMarks(attempts, name);
        break;
      case ProtocolUploader::EStored::Failed:
        DeleteAttemptMarks(attempts, name);
        if (IsStoredDuplicate(bytes))
          claims.Delete(name);  // as any duplicate
        else
          MoveToFailed(status, claims, folder, failed, name);
        break;
      case ProtocolUploader::EStored::None:
        if (ReadAttemptCount(attempts, name) >= 2) {
          SetAsideBreaker(status, claims, attempts, folder, failed, name);
        } else if (entry.IsLink || !IsPlainName(name) || !IsAwnName(name)) {
          DeleteAttemptMarks(attempts, name);
          PutBack(claims, name, folder);  // never a claim of ours: the run fails it as it stands
        } else {
          unsettled.push_back(name);
        }
        break;
    }
  }
  return unsettled;
}

// A database's import identity as its file holds it: the token and the
// database folder it was written for (all that an older version writes);
// then the database file and the folder it was kept for (their device and
// number), the computer, the generation its program last vouched for at the
// claims' lock, and the tokens the same file had before. All empty when
// there is none.
struct TImportIdentity {
  std::string token;
  std::string folder;
  std::string file;
  std::string folderId;
  std::string machine;
  int32_t generation = 0;
  std::vector<std::string> earlier;
  // Written by an older version: the file it was kept for is not known.
  bool Recorded() const { return !file.empty(); }
};

bool IsIdentityToken(const std::string& text) {
  return text.size() == 32 && std::all_of(text.begin(), text.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
         });
}

// The earlier tokens kept: a file rarely takes a new one.
constexpr size_t kEarlierIdentitiesKept = 8;

TImportIdentity ReadImportIdentity(const std::string& databaseFolder) {
  TRegularFile file;
  std::string text;
  if (file.Open(JoinName(databaseFolder, kImportIdentityFile)) != TRegularFile::EOpen::Opened ||
      file.Size() > 8192 || !file.ReadAll(text))
    return {};
  std::vector<std::string> lines;
  for (size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  if (lines.size() < 2 || !IsIdentityToken(lines[0])) return {};
  TImportIdentity identity;
  identity.token = lines[0];
  identity.folder = lines[1];
  int32_t generation = 0;
  if (lines.size() < 7 || lines[2].empty() || lines[3].empty() || !TryStrToInt(lines[5], generation) ||
      generation < 0)
    return identity;
  identity.file = lines[2];
  identity.folderId = lines[3];
  identity.machine = lines[4];
  identity.generation = generation;
  for (size_t start = 0; start < lines[6].size();) {
    const size_t end = std::min(lines[6].find(' ', start), lines[6].size());
    const std::string token = lines[6].substr(start, end - start);
    if (IsIdentityToken(token) && identity.earlier.size() < kEarlierIdentitiesKept)
      identity.earlier.push_back(token);
    start = end + 1;
  }
  return identity;
}

std::string IdentityText(const TImportIdentity& identity) {
  std::string earlier;
  for (const std::string& token : identity.earlier) earlier += (earlier.empty() ? "" : " ") + token;
  return identity.token + "\n" + identity.folder + "\n" + identity.file + "\n" + identity.folderId + "\n" +
         identity.machine + "\n" + std::to_string(identity.generation) + "\n" + earlier + "\n";
}

void KeepIdentity(const TImportIdentity& identity) {
  if (!WriteFileReplacing(JoinName(identity.folder, kImportIdentityFile), IdentityText(identity)))
    throw EImportSystemError("Die Kennung der Importdateien dieser Datenbank kann nicht gespeichert werden.");
}

// 128 random bits as hex; empty when the system gives none.
std::string NewIdentityToken() {
  unsigned char random[16];
  if (getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) return {};
  static const char kHex[] = "0123456789abcdef";
  std::string token;
  for (const unsigned char r : random) {
    token += kHex[r >> 4];
    token += kHex[r & 15];
  }
  return token;
}

// A token of its own for the database, written at once. sameFile: the old
// one was this very file's (its claims are its own to settle, and its claim
// folder goes once they are); otherwise it is another file's, and so are
// the earlier ones its identity file names.
void TakeNewIdentity(TImportIdentity& identity, bool sameFile) {
  const std::string token = NewIdentityToken();
  if (token.empty())
    throw EImportSystemError("Die Kennung der Importdateien dieser Datenbank kann nicht gespeichert werden.");
  if (!sameFile)
    identity.earlier.clear();
  else if (!identity.token.empty())
    identity.earlier.insert(identity.earlier.begin(), identity.token);
  if (identity.earlier.size() > kEarlierIdentitiesKept) identity.earlier.resize(kEarlierIdentitiesKept);
  identity.token = token;
  identity.generation = 0;
  KeepIdentity(identity);
}

std::function<std::string()>& MachineHook() {
  static std::function<std::string()> hook;
  return hook;
}

// The computer the program runs on: its machine id and its host name, so
// that a program folder set up on a second computer from the first (at the
// same path, even from a disk copied whole, where the files' numbers are the
// same) is told by either.
std::string ThisMachine() {
  if (MachineHook()) return MachineHook()();
  std::string id;
  for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
    TRegularFile file;
    if (file.Open(path) == TRegularFile::EOpen::Opened && file.Size() <= 256 && file.ReadAll(id) &&
        !Trim(id).empty())
      break;
    id.clear();
  }
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) != 0) host[0] = 0;
  std::string machine = Trim(id) + " " + host;
  // One line of the identity file.
  std::replace_if(
      machine.begin(), machine.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
  return machine;
}

// Whether folder, another than databaseFolder, holds a database file that
// keeps token as its own: its identity file names token and was written for
// the very file that stands there (one of an older version: for that
// folder), so that it is no copy itself.
bool HoldsIdentity(const std::string& folder, const std::string& token, const std::string& databaseFolder,
                   const std::string& fileName) {
  if (folder.empty() || IsSameFile(folder, databaseFolder)) return false;
  const TImportIdentity there = ReadImportIdentity(folder);
  const std::string file = FileIdentity(JoinName(folder, fileName));
  if (there.token != token || file.empty()) return false;
  return there.Recorded() ? there.file == file : there.folder == folder;
}

// The identity a database file takes from the one its folder's identity
// file holds. The same file keeps it, wherever its folder is now (renamed,
// moved on its disk). Another file in the same folder (a backup restored in
// its place) takes a new one, the old one kept among its earlier ones: its
// claims are this file's to settle. A file on another computer (a clone)
// takes a new one, as does a copy whose original still stands where the
// identity was kept. A folder moved whole (to another disk, restored from a
// copy of it, with a link left at its old place or not) keeps it; which of
// a copy and its original, moved or renamed, keeps it then is told by the
// claims' lock (TClaimFolders::Vouch).
TImportIdentity DecideIdentity(const std::string& databaseFolder, const std::string& fileName,
                               const std::string& file, const std::string& folderId) {
  const TImportIdentity kept = ReadImportIdentity(databaseFolder);
  TImportIdentity identity = kept;
  identity.folder = databaseFolder;
  identity.file = file;
  identity.folderId = folderId;
  identity.machine = ThisMachine();
  bool fresh = kept.token.empty();
  bool sameFile = false;
  if (!fresh && kept.Recorded() && kept.machine != identity.machine)
    fresh = true;
  else if (!fresh && kept.Recorded() && kept.file != file && kept.folderId == folderId)
    fresh = sameFile = true;
  else if (!fresh && (!kept.Recorded() || kept.file != file))
    fresh = HoldsIdentity(kept.folder, kept.token, databaseFolder, fileName);
  if (fresh)
    TakeNewIdentity(identity, sameFile);
  else if (IdentityText(identity) != IdentityText(kept))
    KeepIdentity(identity);
  return identity;
}

// This database's identity: the one its identity file holds when that was
// kept for this very file, folder and computer; else decided anew.
TImportIdentity OwnIdentity() {
  const std::string databaseFolder = ResolvedThroughOwnLinks(FolderOf(GetDatabasePath()));
  if (databaseFolder.empty()) throw EImportSystemError("Der Ordner der Datenbank kann nicht gelesen werden.");
  const std::string fileName = FileNameOf(GetDatabasePath());
  const std::string file = FileIdentity(JoinName(databaseFolder, fileName));
  const std::string folderId = FileIdentity(databaseFolder);
  if (file.empty() || folderId.empty())
    throw EImportSystemError("Der Ordner der Datenbank kann nicht gelesen werden.");
  TImportIdentity kept = ReadImportIdentity(databaseFolder);
  if (kept.Recorded() && kept.folder == databaseFolder && kept.file == file && kept.folderId == folderId &&
      kept.machine == ThisMachine())
    return kept;
  return DecideIdentity(databaseFolder, fileName, file, folderId);
}

// The claim folder of a database within kImportClaimFolder, beside its lock
// and its note.
constexpr const char* kClaimsOfPrefix = "db-";
std::string ClaimLockName(const std::string& claimFolder) { return claimFolder + ".lock"; }
std::string ClaimNoteName(const std::string& claimFolder) { return claimFolder + ".db"; }

// What a claim folder's note says of the database that made the claims.
struct TClaimOwner {
  std::string database;
  std::string programFolder;
};

std::string ClaimNoteText(const TClaimOwner& owner) {
  return owner.database + "\n" + owner.programFolder + "\n";
}

TClaimOwner ReadClaimNote(const TFolder& top, const std::string& claimFolder) {
  TRegularFile file;
  std::string text;
  TClaimOwner owner;
  if (file.Open(top, ClaimNoteName(claimFolder)) != TRegularFile::EOpen::Opened || file.Size() > 8192 ||
      !file.ReadAll(text))
    return owner;
  const size_t first = text.find('\n');
  if (first == std::string::npos) return owner;
  const size_t second = text.find('\n', first + 1);
  owner.database = text.substr(0, first);
  owner.programFolder = text.substr(first + 1, second == std::string::npos ? second : second - first - 1);
  return owner;
}

// DBConnection on another database for as long as this lives.
class TConnectionOn {
 public:
  explicit TConnectionOn(TSQL& other) : kept(DBConnection) { DBConnection = &other; }
  ~TConnectionOn() { DBConnection = kept; }
  TConnectionOn(const TConnectionOn&) = delete;
  TConnectionOn& operator=(const TConnectionOn&) = delete;

 private:
  TSQL* kept;
};

// Says once per program run that a claim folder's files wait for their
// database.
void TellClaimsWaiting(IImportStatus& status, const std::string& claimFolder, const TClaimOwner& owner) {
  static std::set<std::string> told;
  if (!told.insert(claimFolder).second) return;
  status.AddStatusLine(
      "Dateien, die VUMO " +
          (owner.programFolder.empty() ? std::string("(") + kImportClaimFolder + "/" + claimFolder + ")"
                                       : "im Programmordner " + owner.programFolder) +
          " zum Einlesen genommen hat, bleiben im AU Importverzeichnis, bis dessen Datenbank gelesen "
          "werden kann.",
      nullptr);
}

// The database's path with its folder resolved through the installation's
// own links, as the claim note names it.
std::string DatabasePathThroughOwnLinks() {
  const std::string databasePath = GetDatabasePath();
  const std::string folder = ResolvedThroughOwnLinks(FolderOf(databasePath));
  return folder.empty() ? databasePath : JoinName(folder, NameOf(databasePath));
}

// The lock of this database's claims, held from its first run on for as
// long as the program runs, so that another database sharing the import
// folder tells a program that is gone from one that is between two runs.
// The generation its program last vouched for is written in it.
struct THeldClaimLock {
  TFileLock lock;
  std::string heldFor;

  static std::string Key(const TFolder& top, const std::string& own) { return top.Identity() + "/" + own; }

  TFileLock::ETake Hold(const TFolder& top, const std::string& own) {
    const std::string key = Key(top, own);
    if (lock.Held() && heldFor == key) return TFileLock::ETake::Taken;
    lock.Release();
    TFileLock::ETake taken = lock.Take(top, ClaimLockName(own));
    // Another database's run that settles the claims this one left when its
    // program ended holds the lock for a moment.
    for (int i = 0; i < 10 && taken == TFileLock::ETake::HeldElsewhere; ++i) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      taken = lock.Take(top, ClaimLockName(own));
    }
    heldFor = taken == TFileLock::ETake::Taken ? key : std::string();
    return taken;
  }
  // The lock of an identity this database no longer has is let go, so that
  // its claims can be settled.
  void LetGoUnlessOf(const TFolder& top, const std::string& own) {
    if (lock.Held() && heldFor != Key(top, own)) lock.Release();
  }
};

THeldClaimLock& HeldClaimLock() {
  static THeldClaimLock held;
  return held;
}

// The generation written in a claim folder's lock; 0 for none.
int32_t VouchedGeneration(const TFolder& top, const std::string& claimFolder) {
  TRegularFile file;
  std::string text;
  int32_t generation = 0;
  if (file.Open(top, ClaimLockName(claimFolder)) != TRegularFile::EOpen::Opened || file.Size() > 16 ||
      !file.ReadAll(text) || !TryStrToInt(text, generation))
    return 0;
  return std::max(generation, 0);
}

// That this database's claim lock cannot be its own, and that it takes a
// new identity for it.
void TellLockNotOwn(IImportStatus& status, const std::string& claimFolder, TFileLock::ETake taken) {
  const std::string lock = std::string(kImportClaimFolder) + "/" + ClaimLockName(claimFolder);
  status.AddStatusLine("Die Sperre " + lock + " der Importdateien dieser Datenbank " +
                           (taken == TFileLock::ETake::HeldElsewhere
                                ? "hält ein anderes Programm, obwohl keines sonst diese Datenbank verwendet"
                                : "ist keine Sperrdatei von VUMO und bleibt, wie sie ist") +
                           ". Die Datenbank nimmt ihre Importdateien von nun an unter einer eigenen Kennung.",
                       nullptr);
}

const char* const kClaimLockTaken =
    "Die Sperre der Importdateien dieser Datenbank ist durch ein anderes Programm belegt.";

// The claim folders of this database: made on its first claim, checked
// (never followed out of the import folder) and locked before any claim of
// it is settled or made. A lock that cannot be this program's (held while
// the database is this program's alone, or planted: no regular file, not
// to be opened) is told and left, and the database takes a new identity.
struct TClaimFolders {
  TFolder top;
  TFolder own;
  TFolder attempts;
  bool vouched = false;  // in this run

  // Also vouches for the identity before its claims are settled or a claim
  // is made (create).
  bool Open(IImportStatus& status, const TFolder& folder, bool create) {
    if (!top.IsOpen()) OpenSubFolder(top, folder, kImportClaimFolder, kImportClaimFolder, create);
    if (!top.IsOpen()) return false;
    for (int turn = 0; turn < 3; ++turn) {
      if (!own.IsOpen() && !OpenOwn(status, create)) return false;
      if (vouched || (!create && !HoldsClaims(own))) return true;
      if (Vouch()) return true;
      own.Close();
      attempts.Close();
    }
    throw EImportSystemError(kClaimLockTaken);
  }

 private:
  static bool HoldsClaims(const TFolder& claims) {
    for (const TFindEntry& entry : claims.Find("*"))
      if (!entry.IsDirectory || entry.IsLink) return true;
    return false;
  }

  bool OpenOwn(IImportStatus& status, bool create) {
    std::string name = OwnClaimFolder();
    HeldClaimLock().LetGoUnlessOf(top, name);
    if (TFolder probe; probe.Open(top, name, false) == TFolder::EOpen::Missing && !create) return false;
    const TFileLock::ETake taken = HeldClaimLock().Hold(top, name);
    if (taken == TFileLock::ETake::Failed) throw EImportSystemError(kClaimLockTaken);
    if (taken != TFileLock::ETake::Taken) {
      TellLockNotOwn(status, name, taken);
      // Held: another database file claims under it (a copy), whose claims
      // they are. Planted: no program can hold it, and the claims under it
      // are this file's, to be settled once it is gone.
      TImportIdentity identity = OwnIdentity();
      TakeNewIdentity(identity, taken != TFileLock::ETake::HeldElsewhere);
      name = OwnClaimFolder();
      if (!create) return false;  // nothing claimed under it yet
      if (HeldClaimLock().Hold(top, name) != TFileLock::ETake::Taken)
        throw EImportSystemError(kClaimLockTaken);
    }
    const std::string label = std::string(kImportClaimFolder) + "/" + name;
    OpenSubFolder(own, top, name, label, true);
    OpenSubFolder(attempts, own, kImportAttemptFolder, label + "/" + kImportAttemptFolder, true);
    return true;
  }

  // Each run that settles or makes claims raises the generation, in the
  // identity file first and then in the lock. A database whose generation
  // is below the lock's is a copy of the one that has claimed under the
  // identity since (its original, renamed or moved, or a copy that started
  // first): it takes a new identity, and those claims stay that one's.
  bool Vouch() {
    TImportIdentity identity = OwnIdentity();
    const int32_t locked = VouchedGeneration(top, kClaimsOfPrefix + identity.token);
    if (identity.generation < locked) {
      HeldClaimLock().lock.Release();
      TakeNewIdentity(identity, false);
      return false;
    }
    identity.generation = std::max(identity.generation, locked) + 1;
    KeepIdentity(identity);
    HeldClaimLock().lock.WriteNote(std::to_string(identity.generation));
    // Where another database finds this one, should this program be gone
    // with claims left; written again once the database has moved, and
    // only by the database the claims are of.
    const std::string name = kClaimsOfPrefix + identity.token;
    const TClaimOwner self{DatabasePathThroughOwnLinks(), GetAppDir()};
    const TClaimOwner noted = ReadClaimNote(top, name);
    if ((noted.database != self.database || noted.programFolder != self.programFolder) &&
        !top.WriteWhole(ClaimNoteName(name), ClaimNoteText(self)))
      throw EImportSystemError("Das AU Importverzeichnis kann nicht beschrieben werden.");
    vouched = true;
    return true;
  }
};

// A claim folder of an earlier identity of this database, its claims
// settled, goes with its marks, its note and its lock (held by the caller).
bool RemoveClaimFolder(const TFolder& top, TFolder& claims, TFolder& attempts, const std::string& name) {
  for (const TFindEntry& entry : attempts.Find("*")) attempts.Delete(entry.Name);
  attempts.Close();
  if (claims.IsOpen()) unlinkat(claims.Descriptor(), kImportAttemptFolder, AT_REMOVEDIR);
  claims.Close();
  if (unlinkat(top.Descriptor(), name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) return false;
  top.Delete(ClaimNoteName(name));
  top.Delete(ClaimLockName(name));
  return true;
}

// The claims of another database whose program is gone (their lock is
// free) are settled against that database, opened for reading only as its
// note names it: deleted when it holds the file as imported or as a
// duplicate, to FAILED when it holds it as failed. A file it holds nothing
// of is taken over with its attempt mark into this database's claims, to be
// read first by this run (its names are returned), unless its reading has
// ended a program twice: then it goes to FAILED. While that database cannot
// be read they stay where they are, and so they do when the note names this
// very database file under an identity that never was this file's (a clone
// of it on another computer at the same path): they are that program's to
// settle. Those of a program that runs are left alone. The claim folder of
// an earlier identity of this file goes once it is empty.
std::vector<std::string> SettleClaimsOfTheGone(IImportStatus& status, const TFolder& folder,
                                               TClaimFolders& own, const TFolder& failed) {
  std::vector<std::string> taken;
  const TFolder& top = own.top;
  const std::string ownName = OwnClaimFolder();
  const std::vector<std::string> earlier = OwnIdentity().earlier;
  const auto isEarlier = [&](const std::string& name) {
    return std::find(earlier.begin(), earlier.end(), name.substr(std::strlen(kClaimsOfPrefix))) !=
           earlier.end();
  };
  std::set<std::string> folders;  // of earlier identities, that stand
  std::set<std::string> gone;     // of those, the tokens of the folders removed
  for (const TFindEntry& entry : top.Find(std::string(kClaimsOfPrefix) + "*")) {
    if (!entry.IsDirectory || entry.IsLink || entry.Name == ownName || !IsPlainName(entry.Name)) continue;
    const bool ours = isEarlier(entry.Name);
    if (ours) folders.insert(entry.Name);
    TFolder claims;
    if (claims.Open(top, entry.Name, false) != TFolder::EOpen::Opened) continue;
    std::vector<TFindEntry> claimed;
    for (TFindEntry& e : claims.Find("*"))
      if (!e.IsDirectory || e.IsLink) claimed.push_back(std::move(e));
    if (claimed.empty() && !ours) continue;
    TFileLock owner;
    if (owner.Take(top, ClaimLockName(entry.Name)) != TFileLock::ETake::Taken) continue;
    TFolder attempts;
    if (attempts.Open(claims, kImportAttemptFolder, false) != TFolder::EOpen::Opened) attempts.Close();
    bool settledAll = true;
    if (!claimed.empty()) {
      const TClaimOwner where = ReadClaimNote(top, entry.Name);
      TSQL database;
      if ((!ours && IsSameFile(where.database, GetDatabasePath())) || where.database.empty() ||
          !database.OpenReadOnly(where.database)) {
        TellClaimsWaiting(status, entry.Name, where);
        continue;
      }
      own.Open(status, folder, true);  // to take over what that database holds nothing of
      const size_t takenBefore = taken.size();
      try {
        const TConnectionOn on(database);
        for (const TFindEntry& e : claimed) {
          const std::string& name = e.Name;
          ProtocolUploader::EStored stored = ProtocolUploader::EStored::None;
          TRegularFile file;
          std::string bytes;
          if (!e.IsLink && file.Open(claims, name) == TRegularFile::EOpen::Opened &&
              static_cast<uint64_t>(file.Size()) <= kImportMaxFileSize && file.ReadAll(bytes)) {
            database.ClearFault();
            if (!ProtocolUploader().FindStored(ProtocolUploader::StoredName(name, 260), bytes, stored))
              throw EImportSystemError("Die Importprotokolle können nicht gelesen werden.");
          }
          file.Close();
          bool settled = true;
          switch (stored) {
            case ProtocolUploader::EStored::Imported:
              claims.Delete(name);
              break;
            case ProtocolUploader::EStored::Failed:
              if (IsStoredDuplicate(bytes))
                claims.Delete(name);
              else if (!claims.MoveToFreeName(name, failed))
                settled = false;  // stays claimed: it must not be read as new
              break;
            case ProtocolUploader::EStored::None:
              if (ReadAttemptCount(attempts, name) >= 2) {
                SetAsideBreaker(status, claims, attempts, folder, failed, name);
              } else if (e.IsLink || !IsPlainName(name) || !IsAwnName(name)) {
                settled = PutBack(claims, name, folder);  // the run fails it as it stands
              } else if (own.own.Look(name).kind != TEntryKind::Missing) {
                settled = false;  // one of that name is claimed here: a later run
              } else {
                // The mark first: a claim taken over is never without it.
                const std::string mark = AttemptMarkName(name);
                bool marked = false;
                for (const std::string& from : {mark, name})
                  if (!marked && attempts.IsOpen() &&
                      attempts.Move(from, own.attempts, mark) == TMoveResult::Moved)
                    marked = true;
                settled = claims.Move(name, own.own, name) == TMoveResult::Moved;
                if (settled)
                  taken.push_back(name);
                else if (marked)
                  own.attempts.Move(mark, attempts, mark);
              }
              break;
          }
          if (settled)
            DeleteAttemptMarks(attempts, name);
          else
            settledAll = false;
        }
      } catch (const EImportSystemError&) {
        TellClaimsWaiting(status, entry.Name, where);
        settledAll = false;
      }
      // Taken over for good before any is read: a claim back in that
      // folder after a power loss would be imported again.
      if (taken.size() > takenBefore && (!own.own.Sync() || !claims.Sync()))
        throw EImportSystemError("Das AU Importverzeichnis kann nicht beschrieben werden.");
    }
    if (ours && settledAll && RemoveClaimFolder(top, claims, attempts, entry.Name))
      gone.insert(entry.Name.substr(std::strlen(kClaimsOfPrefix)));
  }
  // An earlier identity that never claimed, or whose folder is gone: its
  // note and lock go.
  for (const std::string& token : earlier) {
    const std::string name = kClaimsOfPrefix + token;
    if (folders.count(name)) continue;
    TFileLock owner;
    if (top.Look(ClaimLockName(name)).kind != TEntryKind::Missing &&
        owner.Take(top, ClaimLockName(name)) != TFileLock::ETake::Taken)
      continue;
    top.Delete(ClaimNoteName(name));
    top.Delete(ClaimLockName(name));
    gone.insert(token);
  }
  if (!gone.empty()) {
    TImportIdentity identity = OwnIdentity();
    const size_t before = identity.earlier.size();
    std::erase_if(identity.earlier, [&](const std::string& token) { return gone.count(token) > 0; });
    if (identity.earlier.size() != before) KeepIdentity(identity);
  }
  return taken;
}

// Statements of a run wait only briefly for another program's lock: a
// locked database ends the run and the next poll tries again, so the window
// never stands still for long.
class TShortBusyWait {
 public:
  TShortBusyWait() : kept(DBConnection ? DBConnection->BusyTimeout() : 0) {
    if (DBConnection) DBConnection->SetBusyTimeout(kImportBusyTimeoutMs);
  }
  ~TShortBusyWait() {
    if (DBConnection) DBConnection->SetBusyTimeout(kept);
  }
  TShortBusyWait(const TShortBusyWait&) = delete;
  TShortBusyWait& operator=(const TShortBusyWait&) = delete;

 private:
  int32_t kept;
};

// The mark that a file is being read: there while its reading lasts, left
// behind only when the reading ends the program, counting such ends. A run
// moves one spare mark (which says 1) to each file's name and back instead
// of making and removing a file for each: both are costly in a busy folder.
// Not made durable: it is for a program that ends, not for a machine that
// stops.
class TAttemptMark {
 public:
  TAttemptMark(const TFolder* marks, const std::string& name) : folder(marks), mark(name) {
    if (!folder) return;
    switch (folder->Move(kImportSpareAttemptMark, *folder, mark)) {
      case TMoveResult::Moved:
        first = true;
        break;
      case TMoveResult::TargetExists:  // the reading ended the program before
      case TMoveResult::Failed:        // no spare yet
        first = Count() == 1;
        break;
    }
  }
  ~TAttemptMark() {
    if (!folder) return;
    if (!first || folder->Move(mark, *folder, kImportSpareAttemptMark) != TMoveResult::Moved)
      folder->Delete(mark);
  }
  TAttemptMark(const TAttemptMark&) = delete;
  TAttemptMark& operator=(const TAttemptMark&) = delete;

 private:
  // Counted up in one opening, made if missing; the count it now holds. A
  // mark that is no regular file is left as it is.
  int32_t Count() const {
    const int fd = openat(folder->Descriptor(), mark.c_str(),
                          O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, kFileMode);
    if (fd < 0) return 0;
    int32_t count = 0;
    struct stat st {};
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
      char kept[16];
      const ssize_t length = st.st_size <= 16 ? pread(fd, kept, sizeof kept, 0) : 0;
      count = AttemptCountOf(std::string(kept, length > 0 ? static_cast<size_t>(length) : 0)) + 1;
      const std::string text = std::to_string(count);
      // A new mark is empty: a truncation, costly on close, only for a
      // longer text than the new one.
      if ((st.st_size > static_cast<off_t>(text.size()) && ftruncate(fd, 0) != 0) ||
          pwrite(fd, text.data(), text.size(), 0) != static_cast<ssize_t>(text.size()))
        count = 0;
    }
    close(fd);
    return count;
  }

  const TFolder* folder;
  const std::string mark;
  bool first = false;  // it says 1: it may serve as the spare afterwards
};

// A file's size and time of change, to tell whether it changed meanwhile.
struct TFileState {
  int64_t size = -1;
  int64_t seconds = 0;
  int64_t nanoseconds = 0;
  bool operator==(const TFileState&) const = default;
};

// One look serves every question the run asks of a file at once (a look
// costs much in a folder of many).
TFileState StateOf(const TEntryLook& look) { return {look.size, look.seconds, look.nanoseconds}; }

// Unchanged for at least that long; a time of change in the future tells
// nothing and holds nothing up.
bool UnchangedFor(const TEntryLook& look, double seconds) {
  const double age = look.SecondsSinceModified();
  return !(age >= 0 && age < seconds);
}

// A file changed within the settle time whose root element is not closed
// yet: its writer may still be at work, so it is left where it is, and a
// writer that reopens it by its name goes on writing the same file.
bool StillBeingWritten(const TFolder& folder, const std::string& name, const TEntryLook& look) {
  if (UnchangedFor(look, kImportUnreadableSettleSeconds)) return false;
  TRegularFile file;
  std::string bytes;
  if (file.Open(folder, name) != TRegularFile::EOpen::Opened ||
      static_cast<uint64_t>(file.Size()) > kImportMaxFileSize)
    return false;                         // for the import to tell
  if (!file.ReadAll(bytes)) return true;  // changed while it was read
  return AwnShapeOf(bytes).documentEnd == std::string_view::npos;
}

std::vector<std::string> ListIn(const TFolder& folder, const std::string& extension) {
  std::vector<std::string> names;
  // A link is listed, whatever it points to: the run fails it unopened.
  for (const TFindEntry& entry : folder.Find("*." + extension))
    if (!entry.IsDirectory || entry.IsLink) names.push_back(entry.Name);
  return names;
}

// ImportAUFile on the file name in folder, its attempt mark in attempts.
int32_t ImportFileIn(const TFolder& folder, const std::string& name, int32_t& mask, int32_t& auId,
                     const TFolder* attempts, const std::string& markName, double settleSeconds) {
  // Unreadable while its writer may only have paused: left for a later run.
  const auto settled = [&] { return UnchangedFor(folder.Look(name), settleSeconds); };
  TRegularFile file;
  switch (file.Open(folder, name)) {
    case TRegularFile::EOpen::Opened:
      break;
    case TRegularFile::EOpen::NotRegular:
      return kImportNotRegular;
    default:
      return kImportNotOpened;
  }
  if (file.Size() <= 0) return settled() ? kImportUnknownSize : kImportNotSettled;
  if (static_cast<uint64_t>(file.Size()) > kImportMaxFileSize) return kImportTooLarge;
  std::string content;
  if (!file.ReadAll(content)) return kImportNotSettled;  // changed while we read
  file.Close();

  if (!DBConnection || DBInTransaction())
    throw EImportSystemError("Eine andere Änderung der Datenbank ist noch nicht abgeschlossen.");
  DBConnection->ClearFault();
  // Records, badge booking and protocol of the file commit together; the
  // write lock is taken first, so a locked database stops here.
  TDBTransaction transaction(true);
  if (!transaction.Started()) {
    ThrowOnDatabaseFault();
    throw EImportSystemError("Die Datenbank nimmt keine Änderung an.");
  }

  TAUToolkit toolkit;
  TAUInfo info;
  int32_t code = 0;
  bool read = false;
  {
    // Removed however the reading ends, unless it ends the program.
    const TAttemptMark mark(attempts, markName);
    try {
      read = ReadAwnContent(content, &info);
    } catch (const AwnNoValueException&) {
      code = kImportUnreadable;
    } catch (const AwnInvalidTestDateException&) {
      code = kImportInvalidTestDate;
    } catch (const AwnNoTestDateException&) {
      code = kImportNoTestDate;
    } catch (const AwnShapeException& e) {
      code = e.Kind == AwnShapeException::EKind::TooLarge            ? kImportTooLarge
             : e.Kind == AwnShapeException::EKind::TooManyAttributes ? kImportMisshapen
                                                                     : kImportTooMuchMarkup;
    } catch (const std::bad_alloc&) {
      code = kImportOutOfMemory;  // the file's fault: the run goes on
    } catch (const std::exception&) {
      code = kImportUnreadable;  // whatever the file holds, it is the file's fault
    }
  }
  if (code == 0 && !read) {
    code = GuidelineToText(static_cast<ESupportedGuideLines>(info.AU.Guideline)).IsEmpty()
               ? kImportUnreadable
               : kImportGuidelineUnsupported;
  }
  if (code == kImportUnreadable && !settled()) return kImportNotSettled;  // nothing stored

  if (code == 0) {
    TAU& au = info.AU;
    try {
      ApplyImportRules(au);
      code = toolkit.InsertAUInfo(info, true);
    } catch (const EConvertError& e) {
      throw EImportSystemError("Eine Einstellung oder ein gespeicherter Wert ist keine Zahl: " + e.Message());
    }
    ThrowOnDatabaseFault();
    mask = static_cast<int32_t>(au.IncompleteMask);
    auId = au.ID;
  }

  // The bytes are kept for a failed file too, but once: a failed file that
  // could not be set aside is read again by every run. Without its protocol
  // nothing of the file is kept: the records would stand without the file's
  // bytes.
  const std::string storedName = ProtocolUploader::StoredName(name, 260);
  ProtocolUploader protocols;
  ProtocolUploader::EStored stored = ProtocolUploader::EStored::None;
  if (code != 0 && !protocols.FindStored(storedName, content, stored)) {
    ThrowOnDatabaseFault();
    throw EImportSystemError("Die Importprotokolle können nicht gelesen werden.");
  }
  if (stored != ProtocolUploader::EStored::Failed &&
      !protocols.Upload(auId, storedName, content.data(), static_cast<uint32_t>(content.size()), code == 0)) {
    ThrowOnDatabaseFault();
    throw EImportSystemError("Das Importprotokoll kann nicht gespeichert werden.");
  }
  ThrowOnDatabaseFault();
  if (!transaction.Commit()) {
    ThrowOnDatabaseFault();
    throw EImportSystemError("Die Datenbank hat die Änderung nicht angenommen.");
  }
  return code;
}

// The import folder of the run, opened once by the one rule and checked as
// the start checks it: never through a link but the installation's own,
// and never a folder of the program's own. path is the folder as typed,
// for texts; resolved it as the last environment check reached it
// (CheckedImportDir): a link a member put on any of its names is refused.
void OpenImportFolder(TFolder& folder, const std::string& path, const std::string& resolved) {
  switch (folder.Open(resolved)) {
    case TFolder::EOpen::Opened:
      break;
    case TFolder::EOpen::PlantedLink:
      throw EImportRefused(PlantedLinkText(folder.PlantedLink()) + " AU Import nicht durchgeführt.");
    case TFolder::EOpen::NotFolder:
      throw EImportRefused("Das AU Importverzeichnis " + path +
                           " ist kein Verzeichnis, sondern eine Datei oder Verknüpfung. AU Import nicht "
                           "durchgeführt.");
    default:
      throw EImportRefused(
          "Einlesen der AU Importdateien (*.TAB) fehlgeschlagen. In der Konfiguration "
          "angegebener Pfad ist möglicherweise ungültig.");
  }
  const std::string now = folder.PathNow();
  if (now.empty() || IsForbiddenImportDir(now))
    throw EImportRefused("Das AU Importverzeichnis " + path +
                         " ist ein Ordner des Programms selbst oder kein Ordner für Importdateien. AU "
                         "Import nicht durchgeführt.");
}

}  // namespace

std::string OwnClaimFolder() { return kClaimsOfPrefix + OwnIdentity().token; }

std::string AttemptMarkName(const std::string& fileName) {
  constexpr size_t kLongestName = 255;
  const std::string suffix = kImportAttemptMarkSuffix;
  if (fileName.size() + suffix.size() <= kLongestName) return fileName + suffix;
  // 64-bit FNV-1a: the same in every build.
  uint64_t hash = 14695981039346656037ull;
  for (const unsigned char c : fileName) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
  return fileName.substr(0, kLongestName - suffix.size() - 17) + "~" + text + suffix;
}

void SetImportMachineHook(std::function<std::string()> hook) { MachineHook() = std::move(hook); }

int32_t ReadAttemptMark(const std::string& path) {
  TFolder folder;
  if (folder.Open(FolderOf(path)) != TFolder::EOpen::Opened) return 0;
  return ReadAttemptMarkIn(folder, FileNameOf(path));
}

bool CheckInspectors(std::string& message) {
  // A query that fails is no answer: the database's reason ends the run.
  if (DBConnection) DBConnection->ClearFault();
  const bool inspectors = FindInspector() == TFound::Some;
  ThrowOnDatabaseFault();
  const bool defaultInspector = FindDefaultInspector() == TFound::Some;
  ThrowOnDatabaseFault();
  message.clear();
  if (!inspectors)
    message = "Kein Prüfer angelegt.";
  else if (!defaultInspector)
    message = "Kein Standardprüfer angelegt.";
  return message.empty();
}

std::vector<std::string> ListFiles(const std::string& folder, const std::string& extension) {
  TFolder opened;
  if (folder.empty() || opened.Open(folder) != TFolder::EOpen::Opened) return {};
  return ListIn(opened, extension);
}

int32_t ImportAUFile(const std::string& path, int32_t& mask, int32_t& auId, const std::string& attemptMark,
                     double settleSeconds) {
  TFolder folder;
  if (folder.Open(FolderOf(path)) != TFolder::EOpen::Opened) return kImportNotOpened;
  TFolder attempts;
  if (!attemptMark.empty() && attempts.Open(FolderOf(attemptMark)) != TFolder::EOpen::Opened)
    attempts.Close();
  return ImportFileIn(folder, FileNameOf(path), mask, auId, attempts.IsOpen() ? &attempts : nullptr,
                      FileNameOf(attemptMark), settleSeconds);
}

void RunAUImport(int32_t mode, IImportStatus& status, const bool& closeRequested) {
  if ((mode & 1) == 0) return;
  // Another change is under way (a poll dispatched by a modal loop): this poll
  // does nothing and says nothing; the next one imports.
  if (DBInTransaction()) return;
  // That an earlier run was broken off (a lock, a full disk) is past now:
  // this run tells its own outcome, or the same once more.
  if (status.GetNoteText().ends_with(kBrokenOffNote)) status.SetNoteText("");
  bool started = false;  // a file's progress has been shown
  // The end of a run the system broke off, in place of its progress.
  const auto tellEnd = [&](const std::string& reason) {
    if (started) status.SetProgressText("AU Import abgebrochen: " + reason);
  };
  try {
    if (!DBDirWritable || !ImportDirWritable)
      throw EImportRefused(
          "Keine Änderungsrechte auf AU Importverzeichnis oder Datenbank. AU Import (*.TAB) "
          "nicht durchgeführt.");

    std::string path = GetConfigValue("TABFileDir");
    if (path.empty() || !DirectoryExists(path)) {
      const std::string fallback = JoinPath(GetAppDir(), "\\ZQTAB");
      if (!DirectoryExists(fallback))
        throw EImportRefused(
            "Einlesen der AU Importdateien (*.TAB) fehlgeschlagen. In der Konfiguration "
            "angegebener Pfad ist möglicherweise ungültig.");
      path = fallback;
    }
    // Every entry of the run is reached from the folder opened here, so a
    // folder renamed or replaced by a link meanwhile is not followed: what
    // the run claimed goes back where it came from.
    TFolder folder;
    OpenImportFolder(folder, path, CheckedImportDir(path));
    const TShortBusyWait shortWaits;
    // Neither folder is ever followed out of the import folder.
    TFolder failed;
    OpenSubFolder(failed, folder, "FAILED", "FAILED", true);
    TClaimFolders claims;
    // The run's spare mark goes with the run, however it ends.
    struct TSpareGoes {
      const TClaimFolders& claims;
      ~TSpareGoes() { claims.attempts.Delete(kImportSpareAttemptMark); }
    } spareGoes{claims};
    std::vector<std::string> names;
    if (claims.Open(status, folder, false))
      names = SettleClaimed(status, folder, claims.own, failed, claims.attempts);
    if (claims.top.IsOpen())
      for (std::string& name : SettleClaimsOfTheGone(status, folder, claims, failed))
        names.push_back(std::move(name));
    const size_t stillClaimed = names.size();

    for (std::string& name : ListIn(folder, "TAB")) names.push_back(std::move(name));
    for (std::string& name : ListIn(folder, "AWN")) names.push_back(std::move(name));

    std::string reason;
    if (!names.empty() && !CheckInspectors(reason))
      throw EImportRefused(reason +
                           " Import von AU Importdateien (*.TAB | *.AWN | *.XML) nicht "
                           "durchgeführt.");

    // Files claimed before their turn, so that one sync of the claim folder
    // makes several claims durable, with their state when claimed; those
    // left when the run ends go back.
    // Own claims an earlier run left unstored are among them, first, then
    // those taken over from a program that is gone; those stay claimed,
    // with their attempt marks, when the run ends before them.
    struct TClaimedAhead {
      const TClaimFolders& claims;
      const TFolder& folder;
      std::map<std::string, TFileState> names;
      std::set<std::string> kept;
      ~TClaimedAhead() {
        for (const auto& claimed : names)
          if (!kept.count(claimed.first)) PutBack(claims.own, claimed.first, folder);
      }
    } ahead{claims, folder, {}, {}};
    for (size_t i = 0; i < stillClaimed; ++i) {
      ahead.names.emplace(names[i], StateOf(claims.own.Look(names[i])));
      ahead.kept.insert(names[i]);
    }
    const auto isAwn = IsAwnName;

    const size_t n = names.size();
    for (size_t i = 0; i < n; ++i) {
      const std::string& name = names[i];
      status.SetProgressText("Importiere AU Datensatz " + std::to_string(i + 1) + " von " +
                             std::to_string(n) + ".");
      started = true;
      ProcessMessages();
      // What the events just run have begun is left to finish; the files
      // not yet read wait for the next poll.
      if (DBInTransaction()) break;

      const auto claimedAt = ahead.names.find(name);
      const bool claimedAhead = claimedAt != ahead.names.end();
      TFileState whenClaimed;
      if (claimedAhead) {
        whenClaimed = claimedAt->second;
        ahead.names.erase(claimedAt);
      }
      // A listed name is one entry of the folder, whatever it holds.
      const TEntryLook look = claimedAhead ? TEntryLook{.kind = TEntryKind::Regular} : folder.Look(name);
      const TEntryKind kind = look.kind;
      if (kind == TEntryKind::Missing || kind == TEntryKind::Directory) continue;
      // Still being written: left for a later run.
      if (kind == TEntryKind::Regular && !claimedAhead &&
          (!UnchangedFor(look, kImportSettleSeconds) ||
           (IsPlainName(name) && isAwn(name) && StillBeingWritten(folder, name, look))))
        continue;

      int32_t code = kImportNotOpened;
      int32_t mask = 0;
      int32_t auId = 0;
      const TFolder* source = &folder;  // where the file is when it is disposed of
      if (!IsPlainName(name)) {
        code = kImportNameNotPlain;
      } else if (kind != TEntryKind::Regular) {
        code = kImportNotRegular;
      } else if (isAwn(name)) {
        claims.Open(status, folder, true);
        const TFolder& own = claims.own;
        if (!claimedAhead) {
          const TMoveResult claim = folder.Move(name, own, name);
          if (claim == TMoveResult::TargetExists) continue;  // settled by a later run
          if (claim == TMoveResult::Failed) {
            if (folder.Look(name).kind == TEntryKind::Missing) continue;
            throw EImportSystemError("Die Datei " + name +
                                     " kann im AU Importverzeichnis nicht verschoben werden.");
          }
          // The next files of the list that this run will claim anyway, once
          // they count as finished: a younger one's writer may still reopen
          // it by its name while it waits here.
          for (size_t j = i + 1; j < n && j <= i + kImportClaimsAhead; ++j) {
            if (!IsPlainName(names[j]) || !isAwn(names[j])) continue;
            const TEntryLook nextLook = folder.Look(names[j]);
            if (nextLook.kind != TEntryKind::Regular ||
                !UnchangedFor(nextLook, kImportUnreadableSettleSeconds))
              continue;
            if (folder.Move(names[j], own, names[j]) == TMoveResult::Moved)
              ahead.names.emplace(names[j], StateOf(nextLook));
          }
        }
        source = &own;
        const TFileState before = StateOf(own.Look(name));
        // Written to while it waited: back whole, to be read by the next run.
        if (claimedAhead && !(before == whenClaimed)) {
          PutBack(own, name, folder);
          continue;
        }
        try {
          // The claim must outlast a power loss once the records are
          // committed; a file claimed ahead was made durable with the one
          // that claimed it.
          if (!claimedAhead && !own.Sync())
            throw EImportSystemError("Das AU Importverzeichnis kann nicht beschrieben werden.");
          code = ImportFileIn(own, name, mask, auId, &claims.attempts, AttemptMarkName(name),
                              kImportUnreadableSettleSeconds);
        } catch (...) {
          PutBack(own, name, folder);
          throw;
        }
        // Judged unreadable while its writer may still be at it (it paused,
        // or wrote during the reading): back, to be read once it is whole.
        if (code == kImportNotSettled || ((code == kImportUnreadable || code == kImportUnknownSize) &&
                                          !(StateOf(own.Look(name)) == before))) {
          PutBack(own, name, folder);
          continue;
        }
      }

      ReportFile(status, code, mask, auId, name);
      if (code == 0 || code == TAUToolkit::rcDuplicate) {
        if (!source->Delete(name))
          status.AddStatusLine("Löschen der Datei " + name + " schlug fehl.", nullptr);
        if (closeRequested) return;
      } else {
        MoveToFailed(status, *source, folder, failed, name);
      }
    }
    status.SetProgressText("Bereit.");
  } catch (const EImportRefused& e) {
    status.SetNoteText(e.what());
    tellEnd(e.what());
  } catch (const std::exception& e) {
    // Not the file's fault: it stays and is read again by the next run.
    status.SetNoteText(std::string(e.what()) + kBrokenOffNote);
    tellEnd(e.what());
  } catch (...) {
    status.SetNoteText("Unbekannter Fehler. AU Import abgebrochen.");
    tellEnd("Unbekannter Fehler.");
  }
}
