// Upgrade steps 4.9.0 to 5.0.2: badge reasons and years, the GAP/GSP tables,
// user settings, the vehicle catalogue, the AU badge table and the rebuilt
// configuration, then the particulate badge key.
#include <sqlite3.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "AppPaths.h"
#include "Encoding.h"
#include "Gzipfunctions.h"
#include "Qvlogger.h"
#include "Sqlclass.h"
#include "Strings.h"
#include "Tvumoconfiguration.h"
#include "Tvumoupgradesteps.h"
#include "UserInterface.h"

namespace {

// Text literals in single quotes: SQLite reads a double-quoted word as a
// column name first.
constexpr const char* kScript_5_0_1 = R"SQL(
-- GAP/GSP switches and the XML folder of the configuration
ALTER TABLE VUMOConfiguration ADD COLUMN GAPActivated integer DEFAULT 0;
ALTER TABLE VUMOConfiguration ADD COLUMN WarnGAPBadgeInventory integer DEFAULT 0;
ALTER TABLE VUMOConfiguration ADD COLUMN WarnGAPBadgeInventoryValue integer DEFAULT 0;
ALTER TABLE VUMOConfiguration ADD COLUMN XMLFileDir char(255);
ALTER TABLE VUMOConfiguration ADD COLUMN AUImport INTEGER DEFAULT 0;
UPDATE VUMOConfiguration SET WarnGAPBadgeInventory = 1, WarnGAPBadgeInventoryValue = 15, AUImport = 1;
-- the GAP/GSP seal
INSERT INTO BadgesTypes (ID, Type) VALUES (5, 'GAP- / GSP-Siegel');
-- company and inspectors for GAP/GSP
ALTER TABLE CompanyData ADD COLUMN GAPControlNumber varchar(32);
ALTER TABLE CompanyData ADD COLUMN GAPorGSP integer DEFAULT 0;
ALTER TABLE Persons ADD COLUMN GAPAssignedPerson integer DEFAULT 0;
-- user settings
CREATE TABLE VUMOUserSettings ( setting char(64) PRIMARY KEY NOT NULL, value varchar(1024) );
INSERT INTO VUMOUserSettings (setting, value) VALUES ('SEARCH_FIELDS_AUDATAFORM_SGAU', '48');
INSERT INTO VUMOUserSettings (setting, value) VALUES ('SEARCH_FIELDS_GAPDATAFORM_SGGAP', '24');
INSERT INTO VUMOUserSettings (setting, value) VALUES ('SEARCH_FIELDS_AUVEHICLESELECTFORM_SGVEHICLESELECT', '20');
-- gas propulsion kinds
CREATE TABLE Propulsion ( ID integer PRIMARY KEY AUTOINCREMENT NOT NULL, Name char(50) );
INSERT INTO Propulsion (ID, Name) VALUES (1, 'Flüssiggas');
INSERT INTO Propulsion (ID, Name) VALUES (2, 'Benzin / Flüssiggas');
INSERT INTO Propulsion (ID, Name) VALUES (3, 'Benzin / komp. Erdgas');
INSERT INTO Propulsion (ID, Name) VALUES (4, 'Erdgas NG');
INSERT INTO Propulsion (ID, Name) VALUES (5, 'Methan');
INSERT INTO Propulsion (ID, Name) VALUES (6, 'Benzin / Methan');
INSERT INTO Propulsion (ID, Name) VALUES (7, 'Hybr. Erdgas / E');
-- the GAP/GSP audit checklist
CREATE TABLE GAPRevisionQuestions ( ID integer, Question text );
INSERT INTO GAPRevisionQuestions (ID, Question) VALUES (11, 'Sind alle verantwortlichen Personen und Fachkräfte schriftlich benannt und haben sie ihre Benennung durch eine Unterschrift bestätigt?');
INSERT INTO GAPRevisionQuestions (ID, Question) VALUES (12, 'Sind alle verantwortlichen Personen und Fachkräfte der anerkennenden Stelle benannt bzw. ausgeschiedene Personen gestrichen?');
INSERT INTO GAPRevisionQuestions (ID, Question) VALUES (13, 'Sind für alle verantwortlichen Personen und Fachkräfte die absolvierten Schulungen im GAP- / GSP-Schulungsplan dokumentiert?');
INSERT INTO GAPRevisionQuestions (ID, Question) VALUES (14, 'Sind die jeweils nächsten Wiederholungsschulungen geplant und ist die Vorplanung im GAP- / GSP-Schulungsplan dokumentiert?');
INSERT INTO GAPRevisionQuestions (ID, Question) VALUES (15, 'Liegen die Schulungsbescheinigungen vor?');
INSERT INTO GAPRevisionQuestions (ID, Question) VALUES (21, 'Sind alle durchgeführten GAP und GSP im Prüfnachweisblatt erfasst?');
INSERT INTO GAPRevisionQuestions (ID, Question) VALUES (22, 'Sind alle Daten aus dem GAP- / GSP-Nachweis in das Prüfnachweisblatt aufgenommen worden?');
INSERT INTO GAPRevisionQuestions (ID, Question) VALUES (31, 'Sind alle ausgegebenen GAP- / GSP-Nachweis-Siegel im Bestandsnachweis GAP- / GSP-Nachweis-Siegel erfasst?');
-- GAP/GSP inspections, seals and audits
CREATE TABLE GAP ( ID integer PRIMARY KEY NOT NULL, VehicleID integer, InspectorID integer, GAPDate date, GasCheck integer, VisualCheck integer, VisualCheckComment text, FunctionalCheck integer, FunctionalCheckComment text, TightnessCheck integer, TightnessCheckComment text, GAPResult integer, Sign char(50), Code integer, PropulsionID integer, MoreChanges integer, PlateAssigned integer, LastPrintDate date DEFAULT NULL, Deleted integer );
CREATE TABLE GAPBadge ( ID integer PRIMARY KEY AUTOINCREMENT NOT NULL, BIID integer, GAPID integer );
CREATE TABLE GAPRevisions ( ID integer PRIMARY KEY NOT NULL, RevDate date DEFAULT NULL, LastChanged date DEFAULT NULL );
CREATE TABLE GAPRevisionAnswers ( RevisionID integer NOT NULL, QuestionID integer NOT NULL, NextExamination date DEFAULT NULL, Comment text, Answer integer DEFAULT '0', PRIMARY KEY (RevisionID, QuestionID) );
-- extended vehicle information and the vehicle catalogue
CREATE TABLE VehicleExtInfo ( VehicleID integer PRIMARY KEY NOT NULL, KBA1 char(8), GASMode integer, VehicleManufacturerID integer, VehicleTypeID integer );
CREATE TABLE VehicleManufacturer ( ID integer PRIMARY KEY AUTOINCREMENT NOT NULL, KBA2 char(4), Manufacturer char(128) );
CREATE INDEX VehicleManufacturer_Index_KBA2 ON VehicleManufacturer (KBA2);
CREATE TABLE VehicleMode ( ID integer PRIMARY KEY AUTOINCREMENT NOT NULL, KBA1 char(10), Mode char(128) );
CREATE INDEX VehicleMode_Index_KBA1 ON VehicleMode (KBA1);
CREATE TABLE VehicleType ( ID integer PRIMARY KEY AUTOINCREMENT NOT NULL, KBA2 char(4), KBA3 char(3), Type char(128) );
CREATE INDEX VehicleType_Index_KBA2_KBA3 ON VehicleType (KBA2, KBA3);
-- the motorcycle badge becomes the AU badge, with its year
ALTER TABLE MotorCycleBadge RENAME TO AUBadge;
ALTER TABLE AUBadge ADD COLUMN BadgeYear integer DEFAULT 0;
-- the configuration rebuilt: the copy takes the columns by position, so the
-- motorcycle badge warning arrives under the AU badge names
CREATE TABLE VUMOConfiguration01( DBVersion, TABFileDir, BackupDir, AutoBackup, AutoBackupInterval, LastBackupDate, BackupWarn, BackupWarnInterval, WarnInspectionBadgeInventory, WarnInspectionBadgeInventoryValue, WarnGlueBadgeInventory, WarnGlueBadgeInventoryValue, WarnTraining, WarnTrainingDays, WarnService, WarnServiceDays, WarnCalibration, WarnCalibrationDays, WarnNextExamination, WarnNextExaminationDays, AutoStart, EnableGlueBadge, WarnMotorCycleBadgeInventory, WarnMotorCycleBadgeInventoryValue, WarnParticleBadgeInventory, WarnParticleBadgeInventoryValue, CheckForUpdates, WindowHideState, GAPActivated, WarnGAPBadgeInventory, WarnGAPBadgeInventoryValue, XMLFileDir, AUImport );
INSERT INTO VUMOConfiguration01 SELECT DBVersion, TABFileDir, BackupDir, AutoBackup, AutoBackupInterval, LastBackupDate, BackupWarn, BackupWarnInterval, WarnInspectionBadgeInventory, WarnInspectionBadgeInventoryValue, WarnGlueBadgeInventory, WarnGlueBadgeInventoryValue, WarnTraining, WarnTrainingDays, WarnService, WarnServiceDays, WarnCalibration, WarnCalibrationDays, WarnNextExamination, WarnNextExaminationDays, AutoStart, EnableGlueBadge, WarnMotorCycleBadgeInventory, WarnMotorCycleBadgeInventoryValue, WarnParticleBadgeInventory, WarnParticleBadgeInventoryValue, CheckForUpdates, WindowHideState, GAPActivated, WarnGAPBadgeInventory, WarnGAPBadgeInventoryValue, XMLFileDir, AUImport FROM VUMOConfiguration;
DROP TABLE VUMOConfiguration;
CREATE TABLE VUMOConfiguration ( DBVersion char(10) NOT NULL, TABFileDir char(255), BackupDir char(255), AutoBackup integer DEFAULT 0, AutoBackupInterval integer DEFAULT 0, LastBackupDate date, BackupWarn integer DEFAULT 0, BackupWarnInterval integer DEFAULT 0, WarnInspectionBadgeInventory integer DEFAULT 0, WarnInspectionBadgeInventoryValue integer DEFAULT 0, WarnGlueBadgeInventory integer DEFAULT 0, WarnGlueBadgeInventoryValue integer DEFAULT 0, WarnTraining integer DEFAULT 0, WarnTrainingDays integer DEFAULT 0, WarnService integer DEFAULT 0, WarnServiceDays integer DEFAULT 0, WarnCalibration integer DEFAULT 0, WarnCalibrationDays integer DEFAULT 0, WarnNextExamination integer DEFAULT 0, WarnNextExaminationDays integer DEFAULT 0, AutoStart integer DEFAULT 0, EnableGlueBadge integer DEFAULT 0, WarnAUBadgeInventory integer DEFAULT 0, WarnAUBadgeInventoryValue integer DEFAULT 0, WarnParticleBadgeInventory integer DEFAULT 0, WarnParticleBadgeInventoryValue integer DEFAULT 0, CheckForUpdates boolean DEFAULT 0, WindowHideState integer DEFAULT 0, GAPActivated integer DEFAULT 0, WarnGAPBadgeInventory integer DEFAULT 0, WarnGAPBadgeInventoryValue integer DEFAULT 0, XMLFileDir char(255), AUImport integer DEFAULT 0 );
INSERT INTO VUMOConfiguration (DBVersion, TABFileDir, BackupDir, AutoBackup, AutoBackupInterval, LastBackupDate, BackupWarn, BackupWarnInterval, WarnInspectionBadgeInventory, WarnInspectionBadgeInventoryValue, WarnGlueBadgeInventory, WarnGlueBadgeInventoryValue, WarnTraining, WarnTrainingDays, WarnService, WarnServiceDays, WarnCalibration, WarnCalibrationDays, WarnNextExamination, WarnNextExaminationDays, AutoStart, EnableGlueBadge, WarnAUBadgeInventory, WarnAUBadgeInventoryValue, WarnParticleBadgeInventory, WarnParticleBadgeInventoryValue, CheckForUpdates, WindowHideState, GAPActivated, WarnGAPBadgeInventory, WarnGAPBadgeInventoryValue, XMLFileDir, AUImport) SELECT DBVersion, TABFileDir, BackupDir, AutoBackup, AutoBackupInterval, LastBackupDate, BackupWarn, BackupWarnInterval, WarnInspectionBadgeInventory, WarnInspectionBadgeInventoryValue, WarnGlueBadgeInventory, WarnGlueBadgeInventoryValue, WarnTraining, WarnTrainingDays, WarnService, WarnServiceDays, WarnCalibration, WarnCalibrationDays, WarnNextExamination, WarnNextExaminationDays, AutoStart, EnableGlueBadge, WarnMotorCycleBadgeInventory, WarnMotorCycleBadgeInventoryValue, WarnParticleBadgeInventory, WarnParticleBadgeInventoryValue, CheckForUpdates, WindowHideState, GAPActivated, WarnGAPBadgeInventory, WarnGAPBadgeInventoryValue, XMLFileDir, AUImport FROM VUMOConfiguration01;
DROP TABLE VUMOConfiguration01;
ALTER TABLE VUMOConfiguration ADD COLUMN AlwaysAssignAUBadge integer DEFAULT 0;
-- inspection badges are no longer kept in stock
UPDATE VUMOConfiguration SET WarnInspectionBadgeInventory = 0;
)SQL";

