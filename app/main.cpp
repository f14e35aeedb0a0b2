// The program entry: the windows of the other folders are handed to the
// main window here, then the run begins.
#include "MainForm.h"
#include "NewPersonDataForm.h"
#include "ShellCommands.h"
#include "Vumoentry.h"
#include "Vumoinitsequence.h"

int main(int argc, char** argv) {
  SetFirstStartInspectorDialog(ShowFirstStartInspectorDialog);
  TMainWindowHooks& hooks = MainWindowHooks();
  InstallShellCommands(hooks);
  (void)hooks;
  return VumoMain(argc, argv);
}
