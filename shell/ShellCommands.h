#pragma once
// The main window's commands for the shell's own windows: the configuration
// dialog, the update window and the about box, and the update check at start.
struct TMainWindowHooks;

// Fills the Programm, UpdateCheck and Info commands and StartUpdateCheck.
void InstallShellCommands(TMainWindowHooks& hooks);