constexpr const char* kScript_5_0_2 = R"SQL(
-- the particulate badge key becomes AUTOINCREMENT; the rows keep their ids
CREATE TABLE ParticleBadge01(ID, BIID, Color, VehicleID, Country, KBA1, VehicleType, EngineType);
INSERT INTO ParticleBadge01 SELECT ID, BIID, Color, VehicleID, Country, KBA1, VehicleType, EngineType FROM ParticleBadge;
DROP TABLE ParticleBadge;
CREATE TABLE ParticleBadge (ID integer PRIMARY KEY AUTOINCREMENT NOT NULL, BIID integer, Color integer, VehicleID integer, Country integer, KBA1 char(2), VehicleType integer, EngineType integer);
INSERT INTO ParticleBadge (ID, BIID, Color, VehicleID, Country, KBA1, VehicleType, EngineType) SELECT ID, BIID, Color, VehicleID, Country, KBA1, VehicleType, EngineType FROM ParticleBadge01;
DROP TABLE ParticleBadge01;
)SQL";

constexpr const char* kCatalogueFileName = "VUMO-Vehicledata.gz";

// The log line of the catalogue line that failed the step; number 0: the
// file as a whole.
void LogFailedCatalogueLine(size_t number, std::string_view line, const std::string& reason) {
  qvt::QVLogger* logger = qvt::QVLogger::Instance();
  if (!logger) return;
  if (!logger->IsRunning()) logger->Start(qvt::QVStringA());
  logger->Log(
      qvt::QVLogLevel::Error,
      qvt::QVStringA(number == 0
                         ? "Datenbankaktualisierung: Die Fahrzeugdatei " + std::string(kCatalogueFileName) +
                               " wird nicht geladen (" + reason + "), die Aktualisierung bricht ab."
                         : "Datenbankaktualisierung: Zeile " + std::to_string(number) +
                               " der Fahrzeugdatei " + kCatalogueFileName + " wurde nicht ausgeführt (" +
                               reason + "), die Aktualisierung bricht ab: " + Cp1252ToUtf8(line)));
}

