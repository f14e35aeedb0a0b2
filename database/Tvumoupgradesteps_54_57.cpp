// Upgrade steps 5.4.0 to 5.7.0: the configuration rebuilt once more, AU,
// configuration and GAP columns, three indexes, a result bit of older AUs and
// the complete AU control number of the company.
#include <memory>
#include <string>
#include <utility>

#include "Qvstring.h"
#include "Strings.h"
#include "Tvumoupgradesteps.h"
#include "UserInterface.h"

namespace {

// The previous table stays as VUMOConfiguration_TEMP; nothing reads it.
constexpr const char* kRebuild_5_4_0 =
    "ALTER TABLE VUMOConfiguration RENAME TO VUMOConfiguration_TEMP; "
    " CREATE TABLE VUMOConfiguration ( DBVersion char(10) NOT NULL, TABFileDir char(255), BackupDir "
    "char(255), AutoBackup integer DEFAULT 0, AutoBackupInterval integer DEFAULT 0, LastBackupDate "
    "date, BackupWarn integer DEFAULT 0, BackupWarnInterval integer DEFAULT 0, "
    "WarnInspectionBadgeInventory integer DEFAULT 0, WarnInspectionBadgeInventoryValue integer "
    "DEFAULT 0, WarnGlueBadgeInventory integer DEFAULT 0, WarnGlueBadgeInventoryValue integer "
    "DEFAULT 0, WarnTraining integer DEFAULT 0, WarnTrainingDays integer DEFAULT 0, WarnService "
    "integer DEFAULT 0, WarnServiceDays integer DEFAULT 0, WarnCalibration integer DEFAULT 0, "
    "WarnCalibrationDays integer DEFAULT 0, WarnNextExamination integer DEFAULT 0, "
    "WarnNextExaminationDays integer DEFAULT 0, AutoStart integer DEFAULT 0, EnableGlueBadge integer "
    "DEFAULT 0, WarnAUBadgeInventory integer DEFAULT 0, WarnAUBadgeInventoryValue integer DEFAULT 0, "
    "WarnParticleBadgeInventory integer DEFAULT 0, WarnParticleBadgeInventoryValue integer DEFAULT "
    "0, CheckForUpdates boolean DEFAULT 0, WindowHideState integer DEFAULT 0, GAPActivated integer "
    "DEFAULT 0, WarnGAPBadgeInventory integer DEFAULT 0, WarnGAPBadgeInventoryValue integer DEFAULT "
    "0, XMLFileDir char(255), AUImport integer DEFAULT 0, AlwaysAssignAUBadge integer DEFAULT 0); "
    " INSERT INTO  VUMOConfiguration ( DBVersion, TABFileDir, BackupDir, AutoBackup, "
    "AutoBackupInterval, LastBackupDate, BackupWarn, BackupWarnInterval, "
    "WarnInspectionBadgeInventory, WarnInspectionBadgeInventoryValue, WarnGlueBadgeInventory, "
    "WarnGlueBadgeInventoryValue, WarnTraining, WarnTrainingDays, WarnService, WarnServiceDays, "
    "WarnCalibration, WarnCalibrationDays, WarnNextExamination, WarnNextExaminationDays, AutoStart, "
    "EnableGlueBadge, WarnAUBadgeInventory, WarnAUBadgeInventoryValue, WarnParticleBadgeInventory, "
    "WarnParticleBadgeInventoryValue, CheckForUpdates, WindowHideState, GAPActivated, "
    "WarnGAPBadgeInventory, WarnGAPBadgeInventoryValue, XMLFileDir, AUImport, AlwaysAssignAUBadge ) "
    "SELECT DBVersion, TABFileDir, BackupDir, AutoBackup, AutoBackupInterval, LastBackupDate, "
    "BackupWarn, BackupWarnInterval, WarnInspectionBadgeInventory, "
    "WarnInspectionBadgeInventoryValue, WarnGlueBadgeInventory, WarnGlueBadgeInventoryValue, "
    "WarnTraining, WarnTrainingDays, WarnService, WarnServiceDays, WarnCalibration, "
    "WarnCalibrationDays, WarnNextExamination, WarnNextExaminationDays, AutoStart, EnableGlueBadge, "
    "WarnAUBadgeInventory, WarnAUBadgeInventoryValue, WarnParticleBadgeInventory, "
    "WarnParticleBadgeInventoryValue, CheckForUpdates, WindowHideState, GAPActivated, "
    "WarnGAPBadgeInventory, WarnGAPBadgeInventoryValue, XMLFileDir, AUImport, AlwaysAssignAUBadge "
    "FROM VUMOConfiguration_TEMP; ";

// The second column belongs to the new VUMOConfiguration, so this batch has to follow
// kRebuild_5_4_0: added earlier, it would move away with the renamed table, and the copy list does
// not name it. The default 0 fills the rows already stored; SQLite refuses to add a NOT NULL
// column without such a default.
constexpr const char* kColumns_5_4_0 =
    "ALTER TABLE AUs ADD COLUMN IncompleteSurvey BOOLEAN DEFAULT 0 NOT NULL; "
    "ALTER TABLE VUMOConfiguration ADD COLUMN ignoreDuplicatedAUImport BOOLEAN DEFAULT 0 NOT NULL; ";

// Bit 17 joins bit 13 for vehicles of groups 2, 4 and 5.
constexpr const char* kUpdate_5_5_0 =
    "UPDATE AUs SET AUResultBitMask=AUResultBitMask|131072 WHERE ID IN ( SELECT a.ID FROM AUs A "
    "INNER JOIN Vehicle v on a.VehicleID=v.ID WHERE (a.AUResultBitMask&8192)==8192 AND (  "
    "v.VehicleGroupID=2 OR v.VehicleGroupID=4 OR v.VehicleGroupID=5 ) );";

// SQLite has no "if not exists" for ADD COLUMN, so a second run of this batch fails on the
// duplicate column. The columns and the new version therefore belong in one transaction.
constexpr const char* kColumns_5_5_2 =
    "ALTER TABLE GAP ADD COLUMN VehicleManufacturerText TEXT DEFAULT '';"
    "ALTER TABLE GAP ADD COLUMN VehicleTypeText TEXT DEFAULT '';";

// BIID links an AU badge row to its booking, so the first index spares joins and updates by BIID a
// scan of AUBadge. The tab before DESC is plain white space to SQLite.
constexpr const char* kIndexes_5_6_0 =
    "CREATE INDEX `AUBadge_BIID` ON `AUBadge` (`BIID`);"
    "CREATE INDEX `BadgesInventory_ID_desc` ON `BadgesInventory` ( `ID` DESC );"
    "CREATE INDEX `BadgesInventory_Badgedate_desc` ON `BadgesInventory` ( `BadgeDate`\tDESC );";

constexpr const char* kControlNumberCaption = "Brova Tellmar VUMO 5.7.0 Update";
// The text speaks of 11 digits, but the loop in UpgradeFrom_5_6_1 takes whatever
// IsValidControlNumber accepts; a change to one needs a look at the other.
constexpr const char* kControlNumberText =
    "Vielen Dank, dass Sie auch weiterhin VUMO verwenden.\n\n"
    "Um weiterhin einen reibungslosen Betrieb zu gewährleisten\n"
    "benötigt VUMO Ihre vollständige, 11-stellige AU-Kontrollnummer.\n"
    "Bitte ergänzen Sie diese im nächsten Fenster um die fehlenden Stellen.\n"
    "Danach startet das Programm wie gewohnt.";

// A static inside a function is built at its first use, so the factory can be set even while other
// units initialise their statics. It is empty until then.
TControlNumberWindowFactory& WindowFactory() {
  static TControlNumberWindowFactory factory;
  return factory;
}

TEndProcessHandler& EndProcess() {
  static TEndProcessHandler handler;
  return handler;
}

}  // namespace

