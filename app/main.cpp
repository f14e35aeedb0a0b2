// The program entry: the windows of the other folders are handed to the
// main window here, then the run begins.
#include "CompanyDataForm.h"
#include "MainForm.h"
#include "NewPersonDataForm.h"
#include "PersonDataForm.h"
#include "ShellCommands.h"
#include "Tvumoupgradesteps.h"
#include "Vumoentry.h"
#include "Vumoinitsequence.h"

int main(int argc, char** argv) {
  SetFirstStartInspectorDialog(ShowFirstStartInspectorDialog);
  SetControlNumberWindowFactory(MakeControlNumberWindow);
  TMainWindowHooks& hooks = MainWindowHooks();
  hooks.Commands[TMainCommand::Personaldaten] = [](TfrmMain& owner) { OpenPersonsWindow(&owner); };
  hooks.Commands[TMainCommand::Betriebsdaten] = [](TfrmMain& owner) { OpenCompanyDataWindow(&owner); };
  InstallShellCommands(hooks);
  (void)hooks;
  return VumoMain(argc, argv);
}
