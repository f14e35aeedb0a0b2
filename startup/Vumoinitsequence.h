#pragma once
// The data start-up: the program entry calls InitSequence once, on the main
// thread, before the main window exists.
#include <cstdint>
#include <functional>
#include <string>

// Results of InitConfiguration; the version check adds its own codes
// (Vumoinit.h: -5, -6, -7 and -10).
constexpr int32_t kInitConfigReady = 0;
// The database file is missing and the factory file too, or the copy failed.
constexpr int32_t kInitConfigNoDatabase = -2;
// The database file could not be opened, or the data folder may not be
// entered by this user (not in the group).
constexpr int32_t kInitConfigOpenFailed = -3;
// The first-start inspector dialog was not confirmed (or none is installed).
constexpr int32_t kInitConfigDialogNotConfirmed = -9;
// The database cannot be read as ours: no SQLite database at all (zero
// bytes, random bytes, zeros, a destroyed header), no configuration table, a
// schema that cannot be read, a configuration that does not read or has no
// row, inspectors that do not read, or, before an upgrade, a file that fails
// the engine's quick check. The connection stays open on it and ConfigMap holds
// what could be read (at least a DBVersion), so a backup can be restored over
// it. A damaged data page is otherwise found by the check that runs once the
// main window shows.
constexpr int32_t kInitConfigDamaged = -11;
// Another program holds the database locked past the busy timeout; no
// connection. The start may be tried again.
constexpr int32_t kInitConfigLocked = -12;
// Something other than a file stands in the database's place (a folder, a
// link to nothing or to no file, a pipe, a device): no connection, and no
// factory copy is tried. WhatStandsAt names it.
constexpr int32_t kInitConfigNotAFile = -13;

// Results of InitSequence.
constexpr int32_t kInitSequenceReady = 0;
// detail: the InitConfiguration code.
constexpr int32_t kInitSequenceConfigFailed = -1;
// detail: the GetEnvironmentProblems mask.
constexpr int32_t kInitSequenceEnvironment = -3;

// Shows the inspector entry form in its first-start mode, modally; true when
// the user confirmed it with OK. The application shell installs it before it
// calls InitSequence, so the data side opens no window itself.
using TFirstStartInspectorDialog = std::function<bool()>;

// Installs the dialog (an empty function removes it); returns the one before.
TFirstStartInspectorDialog SetFirstStartInspectorDialog(TFirstStartInspectorDialog dialog);

// InitConfiguration, then the environment check. detail is written only when
// the result is not 0.
[[nodiscard]] int32_t InitSequence(int32_t& detail);

// Program version, database file (on a first start a copy of the factory
// database, written under a temporary name and renamed into place), global
// connection, check of its header and schema, configuration, the quick check
// of the whole file when an upgrade is due, first-start
// folders, import folder from the registry, version check with backup and
// upgrade, and the first-start inspector dialog. Works once: every later call
// returns 0.
[[nodiscard]] int32_t InitConfiguration();

// Where the permission bits refuse this user what a start that ended with
// code (an InitConfiguration code) needed: for kInitConfigOpenFailed a
// folder on the way to the database that may not be entered, else the
// database file, which may not be read; for kInitConfigNoDatabase, where the
// factory file stands, the database's folder, which may not be written, or
// the factory file, which may not be read. Empty where nothing is refused
// and for every other code: the start failed for another reason.
std::string RefusedDatabaseAccess(int32_t code);