// Hands back the factory that was set before, so a caller can restore it afterwards.
TControlNumberWindowFactory SetControlNumberWindowFactory(TControlNumberWindowFactory factory) {
  return std::exchange(WindowFactory(), std::move(factory));
}

// An empty handler is allowed: UpgradeFrom_5_6_1 then just returns false to its caller.
TEndProcessHandler SetUpgradeEndProcessHandler(TEndProcessHandler handler) {
  return std::exchange(EndProcess(), std::move(handler));
}

bool UpgradeFrom_5_4_0() {
  // The rename runs in the step's transaction: a failure leaves the old table
  // under its name, so the step can run again.
  return RunUpgradeTransaction(
      [](TDBToolkit& db) { return db.Exec(kRebuild_5_4_0) && db.Exec(kColumns_5_4_0); }, DBVersion_5_5_0);
}

bool UpgradeFrom_5_5_0() {
  // 8192 is bit 13 and 131072 is bit 17: a mask of 8448 (bits 8 and 13) becomes 139520. OR leaves
  // a set bit as it is, so repeating the update changes nothing.
  return RunUpgradeTransaction([](TDBToolkit& db) { return db.Exec(kUpdate_5_5_0); }, DBVersion_5_5_1);
}

bool UpgradeFrom_5_5_1() {
  // No data changes between these versions; the step moves the stored version on so that the chain
  // stays unbroken.
  return RunUpgradeTransaction([](TDBToolkit&) { return true; }, DBVersion_5_5_2);
}

