#pragma once
// The schema upgrader: one step per schema version, run from the database's
// stored version on in ascending order. Each step changes exactly its own
// version's schema or data and writes the next version into DBVersion.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Qvversion.h"
#include "Tdbtoolkit_old.h"

// The schema versions the steps upgrade from, and the current one.
inline const qvt::QVVersion DBVersion_4_9_0{4, 9, 0, 0};
inline const qvt::QVVersion DBVersion_5_0_0{5, 0, 0, 0};
inline const qvt::QVVersion DBVersion_5_0_1{5, 0, 1, 0};
inline const qvt::QVVersion DBVersion_5_0_2{5, 0, 2, 0};
inline const qvt::QVVersion DBVersion_5_1_0{5, 1, 0, 0};
inline const qvt::QVVersion DBVersion_5_1_1{5, 1, 1, 0};
inline const qvt::QVVersion DBVersion_5_1_2{5, 1, 2, 0};
inline const qvt::QVVersion DBVersion_5_2_0{5, 2, 0, 0};
inline const qvt::QVVersion DBVersion_5_2_1{5, 2, 1, 0};
inline const qvt::QVVersion DBVersion_5_3_0{5, 3, 0, 0};
inline const qvt::QVVersion DBVersion_5_3_1{5, 3, 1, 0};
inline const qvt::QVVersion DBVersion_5_4_0{5, 4, 0, 0};
inline const qvt::QVVersion DBVersion_5_5_0{5, 5, 0, 0};
inline const qvt::QVVersion DBVersion_5_5_1{5, 5, 1, 0};
inline const qvt::QVVersion DBVersion_5_5_2{5, 5, 2, 0};
inline const qvt::QVVersion DBVersion_5_6_0{5, 6, 0, 0};
inline const qvt::QVVersion DBVersion_5_6_1{5, 6, 1, 0};
inline const qvt::QVVersion DBVersion_5_7_0{5, 7, 0, 0};
inline const qvt::QVVersion DBVersion_5_8_0{5, 8, 0, 0};

// True when the step did its work and wrote the next DBVersion.
using TUpgradeStep = std::function<bool()>;

// One registration: the version a step upgrades from, and the step.
struct TUpgradeStepEntry {
  qvt::QVVersion from;
  TUpgradeStep step;
};

class TVUMOUpdater {
 public:
  // Registers the program's steps (UpgradeStepTable).
  TVUMOUpdater();
  // Registers the given steps instead of the program's.
  explicit TVUMOUpdater(const std::vector<TUpgradeStepEntry>& table);

  // Inserts the program's steps; a version registered already keeps its step.
  void RegisterSteps();

  // Runs the step of the stored DBVersion and every later one, in ascending
  // order; nothing when no step is registered for exactly that version.
  // Returns the number of steps that succeeded; success is false when the run
  // ended at a failing step.
  int Run();

  // DBVersion as the configuration map last loaded it; empty when missing.
  std::string GetDBVersion() const;

  bool success = false;
  std::map<qvt::QVVersion, TUpgradeStep> steps;

 private:
  void Register(const std::vector<TUpgradeStepEntry>& table);
};

// What a step has to tell the user of its work. It is told once the run has
// ended, after its last step or the one that failed, so that no box speaks
// of the upgrade while later steps may still change its outcome; upgraded:
// whether every step of the run succeeded. A step run by itself, outside
// TVUMOUpdater::Run, is its own last step: the notice is told at once.
using TUpgradeNotice = std::function<void(bool upgraded)>;
void TellAfterUpgrade(TUpgradeNotice notice);

// Writes the version's four-part text into DBVersion; the statement's result.
bool SetDBVersion(TDBToolkit& db, const qvt::QVVersion& version);

// Runs a script line by line: lines split at CR, LF or CR LF, trimmed of codes
// up to 32; empty lines and lines starting with "--" are skipped, every other
// line is one statement. False at the first statement that fails (later ones
// do not run); the calling step rolls back.
bool RunLineScript(TDBToolkit& db, const std::string& script);
