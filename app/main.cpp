// The program entry: the windows of the other folders are handed to the
// main window here, then the run begins.
#include "AUDataForm.h"
#include "AURevisionForm.h"
#include "BadgesForm.h"
#include "CompanyDataForm.h"
#include "CustomerCarsForm.h"
#include "DeviceDataForm.h"
#include "DialogService.h"
#include "DlgWait.h"
#include "ExportInnungForm.h"
#include "GAPDataForm.h"
#include "GAPRevisionForm.h"
#include "GeraeteauswahlForm.h"
#include "GlueBadgeSelectForm.h"
#include "MainForm.h"
#include "MainImportStatus.h"
#include "NewAUDataForm.h"
#include "NewDeviceDataForm.h"
#include "NewPersonDataForm.h"
#include "ParticleBadgeForm.h"
#include "PersonDataForm.h"
#include "Reportprinter.h"
#include "ShellCommands.h"
#include "Statisticsform.h"
#include "Tvumoupgradesteps.h"
#include "VUMONotifierForm.h"
#include "Vumobackup.h"
#include "Vumoentry.h"
#include "Vumoimportfunctions.h"
#include "Vumoinitsequence.h"

#include "Sqlclass.h"

#include <cstdio>
#include <cstdlib>

// Fills the shared opener and hook tables first and calls VumoMain last; its result becomes the
// exit code. A hook assigned after that call would stay empty for the whole run, so new ones
// belong above it.
int main(int argc, char** argv) {
  InstallDialogService();
  SetFirstStartInspectorDialog(ShowFirstStartInspectorDialog);
  SetControlNumberWindowFactory(MakeControlNumberWindow);
  // Upgrade step 5.6.1 ends the program when the control number is not
  // confirmed; every step before it is committed, so only the connection
  // needs closing.
  SetUpgradeEndProcessHandler([](int exitCode) {
    // The handler may be called with no connection open. After the delete the global is set to
    // null, so later code that tests it does not touch the freed object.
    if (DBConnection) {
      DBConnection->Close();
      delete DBConnection;
      DBConnection = nullptr;
    }
    // _Exit runs no destructors and no atexit handlers and need not flush the C streams, so
    // buffered output is written out here first. For the same reason the connection is closed by
    // hand above.
    std::fflush(nullptr);
    std::_Exit(exitCode);
  });
  // This must stay a reference: assignments to a copy would not reach the table that the main
  // window reads.
  TMainWindowHooks& hooks = MainWindowHooks();
  hooks.Commands[TMainCommand::AU] = [](TfrmMain& owner) { OpenAUDataWindow(&owner); };
  AUDataFormOpeners().ChooseDevice = [](QWidget* owner) { return SelectTestDevice(owner); };
  // The AU list needs the dialog's modal result to decide whether to reload, so it is returned
  // here. The main window's own OpenAUEntry hook below opens the same dialog and drops the result.
  AUDataFormOpeners().OpenAUEntry = [](QWidget* owner, int32_t auId) {
    return OpenAUEntryDialog(owner, auId);
  };
  hooks.OpenAUEntry = [](TfrmMain& main, int32_t auId) { OpenAUEntryDialog(&main, auId); };
  AUEntryOpeners().SelectGlueBadge = [](QWidget* owner, int32_t& sealID) {
    return OpenGlueBadgeSelect(owner, sealID);
  };
  hooks.Commands[TMainCommand::FaelligeKundenfahrzeuge] = [](TfrmMain& owner) {
    OpenCustomerCarsWindow(&owner);
  };
  hooks.Commands[TMainCommand::Personaldaten] = [](TfrmMain& owner) { OpenPersonsWindow(&owner); };
  hooks.Commands[TMainCommand::Betriebsdaten] = [](TfrmMain& owner) { OpenCompanyDataWindow(&owner); };
  hooks.Commands[TMainCommand::Geraetedaten] = [](TfrmMain& owner) { OpenDeviceDataWindow(&owner); };
  hooks.Commands[TMainCommand::GAPGSP] = [](TfrmMain& owner) { OpenGAPDataWindow(&owner); };
  hooks.Commands[TMainCommand::AURevision] = [](TfrmMain& owner) { OpenAURevisionWindow(&owner); };
  hooks.Commands[TMainCommand::GAPGSPRevision] = [](TfrmMain& owner) { OpenGAPRevisionWindow(&owner); };
  hooks.Commands[TMainCommand::Siegelverwaltung] = [](TfrmMain& owner) { OpenBadgesWindow(&owner); };
  hooks.Commands[TMainCommand::StatistikAnzeigen] = [](TfrmMain& owner) { OpenStatisticsWindow(&owner); };
  hooks.Commands[TMainCommand::DatenexportInnung] = [](TfrmMain& owner) { OpenExportInnungWindow(&owner); };
  hooks.Commands[TMainCommand::Feinstaubplakette] = [](TfrmMain& owner) { OpenParticleBadgeWindow(&owner); };
  InstallShellCommands(hooks);
  // The commands tell every outcome in their own boxes.
  hooks.Commands[TMainCommand::Datensicherung] = [](TfrmMain&) { (void)BackupDatabaseCommand(); };
  hooks.Commands[TMainCommand::SicherungEinspielen] = [](TfrmMain&) { (void)RestoreDatabaseCommand(); };
  hooks.ShowReminders = ShowRemindersWindow;
  // The reminder lines settled by windows of the other folders.
  NotifierOpeners()[kNotifyTraining] = [](QWidget& owner, int32_t personId) {
    return ShowPersonDialog(&owner, personId);
  };
  // The number handed over is a device's ID here and a person's in the training opener above. Its
  // meaning depends on the reminder kind used as the index, so kind and opener must match.
  NotifierOpeners()[kNotifyDevice] = [](QWidget& owner, int32_t deviceId) {
    return ShowDeviceDialog(&owner, deviceId);
  };
  InstallBadgeReminderOpeners();
  // Printouts of several parts show their progress in the main window's
  // wait dialog.
  TReportPrinterWait& printWait = ReportPrinterWait();
  // The global DlgWait is read anew on each call, not captured at installation, because the dialog
  // may not exist yet or may be gone. Without it these calls do nothing and the printout goes on.
  printWait.SetText = [](const std::string& text) {
    if (DlgWait) DlgWait->SetText(text);
  };
  printWait.SetRange = [](int minimum, int maximum, int step) {
    if (DlgWait) DlgWait->SetRange(minimum, maximum, step);
  };
  printWait.StepIt = [] {
    if (DlgWait) DlgWait->StepIt();
  };
  printWait.Hide = [] {
    if (DlgWait) DlgWait->hide();
  };
  printWait.Show = [] {
    if (DlgWait) DlgWait->show();
  };
  hooks.RunAUImport = [](int32_t mode, TfrmMain& main, const bool& closeRequested) {
    // The adapter lives on the stack for this one import, so nothing may keep a pointer to it
    // afterwards. closeRequested arrives by reference, so the caller's own flag is passed on and
    // not an earlier snapshot of it.
    TMainImportStatus status(main);
    RunAUImport(mode, status, closeRequested);
  };
  return VumoMain(argc, argv);
}