// The catalogue tables, the only ones a line of the catalogue file may fill.
const std::vector<std::string> kCatalogueTables = {"VehicleManufacturer", "VehicleMode", "VehicleType"};

// What one catalogue line may cost. A real line inserts one maker, mode or
// type: a few hundred bytes, its longest value an enciphered name of at most
// 264 characters, some tens of engine steps. The bounds lie above that and
// far below what a line that passes the authorizer can do: a cross join
// that never ends, a zeroblob, randomblob or replace of gigabytes. A line's
// temporary files (a sort, a DISTINCT) stay below its steps times its
// longest value. Every step is counted: a statement of fewer steps than the
// handler's interval is never seen by it, and a line may hold many.
constexpr int64_t kLineSteps = 100'000;
constexpr int32_t kLineValueBytes = 512;
// What the whole file may cost, each time the step runs (a start killed
// meanwhile runs it again). A real catalogue of the widest names, 3,000
// makers, 200 modes and 60,000 types, is 21 MB in 63,200 lines and takes
// 2.9 million steps: it fits about three times. What one step costs grows
// with the values it works on (a search of one text in another), so the
// value bound above keeps the whole budget to a few seconds.
constexpr uint64_t kCatalogueBytes = uint64_t{64} << 20;
constexpr size_t kCatalogueLines = 200'000;
constexpr int64_t kCatalogueSteps = 8'000'000;
// The engine's heap while the lines run, above what it held before them and
// what the connection's page cache may still take: a cache that reached the
// bound would leave the next line no room.
constexpr int64_t kLinesHeapBytes = int64_t{64} << 20;
// The file grows by at most a few times the catalogue's text, and some more.
constexpr int64_t kGrowthPerTextByte = 4;
constexpr int64_t kGrowthBytes = int64_t{16} << 20;