bool UpgradeFrom_5_5_2() {
  return RunUpgradeTransaction([](TDBToolkit& db) { return db.Exec(kColumns_5_5_2); }, DBVersion_5_6_0);
}

bool UpgradeFrom_5_6_0() {
  return RunUpgradeTransaction([](TDBToolkit& db) { return db.Exec(kIndexes_5_6_0); }, DBVersion_5_6_1);
}

// Runs without RunUpgradeTransaction, as it waits for the user. The number is saved by its own
// statement and the version after the loop; if the program ends between the two, the next start
// finds a valid number and passes without asking.
bool UpgradeFrom_5_6_1() {
  const std::function<bool(const std::string&)>& isValid = GetUpgradeRecordServices().IsValidControlNumber;
  // InstallRecordUpgradeServices has to run before this step. Without the check the version stays
  // at 5.6.1.
  if (!isValid) return false;

  TDBToolkit db;
  TDBRowList rows;
  std::string stored;
  bool prompt = false;
  if (db.Select("SELECT AUControlNumber FROM CompanyData", rows)) {
    // Trailing blanks would make a complete number fail the check. The trimmed value is also what
    // a rejected entry is reset to.
    stored = qvt::QVStringA(rows.front()["AUControlNumber"]).TrimRight().StdStr();
    prompt = !isValid(stored);
  }

  std::unique_ptr<IControlNumberWindow> window;
  // One window serves all rounds of the loop, so its text carries over from one to the next. With
  // no factory set it stays null, which the loop treats like a window closed without OK.
  if (prompt && WindowFactory()) window = WindowFactory()();
  while (prompt) {
    MessageBox(kControlNumberText, kControlNumberCaption, mbOK);
    if (!window || !window->ShowModal()) {
      // Closed without OK: the program ends here and comes back to this step
      // at its next start.
      window.reset();
      // The handler may end the process without returning, so the window is destroyed before the
      // call. If it does return, false leaves the version unchanged.
      if (EndProcess()) EndProcess()(0);
      return false;
    }
    const std::string text = Trim(window->ControlNumberText());
    if (isValid(text)) {
      // No WHERE: the table holds the one company row.
      if (db.Exec("UPDATE CompanyData SET AUControlNumber = ?", {text})) prompt = false;
    } else {
      // A rejected entry gives way to the stored number, and the user completes that again. After
      // a failed UPDATE the typed text is left alone and prompt stays true, so the next round
      // offers it once more.
      window->SetControlNumberText(stored);
    }
  }
  window.reset();
  return SetDBVersion(db, DBVersion_5_7_0);
}

bool UpgradeFrom_5_7_0() {
  return RunUpgradeTransaction([](TDBToolkit&) { return true; }, DBVersion_5_8_0);
}
