#pragma once
// The program entry: one instance per user, the data start-up with its
// messages and decisions, then the main window and its event loop.
#include <cstdint>
#include <string>

class TFileLock;
class TSingleInstance;
enum class TInstanceClaim;

// The whole run; returns the process's exit code (0 on every path).
int VumoMain(int argc, char** argv);

// Claims the one instance. When no safe lock can be had, says so in a German
// error box: the start then ends, it never runs unguarded.
TInstanceClaim ClaimSingleInstance(TSingleInstance& instance);

// The lock file beside the database: the database path + ".lock".
std::string DatabaseLockPath();

// Takes the exclusive lock beside the database, so that no second VUMO runs
// on it whatever runtime folder its start chose. Held by another: that one is
// asked to show its window, or, when it cannot be reached, the user is told
// in a German error box; false then, and the start ends. A folder, link or
// other non-regular entry in the lock file's place, or a lock file that
// cannot be opened, ends the start too with a box that names it. A lock that
// cannot be made at all (a read-only database folder) does not stop the
// start: the environment check tells that folder, and nothing can be
// written there.
bool ClaimDatabaseLock(TFileLock& lock);

// InitSequence, again as often as the user asks while another program holds
// the database locked.
int32_t RunInitSequence(int32_t& code);

// Turns the result of InitSequence and its code into the German boxes and
// the decision: true when the start goes on to the main window. Ending, it
// closes and drops the global connection. Needs the application object.
bool HandleInitSequenceResult(int32_t result, int32_t code);

// The box text of an environment finding mask.
std::string EnvironmentProblemsText(int32_t mask);

// The offer to copy the pre-upgrade backup back over a database that is
// newer than the program (data start-up code -6). The start ends in any
// case; true when the offer already told the user everything, false when
// the end box with "VUMO Datenbank ist neuer als das Programm selbst." is
// still to come.
bool OfferPreUpgradeRestore();

// The start on a damaged database: the box that says so and offers the
// restore of a backup, as the menu command does it. The start ends either
// way; a restored database is used from the next start on.
void OfferRestoreOfDamagedDatabase();