// A PRAGMA's one value.
bool PragmaValue(TSQL& connection, const std::string& pragma, int64_t& value) {
  std::string text;
  if (connection.Exec("PRAGMA " + pragma) != 1 || connection.GetValue(0, 0, text) != 1) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// Holds the catalogue's lines to the bounds above: steps and value length
// per line; steps, the engine's heap and the growth of the file for them
// all. Set up before the authorizer, which refuses the PRAGMAs. The file's
// bound is given back by End, or, when a line took the engine's transaction
// with it and no statement runs before the rollback, by the destructor,
// which the step reaches after its transaction.
class TCatalogueBudget {
 public:
  TCatalogueBudget() = default;
  ~TCatalogueBudget() { End(); }
  TCatalogueBudget(const TCatalogueBudget&) = delete;
  TCatalogueBudget& operator=(const TCatalogueBudget&) = delete;

  bool Begin(TSQL& on, size_t textBytes) {
    connection = &on;
    int64_t pages = 0;
    int64_t pageSize = 0;
    int64_t cache = 0;
    if (!PragmaValue(on, "page_count", pages) || !PragmaValue(on, "page_size", pageSize) || pageSize <= 0 ||
        !PragmaValue(on, "cache_size", cache) || !PragmaValue(on, "max_page_count", oldMaxPages))
      return false;
    const int64_t growth = kGrowthPerTextByte * static_cast<int64_t>(textBytes) + kGrowthBytes;
    int64_t maxPages = 0;
    if (!PragmaValue(on,
                     "max_page_count = " + std::to_string(std::min(oldMaxPages, pages + growth / pageSize)),
                     maxPages))
      return false;
    pagesSet = true;
    oldValueBytes = on.SetLimit(SQLITE_LIMIT_LENGTH, kLineValueBytes);
    oldSoftHeap = sqlite3_soft_heap_limit64(-1);
    oldHardHeap = sqlite3_hard_heap_limit64(-1);
    const int64_t cacheBytes = cache < 0 ? -cache * 1024 : cache * pageSize;
    const sqlite3_int64 heap = sqlite3_memory_used() + cacheBytes + kLinesHeapBytes;
    sqlite3_hard_heap_limit64(oldHardHeap > 0 ? std::min(oldHardHeap, heap) : heap);
    on.SetProgressHandler(1, [this] {
      if (++fileSteps > kCatalogueSteps) {
        outOfFileSteps = true;
        return true;
      }
      if (++lineSteps > kLineSteps) {
        outOfLineSteps = true;
        return true;
      }
      return false;
    });
    linesBound = true;
    return true;
  }

  void StartLine() {
    lineSteps = 0;
    outOfLineSteps = false;
  }

  // Why the line that failed went past a bound; empty when it did not.
  std::string Overrun() const {
    if (outOfFileSteps)
      return "die Fahrzeugdatei braucht bis hier mehr als " + std::to_string(kCatalogueSteps) +
             " Rechenschritte der Datenbank";
    if (outOfLineSteps)
      return "die Zeile braucht mehr als " + std::to_string(kLineSteps) + " Rechenschritte der Datenbank";
    switch (connection->LastErrorCode() & 0xff) {
      case SQLITE_TOOBIG:
        return "ein Wert der Zeile wäre länger als " + std::to_string(kLineValueBytes) + " Bytes";
      case SQLITE_NOMEM:
        return "die Zeile braucht mehr Speicher, als der Fahrzeugkatalog je braucht";
      case SQLITE_FULL:
        return "die Datenbank würde größer, als der Fahrzeugkatalog sie je macht, oder der Datenträger ist "
               "voll";
      default:
        return std::string();
    }
  }

  // The lines are done; false when the file's bound could not be given back.
  bool End() {
    if (linesBound) {
      linesBound = false;
      connection->SetProgressHandler(0, {});
      sqlite3_hard_heap_limit64(oldHardHeap);
      sqlite3_soft_heap_limit64(oldSoftHeap);
      connection->SetLimit(SQLITE_LIMIT_LENGTH, oldValueBytes);
    }
    if (!pagesSet) return true;
    int64_t restored = 0;
    if (!PragmaValue(*connection, "max_page_count = " + std::to_string(oldMaxPages), restored)) return false;
    pagesSet = false;
    return true;
  }

 private:
  TSQL* connection = nullptr;
  bool linesBound = false;
  bool pagesSet = false;
  int64_t oldMaxPages = 0;
  int32_t oldValueBytes = 0;
  sqlite3_int64 oldSoftHeap = 0;
  sqlite3_int64 oldHardHeap = 0;
  int64_t lineSteps = 0;
  int64_t fileSteps = 0;
  bool outOfLineSteps = false;
  bool outOfFileSteps = false;
};

// Calls each with the number (from 1) and the text of every line of text
// that is not blank, split at CR, LF or CR LF; stops at the first false.
bool ForEachCatalogueLine(std::string_view text,
                          const std::function<bool(size_t number, std::string_view line)>& each) {
  size_t pos = 0;
  size_t number = 0;
  while (pos < text.size()) {
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view line = text.substr(pos, end - pos);
    ++number;
    if (!Trim(line).empty() && !each(number, line)) return false;
    if (end == text.size()) break;
    pos = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
  }
  return true;
}

// Runs every line of the catalogue file that is not blank, as it stands (the
// file's own statements, no comment rule). The file is Windows-1252 text; the
// connection takes UTF-8. Its folder is the whole group's: a line may only
// insert into the catalogue tables, within the budget; anything else fails
// the step. What a line reads is not kept.
bool RunCatalogueLines(TSQL& connection, std::string_view text, TCatalogueBudget& budget) {
  struct TRestriction {
    TSQL& connection;
    explicit TRestriction(TSQL& connection) : connection(connection) {
      connection.AllowOnlyInsertsInto(kCatalogueTables);
    }
    ~TRestriction() { connection.AllowOnlyInsertsInto({}); }
  } restriction(connection);

  const TSQL::TRowSink dropRows = [](const std::vector<std::string>&, const std::vector<std::string>&) {};
  return ForEachCatalogueLine(text, [&](size_t number, std::string_view line) {
    budget.StartLine();
    if (connection.ExecEach(Cp1252ToUtf8(line), {}, dropRows) >= 0) return true;
    const std::string overrun = budget.Overrun();
    LogFailedCatalogueLine(number, line,
                           connection.LastRefused() ? "eine Zeile darf nur in die Fahrzeugtabellen einfügen"
                           : !overrun.empty()       ? overrun
                                                    : "Datenbankfehler: " + connection.LastErrorMessage());
    return false;
  });
}

// The file is measured as a whole before its first line runs: its bytes
// as they are read, then its lines.
bool LoadVehicleCatalogue(TCatalogueBudget& budget) {
  const std::string folder = std::filesystem::path(GetDatabasePath()).parent_path().string();
  std::string buffer;
  switch (ReadGzipFileUpTo(JoinPath(folder, kCatalogueFileName), kCatalogueBytes, buffer)) {
    case TGzipRead::Read:
      break;
    case TGzipRead::TooLarge:
      LogFailedCatalogueLine(0, "",
                             "sie ist entpackt größer als " + std::to_string(kCatalogueBytes) + " Bytes");
      return false;
    case TGzipRead::Failed:
      LogFailedCatalogueLine(0, "", "die Datei fehlt, ist keine gewöhnliche Datei oder nicht lesbar");
      return false;
  }
  size_t lines = 0;
  if (!ForEachCatalogueLine(buffer,
                            [&lines](size_t, std::string_view) { return ++lines <= kCatalogueLines; })) {
    LogFailedCatalogueLine(0, "", "sie hat mehr als " + std::to_string(kCatalogueLines) + " Zeilen");
    return false;
  }
  TSQL* connection = DBConnection;
  if (!connection) return false;
  if (!budget.Begin(*connection, buffer.size())) {
    LogFailedCatalogueLine(
        0, "", "die Grenzen für ihre Zeilen lassen sich nicht setzen: " + connection->LastErrorMessage());
    return false;
  }
  const bool loaded = RunCatalogueLines(*connection, buffer, budget);
  return budget.End() && loaded;
}

// The AUs whose badge data the migration left, in a box and in the log;
// upgraded: whether the whole upgrade succeeded, which the box does not claim
// otherwise.
void TellUnmigratedAUs(const std::vector<TUnmigratedAU>& left, bool upgraded) {
  if (left.empty()) return;
  // A long list would not fit a box; the log keeps every one.
  constexpr size_t kShown = 15;
  std::string lines;
  for (size_t i = 0; i < left.size(); ++i) {
    const TUnmigratedAU& au = left[i];
    const std::string plate =
        Trim(au.licensePlate).empty() ? "ohne Kennzeichen" : "Kennzeichen " + au.licensePlate;
    const std::string line = "AU Nr. " + std::to_string(au.id) + ", " + plate;
    if (i < kShown) lines += "\n" + line;
    if (qvt::QVLogger* logger = qvt::QVLogger::Instance()) {
      if (!logger->IsRunning()) logger->Start(qvt::QVStringA());
      logger->Log(
          qvt::QVLogAlways,
          qvt::QVStringA("Datenbankaktualisierung: " + line +
                         " behält ihre alten Plakettendaten (Datum oder Plakettenbuchung nicht lesbar)."));
    }
  }
  if (left.size() > kShown)
    lines += "\n... und " + std::to_string(left.size() - kShown) + " weitere (siehe Protokolldatei)";
  const std::string reason =
      " die Plakettendaten folgender AU nicht in AU-Nachweissiegel übernommen werden, weil ihr Datum oder "
      "ihre Plakettenbuchung nicht lesbar ist. Sie behalten ihre alten Plakettendaten:";
  MessageDlg(
      (upgraded ? "Bei der Aktualisierung der Datenbank konnten" + reason
                : "Die Aktualisierung der Datenbank konnte nicht abgeschlossen werden.\n\nDabei konnten" +
                      reason) +
          lines,
      mtWarning, mbOK);
}

}  // namespace

