#pragma once
// The program's upgrade steps, one per schema version from 4.9.0 to 5.7.0.
// Every step does its work and writes the next DBVersion in one transaction,
// so a failed step leaves the database at its old version, ready to try again.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Tvumoupdater.h"

// The registrations in ascending version order; TVUMOUpdater::RegisterSteps
// inserts them in this order.
const std::vector<TUpgradeStepEntry>& UpgradeStepTable();

// 4.9.0 to 5.0.2 (Tvumoupgradesteps_49_50.cpp)
bool UpgradeFrom_4_9_0();
bool UpgradeFrom_5_0_0();
// Needs the catalogue file "VUMO-Vehicledata.gz" beside the database file and
// the installed badge migration, which runs inside the step's transaction: the
// version moves on only with the migrated badges.
bool UpgradeFrom_5_0_1();
bool UpgradeFrom_5_0_2();

// 5.1.0 to 5.3.1 (Tvumoupgradesteps_51_53.cpp)
bool UpgradeFrom_5_1_0();
bool UpgradeFrom_5_1_1();
bool UpgradeFrom_5_1_2();
bool UpgradeFrom_5_2_0();
bool UpgradeFrom_5_2_1();
// The work of step 5.2.1 on db: vehicles with separate VIN rows, the new AU
// columns, the protocol table; in one transaction with the version.
bool ApplyScript_5_2_1(TDBToolkit& db);
bool UpgradeFrom_5_3_0();
bool UpgradeFrom_5_3_1();

// 5.4.0 to 5.7.0 (Tvumoupgradesteps_54_57.cpp)
bool UpgradeFrom_5_4_0();
bool UpgradeFrom_5_5_0();
bool UpgradeFrom_5_5_1();
bool UpgradeFrom_5_5_2();
bool UpgradeFrom_5_6_0();
// Makes sure the company's AU control number is complete; asks the user
// through the installed control-number window.
bool UpgradeFrom_5_6_1();
bool UpgradeFrom_5_7_0();

// The common form of a step: work and the version write in one transaction of
// the statement layer. False, with everything rolled back, when the
// transaction cannot begin (one is open), work fails, the version write fails
// or the commit is refused.
bool RunUpgradeTransaction(const std::function<bool(TDBToolkit&)>& work, const qvt::QVVersion& next);

// What the steps need from the record classes, which build on this library.
// The data start-up installs them (InstallRecordUpgradeServices,
// Vumobadgemigration.h). A step whose service is missing fails and changes
// nothing.
// How the badge migration ended: every AU seen (some may have been left as
// they were), or a read or write failed.
enum class TBadgeMigration { Done, Failed };

// An AU whose badge data the migration left as it was, because its date or
// its booking could not be read.
struct TUnmigratedAU {
  int32_t id = 0;
  std::string licensePlate;
};

struct TUpgradeRecordServices {
  // Moves the inspection badges of AUs from 2010 on to AU badges; run by step
  // 5.0.1 inside its transaction. Failed (or a fault of the connection)
  // fails the step. left receives the AUs it left as they were; the step
  // tells the user of them once the upgrade's last step has run
  // (TellAfterUpgrade).
  std::function<TBadgeMigration(std::vector<TUnmigratedAU>& left)> MigrateInspectionBadges;
  // The AU control number pattern, for step 5.6.1.
  std::function<bool(const std::string&)> IsValidControlNumber;
};

// Installs the services; returns the ones installed before.
TUpgradeRecordServices SetUpgradeRecordServices(TUpgradeRecordServices services);
const TUpgradeRecordServices& GetUpgradeRecordServices();

// The company data window switched to control-number entry
// (TfrmCompanyData after controlNumberUpdateMode), as step 5.6.1 uses it. It
// lives until the step has finished with it.
class IControlNumberWindow {
 public:
  virtual ~IControlNumberWindow() = default;
  // Shows the window modally; true when it closed with OK.
  virtual bool ShowModal() = 0;
  // The text of medtAUControlNumber.
  virtual std::string ControlNumberText() const = 0;
  virtual void SetControlNumberText(const std::string& text) = 0;
};
using TControlNumberWindowFactory = std::function<std::unique_ptr<IControlNumberWindow>()>;

// The application shell installs the factory (an empty function removes it);
// returns the one before. Without a factory the step behaves as if the window
// had been closed without OK.
TControlNumberWindowFactory SetControlNumberWindowFactory(TControlNumberWindowFactory factory);

// Ends the program at once with the exit code: step 5.6.1 calls it when the
// control-number window is closed without OK. The application shell installs
// it (an empty function removes it); returns the one before. When none is
// installed, or it returns, the step fails instead, so no later step runs and
// the database stays at 5.6.1.0 for the next start.
using TEndProcessHandler = std::function<void(int exitCode)>;
TEndProcessHandler SetUpgradeEndProcessHandler(TEndProcessHandler handler);
