/*
 * Fills the main window's hooks with lambdas that open the shell's dialogs or start the update
 * check; the lambdas run when the hooks are called, not here. Each dialog command gives
 * ShowModalForm a form pointer and a factory that makes the main window the owner.
 */
#include "ShellCommands.h"

#include "AboutForm.h"
#include "MainForm.h"
#include "ProgramConfigurationForm.h"
#include "VUMOUpdateNotifierForm.h"
#include "VUMOUpdateNotifierThread.h"

#include <memory>

void InstallShellCommands(TMainWindowHooks& hooks) {
  hooks.Commands[TMainCommand::Programm] = [](TfrmMain& owner) {
    ShowModalForm(frmProgramConfiguration, [&owner] { return new TfrmProgramConfiguration(&owner); });
  };
  hooks.Commands[TMainCommand::UpdateCheck] = [](TfrmMain& owner) {
    ShowModalForm(frmVUMOUpdateNotifier, [&owner] { return new TfrmVUMOUpdateNotifier(&owner); });
  };
  hooks.Commands[TMainCommand::Info] = [](TfrmMain& owner) {
    ShowModalForm(frmAboutDialog, [&owner] { return new TfrmAboutDialog(&owner); });
  };
  // The thread's order reaches the main window queued; the thread ends
  // without waiting for the update window.
  hooks.StartUpdateCheck = [](TfrmMain& main) -> std::unique_ptr<QThread> {
    auto thread = std::make_unique<TVUMOUpdateNotifierThread>(true);
    // Connecting before Start means no early signal is missed. With main as context, the
    // connection ends when main is destroyed. The caller owns the running thread.
    QObject::connect(thread.get(), &TVUMOUpdateNotifierThread::UpdatesAvailable, &main,
                     [&main] { main.miUpdateCheckClick(); });
    thread->Start();
    return thread;
  };
}