bool UpgradeFrom_4_9_0() {
  TDBToolkit db;
  return SetDBVersion(db, DBVersion_5_0_0);
}

bool UpgradeFrom_5_0_0() {
  return RunUpgradeTransaction(
      [](TDBToolkit& db) {
        if (!db.Insert("BadgesReasons", {{"ID", "12"}, {"Reason", "Anfangsbestand"}})) return false;
        if (!db.Insert("BadgesReasons", {{"ID", "13"}, {"Reason", "Fehleingabe"}})) return false;
        // Every inspection badge takes the year of its AU's badge validity;
        // the result does not decide the step.
        if (!db.Exec(
                "UPDATE InspectionBadge SET BadgeYear = (SELECT strftime('%Y', PlateUntil) AS PlateUntil "
                "FROM AUs WHERE ID = AUID) WHERE BadgeYear != (SELECT strftime('%Y', PlateUntil) AS "
                "PlateUntil FROM AUs WHERE ID = AUID)"))
          db.FailureHandled();
        return true;
      },
      DBVersion_5_0_1);
}

bool UpgradeFrom_5_0_1() {
  const TUpgradeRecordServices& services = GetUpgradeRecordServices();
  // Without the migration the old inspection badges would stay where the AU
  // badges belong; better not to upgrade at all.
  if (!services.MigrateInspectionBadges) return false;

  std::vector<TUnmigratedAU> left;
  // Outlives the transaction: a line that ended it leaves the file's bound
  // to be given back after the rollback.
  TCatalogueBudget budget;
  const bool upgraded = RunUpgradeTransaction(
      [&services, &left, &budget](TDBToolkit& db) {
        if (!RunLineScript(db, kScript_5_0_1)) return false;
        // Inside the transaction; the map follows the row.
        SetConfigValue("XMLFileDir", JoinPath(GetAppDir(), "\\ZQXML"));
        if (!LoadVehicleCatalogue(budget)) return false;
        // An AU it cannot read is left as it was and the step goes on; a
        // refused write or a fault of the connection fails it, whatever
        // the migration made of it.
        TSQL* connection = DBConnection;
        if (connection) connection->ClearFault();
        if (services.MigrateInspectionBadges(left) == TBadgeMigration::Failed) return false;
        return !connection || connection->FaultCode() == 0;
      },
      DBVersion_5_0_2);
  // Told once it is stored and the whole upgrade has run: no box waits while
  // the transaction is open, and none speaks of an upgrade still going on.
  if (upgraded && !left.empty()) TellAfterUpgrade([left](bool whole) { TellUnmigratedAUs(left, whole); });
  return upgraded;
}

bool UpgradeFrom_5_0_2() {
  return RunUpgradeTransaction([](TDBToolkit& db) { return RunLineScript(db, kScript_5_0_2); },
                               DBVersion_5_1_0);
}
